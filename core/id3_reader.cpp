#include "core/id3_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>

#include "core/file_reads.hpp"
#include "core/fs_error.hpp"
#include "core/id3_text_values.hpp"
#include "core/id3v2_frame_content.hpp"
#include "core/id3v2_frames.hpp"
#include "core/mpeg_audio_search.hpp"
#include "core/taglib_memory_file.hpp"

namespace renamer {

namespace {

// The first read: the ID3v2 header, and for most files the whole tag and the
// first audio frames with it. A larger tag is read once its size is known,
// with this much of the audio after it.
constexpr std::size_t kFirstRead = 4096;
constexpr std::size_t kId3v1Length = 128;

std::string quoted(std::string_view path) { return ": '" + std::string(path) + "'"; }

// TagLib keeps text as UTF-16 units, one to a wchar_t; ID3v1 text is Latin-1,
// so every unit is a whole character.
icu::UnicodeString utf16_of(const TagLib::String& text) {
    icu::UnicodeString out;
    for (const wchar_t unit : text.toWString()) out.append(static_cast<char16_t>(unit));
    return out;
}

}  // namespace

struct Id3Reader::State {
    std::string path;  // the file's path, for failure texts
    // The file's first bytes, and further ones where the audio search reads
    // on: TagLib's MPEG header reads them through the file.
    TagLibMemoryFile memory;
    TagLibMemoryFile last;  // the file's last bytes, for the ID3v1 tag
    TagLib::ID3v2::Header header;
    TagLib::ByteVector resynchronised_tag;
    Id3v2FrameHeaders frame_headers;
    MpegAudioSearch audio;
    Id3v2FrameContent content;
    Id3TextDecoder text;

    std::string_view head_bytes() {
        const TagLib::ByteVector& bytes = memory.bytes();
        return {bytes.data(), bytes.size()};
    }

    // The file's first `length` bytes, of which those already read are kept.
    void read_head(int file, std::size_t length, std::size_t had, std::string_view path) {
        TagLib::ByteVector& bytes = memory.bytes();
        // Never cut to nothing first: growing again would fill with zeros.
        bytes.resize(static_cast<unsigned int>(length));
        const std::size_t got = read_at(file, bytes.data() + had, length - had, static_cast<off_t>(had), path);
        bytes.resize(static_cast<unsigned int>(had + got));
    }

    // The tag's length, header and footer included; 0 when the file does not
    // start with a tag this reader reads.
    std::size_t tag_length() {
        const TagLib::ByteVector& bytes = memory.bytes();
        // "ID3" compared in place: TagLib's fileIdentifier() makes a vector per call.
        if (bytes.size() < TagLib::ID3v2::Header::size() || std::memcmp(bytes.data(), "ID3", 3) != 0) return 0;
        // TagLib 2.3 on reads a version or revision byte of 0xFF as no tag,
        // older TagLib as a tag; read as no tag here with every version.
        if (static_cast<unsigned char>(bytes[3]) == 0xFF || static_cast<unsigned char>(bytes[4]) == 0xFF) return 0;
        header.setData(bytes);  // reads the first ten bytes only
        const unsigned version = header.majorVersion();
        if (version < 2 || version > 4 || header.tagSize() == 0) return 0;
        return header.completeTagSize();
    }

    std::optional<Id3Tags::FirstValue> first_value_of(const std::optional<Id3v2Frame>& frame, const char* name,
                                             std::string_view path) {
        if (!frame) return std::nullopt;
        const Id3v2FrameContent::Fields fields =
            content.fields_of(*frame, header.majorVersion(), header.unsynchronisation(), frame_headers);
        if (fields.too_large)
            throw Id3Error(std::string("ramka ") + name + " jest po rozpakowaniu większa niż 64 KiB" + quoted(path));
        return text.first_value(fields.bytes);
    }

    Id3Tags id3v2_frames(std::string_view path, const FileIdentity& identity) {
        // A view that shares the head's bytes, gone before they are read again.
        const TagLib::ByteVector tag = memory.bytes().mid(TagLib::ID3v2::Header::size(), header.tagSize());
        const PerformerAndTitle found = find_performer_and_title(header, tag, resynchronised_tag, frame_headers);
        std::optional<Id3Tags::FirstValue> performer = first_value_of(found.performer, "TPE1", path);
        std::optional<Id3Tags::FirstValue> title = first_value_of(found.title, "TIT2", path);
        return Id3Tags(std::move(performer), std::move(title), identity);
    }

    Id3Tags id3v1_frames(int file, off_t size, std::string_view path, const FileIdentity& identity);
};

Id3Reader::Id3Reader() : state_(std::make_unique<State>()) {}
Id3Reader::~Id3Reader() = default;

Id3Tags Id3Reader::State::id3v1_frames(int file, off_t size, std::string_view path, const FileIdentity& identity) {
    if (size < static_cast<off_t>(kId3v1Length)) return Id3Tags({}, {}, identity);
    const std::string_view head = head_bytes();
    TagLib::ByteVector& bytes = last.bytes();
    bytes.resize(kId3v1Length);
    const off_t start = size - static_cast<off_t>(kId3v1Length);
    std::size_t got = 0;
    if (start + static_cast<off_t>(kId3v1Length) <= static_cast<off_t>(head.size()))
        got = head.copy(bytes.data(), kId3v1Length, static_cast<std::size_t>(start));
    else
        got = read_at(file, bytes.data(), kId3v1Length, start, path);
    if (got != kId3v1Length || !bytes.startsWith(TagLib::ID3v1::Tag::fileIdentifier())) return Id3Tags({}, {}, identity);
    const TagLib::ID3v1::Tag tag(&last, 0);
    // Fixed-width fields are always there; an empty one stands for no frame.
    std::optional<Id3Tags::FirstValue> performer, title;
    if (!tag.artist().isEmpty()) performer = utf16_of(tag.artist());
    if (!tag.title().isEmpty()) title = utf16_of(tag.title());
    return Id3Tags(std::move(performer), std::move(title), identity);
}

Id3Tags Id3Reader::read(const Directory& katalog, const std::string& name) {
    State& s = *state_;
    // Built in a kept buffer: every failure text names the file's path.
    join_path_into(s.path, katalog.path(), name);
    const std::string_view path = s.path;
    const FileDescriptor opened = katalog.open_for_reading(name);
    const int file = opened.get();
    struct stat info;
    if (fstat(file, &info) != 0) throw_fs_error(errno, std::string(path));
    // A FIFO or device is refused before a byte is read: a read could wait
    // for a writer or act on the device.
    if (!S_ISREG(info.st_mode)) throw Id3Error("nie jest zwykłym plikiem" + quoted(path));
    if (info.st_size == 0) throw Id3Error("plik jest pusty" + quoted(path));
    const FileIdentity identity = identity_of(info);
    const off_t size = info.st_size;

    s.frame_headers.release();
    s.read_head(file, std::min<std::size_t>(kFirstRead, static_cast<std::size_t>(size)), 0, path);
    const std::size_t tag_length = s.tag_length();
    const std::size_t head_length = s.memory.bytes().size();
    if (tag_length > head_length && head_length == kFirstRead)
        s.read_head(file, static_cast<std::size_t>(std::min<off_t>(size, static_cast<off_t>(tag_length + kFirstRead))),
                    head_length, path);
    if (!s.audio.audio_follows(file, size, s.memory, static_cast<off_t>(tag_length), path))
        throw Id3Error("plik nie zawiera dźwięku MPEG" + quoted(path));

    // Only a file without an ID3v2 tag is looked at from its end.
    if (tag_length == 0) return s.id3v1_frames(file, size, path, identity);
    return s.id3v2_frames(path, identity);
}

}  // namespace renamer
