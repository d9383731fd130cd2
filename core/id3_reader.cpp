#include "core/id3_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include <taglib/id3v1tag.h>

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
constexpr std::size_t kId3v2HeaderSize = 10;
constexpr std::size_t kId3v2FooterSize = 10;
constexpr std::size_t kId3v1Length = 128;

// The ID3v2 tag header (the first ten bytes of the file), read by TagLib's
// rules: a size byte with its top bit set makes no tag.
struct Id3v2TagHeader {
    Id3v2TagFlags flags;
    std::size_t tag_size = 0;  // the bytes after the header, a footer not counted

    // The tag's length, header and footer included; 0 when the file does not
    // start with a tag this reader reads.
    std::size_t complete_length() const {
        if (flags.version < 2 || flags.version > 4 || tag_size == 0) return 0;
        return kId3v2HeaderSize + tag_size + (flags.footer ? kId3v2FooterSize : 0);
    }
};

Id3v2TagHeader id3v2_tag_header(std::string_view head) {
    Id3v2TagHeader header;
    if (head.size() < kId3v2HeaderSize || head.compare(0, 3, "ID3") != 0) return header;
    const std::string_view size = head.substr(6, 4);
    if (std::any_of(size.begin(), size.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return header;
    const auto flags = static_cast<unsigned char>(head[5]);
    header.flags = {static_cast<unsigned char>(head[3]), (flags & 0x80) != 0, (flags & 0x40) != 0, (flags & 0x10) != 0};
    header.tag_size = synchsafe_or_plain(size);
    return header;
}

std::string quoted(std::string_view path) { return ": '" + std::string(path) + "'"; }

// TagLib keeps text as UTF-16 units, one to a wchar_t; ID3v1 text is Latin-1,
// so every unit is a whole character.
icu::UnicodeString utf16_of(const TagLib::String& text) {
    icu::UnicodeString out;
    for (const wchar_t unit : text.toWString()) out.append(static_cast<char16_t>(unit));
    return out;
}

Id3Tags::Values only(icu::UnicodeString value) {
    Id3Tags::Values values;
    values.push_back(std::move(value));
    return values;
}

}  // namespace

struct Id3Reader::State {
    std::string path;  // the file's path, for failure texts
    std::string head;  // the file's first bytes; only head_length of them are the file's
    std::size_t head_length = 0;
    std::string resynchronised_tag;
    Id3v2TagHeader header;
    MpegAudioSearch audio;
    Id3v2FrameContent content;
    Id3TextDecoder text;

    std::string_view head_bytes() const { return std::string_view(head).substr(0, head_length); }

    void read_head(int file, std::size_t length, std::string_view path) {
        if (head.size() < length) head.resize(length);
        head_length += read_at(file, head.data() + head_length, length - head_length,
                               static_cast<off_t>(head_length), path);
    }

    std::optional<Id3Tags::Values> values_of(const std::optional<Id3v2Frame>& frame, const char* name,
                                             std::string_view path) {
        if (!frame) return std::nullopt;
        const Id3v2FrameContent::Fields fields =
            content.fields_of(*frame, header.flags.version, header.flags.unsynchronised);
        if (fields.too_large)
            throw Id3Error(std::string("ramka ") + name + " jest po rozpakowaniu większa niż 64 KiB" + quoted(path));
        std::optional<icu::UnicodeString> first = text.first_value(fields.bytes);
        if (!first) return Id3Tags::Values();
        return only(std::move(*first));
    }

    Id3Tags id3v2_frames(std::string_view path, const FileIdentity& identity) {
        const std::string_view tag = head_bytes().substr(kId3v2HeaderSize, header.tag_size);
        const PerformerAndTitle found = find_performer_and_title(header.flags, tag, resynchronised_tag);
        std::optional<Id3Tags::Values> performer = values_of(found.performer, "TPE1", path);
        std::optional<Id3Tags::Values> title = values_of(found.title, "TIT2", path);
        return Id3Tags(std::move(performer), std::move(title), identity);
    }
};

Id3Reader::Id3Reader() : state_(std::make_unique<State>()) {}
Id3Reader::~Id3Reader() = default;

namespace {

Id3Tags id3v1_frames(int file, off_t size, std::string_view head, std::string_view path,
                     const FileIdentity& identity) {
    if (size < static_cast<off_t>(kId3v1Length)) return Id3Tags({}, {}, identity);
    TagLibMemoryFile memory;
    TagLib::ByteVector& last = memory.bytes();
    last.resize(kId3v1Length);
    const off_t start = size - static_cast<off_t>(kId3v1Length);
    std::size_t got = 0;
    if (start + static_cast<off_t>(kId3v1Length) <= static_cast<off_t>(head.size()))
        got = head.copy(last.data(), kId3v1Length, static_cast<std::size_t>(start));
    else
        got = read_at(file, last.data(), kId3v1Length, start, path);
    if (got != kId3v1Length || !last.startsWith(TagLib::ID3v1::Tag::fileIdentifier())) return Id3Tags({}, {}, identity);
    const TagLib::ID3v1::Tag tag(&memory, 0);
    // Fixed-width fields are always there; an empty one stands for no frame.
    std::optional<Id3Tags::Values> performer, title;
    if (!tag.artist().isEmpty()) performer = only(utf16_of(tag.artist()));
    if (!tag.title().isEmpty()) title = only(utf16_of(tag.title()));
    return Id3Tags(std::move(performer), std::move(title), identity);
}

}  // namespace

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

    s.head_length = 0;
    s.read_head(file, std::min<std::size_t>(kFirstRead, static_cast<std::size_t>(size)), path);
    s.header = id3v2_tag_header(s.head_bytes());
    const std::size_t tag_length = s.header.complete_length();
    if (tag_length > s.head_length && s.head_length == kFirstRead)
        s.read_head(file, static_cast<std::size_t>(std::min<off_t>(size, static_cast<off_t>(tag_length + kFirstRead))),
                    path);
    if (!s.audio.audio_follows(file, size, s.head_bytes(), static_cast<off_t>(tag_length), path))
        throw Id3Error("plik nie zawiera dźwięku MPEG" + quoted(path));

    // Only a file without an ID3v2 tag is looked at from its end.
    if (tag_length == 0) return id3v1_frames(file, size, s.head_bytes(), path, identity);
    return s.id3v2_frames(path, identity);
}

}  // namespace renamer
