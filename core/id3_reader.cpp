#include "core/id3_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2footer.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/mpegheader.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "core/directory.hpp"
#include "core/entry_name.hpp"
#include "core/fs_error.hpp"

namespace renamer {

namespace {

// TagLib's own file access costs a score of system calls per file and would
// read a large non-audio file to its end looking for audio. So the file is read
// here, in a few bounded reads, and TagLib parses bytes held in memory.

// How far past the tag the first MPEG frame is looked for.
constexpr off_t kAudioSearchLength = 256 * 1024;
// Room for the frame found at the end of the search and the header after it,
// which confirms it: no MPEG audio frame is longer than 2881 bytes.
constexpr off_t kLongestFrame = 4096;
// The first read: the ID3v2 header, and for most files the whole tag and the
// first audio frames with it.
constexpr off_t kFirstRead = 16 * 1024;
constexpr off_t kAudioReadStep = 32 * 1024;
constexpr off_t kId3v1Length = 128;
// The longest read that needs no buffer of its own.
constexpr off_t kStackRead = kAudioReadStep;

// A TagLib file over bytes held in memory, for the parsers that want a File.
class MemoryFile : public TagLib::File {
public:
    explicit MemoryFile(const TagLib::ByteVector& bytes) : MemoryFile(std::make_unique<TagLib::ByteVectorStream>(bytes)) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    // Lets the file read `bytes` for as long as the loan lives; the file keeps
    // no share of them afterwards, so that they stay the caller's to change.
    class Loan {
    public:
        Loan(MemoryFile& file, const TagLib::ByteVector& bytes) : file_(file) { *file_.stream_->data() = bytes; }
        ~Loan() {
            static const TagLib::ByteVector none;
            *file_.stream_->data() = none;
        }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

    private:
        MemoryFile& file_;
    };

private:
    explicit MemoryFile(std::unique_ptr<TagLib::ByteVectorStream> stream)
        : TagLib::File(stream.get()), stream_(std::move(stream)) {}
    std::unique_ptr<TagLib::ByteVectorStream> stream_;
};

// Where the file is, for the texts of failures; the whole path is built only
// when one is thrown.
struct FilePath {
    std::string_view katalog;  // empty: `name` is the whole path
    const std::string& name;
    std::string full() const { return katalog.empty() ? name : join_path(katalog, name); }
    [[noreturn]] void fail(int error_number) const { throw_fs_error(error_number, full()); }
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A stretch of the file read into memory.
struct Region {
    off_t start = 0;
    TagLib::ByteVector bytes;
    off_t end() const { return start + static_cast<off_t>(bytes.size()); }
};

class Mp3Head {
public:
    Mp3Head(const FilePath& path, int fd, off_t size) : path_(path), fd_(fd), size_(size) {}

    // Bytes [offset, offset + length) as far as the file reaches. A short
    // stretch goes through a buffer on the stack, so that the vector is not
    // filled with zeros first and is made at the size actually read.
    TagLib::ByteVector read(off_t offset, off_t length) const {
        length = std::max<off_t>(0, std::min(length, size_ - offset));
        if (length <= kStackRead) {
            char buffer[kStackRead];
            const off_t done = read_into(buffer, offset, length);
            return TagLib::ByteVector(buffer, static_cast<unsigned int>(done));
        }
        TagLib::ByteVector bytes(static_cast<unsigned int>(length), '\0');
        bytes.resize(static_cast<unsigned int>(read_into(bytes.data(), offset, length)));
        return bytes;
    }

    // The first `length` bytes, read into one vector kept for the thread: a
    // block of this size, allocated and freed for every file, would make the
    // allocator sort its free lists each time. The vector is shared with the
    // caller only until the caller is done with the file.
    TagLib::ByteVector read_head(off_t length) const {
        static thread_local TagLib::ByteVector kept;
        length = std::max<off_t>(0, std::min(length, size_));
        kept.resize(static_cast<unsigned int>(length));
        kept.resize(static_cast<unsigned int>(read_into(kept.data(), 0, length)));
        return kept;
    }

    // [offset, offset + length) out of `region` where it holds it, else read.
    TagLib::ByteVector bytes(const Region& region, off_t offset, off_t length) const {
        if (offset >= region.start && offset + length <= region.end())
            return region.bytes.mid(static_cast<unsigned int>(offset - region.start), static_cast<unsigned int>(length));
        return read(offset, length);
    }

    off_t size() const { return size_; }

private:
    off_t read_into(char* buffer, off_t offset, off_t length) const {
        off_t done = 0;
        while (done < length) {
            const ssize_t n = pread(fd_, buffer + done, static_cast<size_t>(length - done), offset + done);
            if (n < 0 && errno == EINTR) continue;
            // A FIFO put in the file's place since it was tested: no bytes.
            if (n < 0 && (errno == ESPIPE || errno == EAGAIN)) break;
            if (n < 0) path_.fail(errno);
            if (n == 0) break;  // the file has shrunk since it was measured
            done += n;
        }
        return done;
    }

    const FilePath& path_;
    int fd_;
    off_t size_;
};

// The length of the ID3v2 tag at the start of the file, header and footer
// included; 0 when the file does not start with one.
off_t id3v2_tag_length(const TagLib::ByteVector& head, TagLib::ID3v2::Header& header) {
    // "ID3" compared in place: TagLib's fileIdentifier() makes a vector per call.
    if (head.size() < TagLib::ID3v2::Header::size() || std::memcmp(head.data(), "ID3", 3) != 0) return 0;
    header.setData(head);  // reads the first ten bytes only
    const unsigned version = header.majorVersion();
    if (version < 2 || version > 4 || header.tagSize() == 0) return 0;
    return header.completeTagSize();
}

bool is_frame_sync(const TagLib::ByteVector& bytes, unsigned int i) {
    return static_cast<unsigned char>(bytes[i]) == 0xFF && (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xE0;
}

enum class Scan { found, none, needs_more };

// Looks through `region` from `position` on for the first confirmed frame that
// starts before `search_end`. A frame counts when the header right after it
// agrees with it, so that two stray bytes that look like a sync do not make a
// file audio. `complete`: the region holds everything that may be read.
Scan scan_for_frame(const Region& region, off_t& position, off_t search_end, bool complete) {
    // One file for the thread: a TagLib file and its stream made for every
    // MP3 file cost more than the frame check itself.
    static thread_local MemoryFile file{TagLib::ByteVector()};
    const MemoryFile::Loan loan(file, region.bytes);
    const off_t scan_end = std::min(search_end, region.end() - 1);
    for (; position < scan_end; ++position) {
        const auto i = static_cast<unsigned int>(position - region.start);
        if (!is_frame_sync(region.bytes, i)) continue;
        if (TagLib::MPEG::Header(&file, static_cast<long>(i), true).isValid()) return Scan::found;
        // The frame may be fine and only its successor not read yet.
        if (!complete && position + kLongestFrame > region.end()) return Scan::needs_more;
    }
    return complete || position >= search_end ? Scan::none : Scan::needs_more;
}

// Whether an MPEG audio frame starts within kAudioSearchLength bytes of
// `audio_start`, read in steps so that most files need no read beyond `first`.
bool has_mpeg_audio(const Mp3Head& head, const Region& first, off_t audio_start) {
    if (audio_start >= head.size()) return false;
    const off_t search_end = std::min(head.size(), audio_start + kAudioSearchLength);
    const off_t read_end = std::min(head.size(), search_end + kLongestFrame);
    off_t position = audio_start;
    if (audio_start < first.end()) {
        // Most files: the first read holds the frame, looked at in place.
        const bool complete = first.end() >= read_end;
        const Scan scan = scan_for_frame(first, position, search_end, complete);
        if (scan != Scan::needs_more) return scan == Scan::found;
    }
    Region region{audio_start, audio_start < first.end()
                                   ? first.bytes.mid(static_cast<unsigned int>(audio_start - first.start))
                                   : TagLib::ByteVector()};
    bool complete = region.end() >= read_end;
    for (;;) {
        switch (scan_for_frame(region, position, search_end, complete)) {
        case Scan::found:
            return true;
        case Scan::none:
            return false;
        case Scan::needs_more:
            break;
        }
        const off_t wanted = std::min(kAudioReadStep, read_end - region.end());
        const TagLib::ByteVector more = head.read(region.end(), wanted);
        region.bytes.append(more);
        complete = region.end() >= read_end || static_cast<off_t>(more.size()) < wanted;
    }
}

// TagLib keeps text as UTF-16 units, one to a wchar_t; well-formed text is
// taken over unit for unit. Ill-formed text takes the way through UTF-8 that
// TagLib offers, so that no lone surrogate reaches a name.
icu::UnicodeString utf16_of(const TagLib::String& text) {
    const wchar_t* units = text.toCWString();
    const auto length = static_cast<int32_t>(text.size());
    icu::UnicodeString out;
    char16_t* buffer = out.getBuffer(length);
    if (buffer == nullptr) return out;
    bool well_formed = true;
    for (int32_t i = 0; i < length; ++i) {
        const auto unit = static_cast<uint32_t>(units[i]);
        buffer[i] = static_cast<char16_t>(unit);
        if (unit > 0xFFFF) well_formed = false;
        if (!U16_IS_SURROGATE(unit)) continue;
        if (U16_IS_SURROGATE_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(static_cast<uint32_t>(units[i + 1]))) {
            buffer[i + 1] = static_cast<char16_t>(units[i + 1]);
            ++i;
            continue;
        }
        well_formed = false;
    }
    out.releaseBuffer(length);
    if (!well_formed) return decode_name(text.to8Bit(true));
    return out;
}

Id3Tags::Values values_of(const TagLib::StringList& fields) {
    Id3Tags::Values values;
    values.reserve(fields.size());
    for (const TagLib::String& field : fields) values.push_back(utf16_of(field));
    return values;
}

// Frame::Header is reachable only from a frame class, and a text frame parses
// its fields against a parsed header only inside TagLib's factory or a
// subclass: this one, which parses them exactly as the factory's frame would.
// One is kept for the thread and lent each frame's header in turn: a text
// frame made and destroyed for every performer and title costs a handful of
// allocations before it has parsed a byte.
class TextFrame : public TagLib::ID3v2::TextIdentificationFrame {
public:
    using TagLib::ID3v2::Frame::Header;
    TextFrame() : TextIdentificationFrame("TIT2", TagLib::String::Latin1) {}

    // The fields of the frame in `data`, whose header is `header`.
    TagLib::StringList fields_of(const TagLib::ByteVector& data, Header& header) {
        const LentHeader lent(*this, header);
        // TagLib leaves the fields of the last frame in place of those of one
        // too short to parse; a fresh frame would have none.
        const TagLib::ByteVector fields = fieldData(data);
        if (fields.size() < 2) return {};
        parseFields(fields);
        return fieldList();
    }

private:
    // The frame's own header is put back however the parse ends.
    class LentHeader {
    public:
        LentHeader(TextFrame& frame, Header& lent) : frame_(frame), own_(frame.header()) {
            frame_.setHeader(&lent, false);
        }
        ~LentHeader() { frame_.setHeader(own_, false); }
        LentHeader(const LentHeader&) = delete;
        LentHeader& operator=(const LentHeader&) = delete;

    private:
        TextFrame& frame_;
        Header* own_;
    };
};
using FrameHeader = TextFrame::Header;

bool is_id_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The frame identifier as TagLib names it before conversion, or empty where
// TagLib's factory would refuse the frame and end the tag there: an identifier
// of the wrong length or with other characters, or a size the data cannot
// hold. A v2.3 identifier ending in a zero byte is a v2.2 one (as iTunes
// writes them).
TagLib::ByteVector accepted_frame_id(const FrameHeader& frame, unsigned int version, unsigned int available) {
    TagLib::ByteVector id = frame.frameID();
    if (id.size() != (version < 3 ? 3u : 4u) || frame.frameSize() <= (frame.dataLengthIndicator() ? 4u : 0u) ||
        frame.frameSize() > available)
        return {};
    if (version == 3 && id.at(3) == '\0') id = id.mid(0, 3);
    const TagLib::ByteVector& checked = id;  // const: no copy of the bytes
    for (const char c : checked)
        if (!is_id_character(c)) return {};
    return id;
}

// The values of a performer or title frame; none when it is no text frame
// (encrypted, say), so that a later one may count.
std::optional<Id3Tags::Values> text_values(const TagLib::ID3v2::Header& tag_header, const TagLib::ByteVector& frame_data,
                                           FrameHeader& frame) {
    // A plain frame is parsed straight away; one that is unsynchronised on its
    // own, compressed or encrypted is left to the factory to decide about.
    const bool plain = !frame.compression() && !frame.encryption() &&
                       !(tag_header.majorVersion() > 3 && (tag_header.unsynchronisation() || frame.unsynchronisation()));
    if (plain) {
        static thread_local TextFrame parser;
        return values_of(parser.fields_of(frame_data, frame));
    }
    const std::unique_ptr<TagLib::ID3v2::Frame> parsed(
        TagLib::ID3v2::FrameFactory::instance()->createFrame(frame_data, &tag_header));
    if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(parsed.get()))
        return values_of(text->fieldList());
    return std::nullopt;
}

enum class Wanted { none, performer, title };

Wanted wanted_frame(const TagLib::ByteVector& id) {
    if (id == "TPE1" || id == "TP1") return Wanted::performer;
    if (id == "TIT2" || id == "TT2") return Wanted::title;
    return Wanted::none;
}

// The tag's frames are walked as TagLib's ID3v2::Tag walks them (same
// unsynchronisation, extended header, footer, padding and stopping rules), but
// only the performer and title frames are parsed, by TagLib's frame factory,
// which also decides about compressed and encrypted frames.
Id3Tags id3v2_frames(const TagLib::ID3v2::Header& header, TagLib::ByteVector data) {
    const unsigned int version = header.majorVersion();
    if (header.unsynchronisation() && version <= 3) data = TagLib::ID3v2::SynchData::decode(data);
    unsigned int position = 0;
    unsigned int length = data.size();
    if (header.extendedHeader()) {
        TagLib::ID3v2::ExtendedHeader extended;
        extended.setData(data);
        if (extended.size() <= data.size()) {
            position += extended.size();
            length -= extended.size();
        }
    }
    if (header.footerPresent() && TagLib::ID3v2::Footer::size() <= length) length -= TagLib::ID3v2::Footer::size();

    std::optional<Id3Tags::Values> performer, title;
    const unsigned int header_size = TagLib::ID3v2::Frame::headerSize(version);
    // Unsigned as in TagLib: a tag shorter than a frame header still gets one look.
    while (position < length - header_size && !(performer && title)) {
        if (data.at(position) == 0) break;  // the padding
        // From the frame on to the tag's end, where TagLib looks past an
        // implausible frame size; the first frame needs no vector of its own.
        std::optional<TagLib::ByteVector> rest;
        if (position != 0) rest.emplace(data, position, data.size() - position);
        const TagLib::ByteVector& frame_data = rest ? *rest : data;
        FrameHeader frame(frame_data, version);
        const TagLib::ByteVector id = accepted_frame_id(frame, version, frame_data.size());
        if (id.isEmpty()) break;
        const unsigned int frame_size = frame.frameSize();
        const Wanted wanted = wanted_frame(id);
        std::optional<Id3Tags::Values>& slot = wanted == Wanted::performer ? performer : title;
        if (wanted != Wanted::none && !slot) slot = text_values(header, frame_data, frame);
        position += frame_size + header_size;
    }
    return Id3Tags(std::move(performer), std::move(title));
}

Id3Tags id3v1_frames(const TagLib::ByteVector& last_bytes) {
    if (last_bytes.size() != kId3v1Length || !last_bytes.startsWith(TagLib::ID3v1::Tag::fileIdentifier()))
        return {};
    MemoryFile file(last_bytes);
    const TagLib::ID3v1::Tag tag(&file, 0);
    // Fixed-width fields are always there; an empty one stands for no frame.
    std::optional<Id3Tags::Values> performer, title;
    if (!tag.artist().isEmpty()) performer = Id3Tags::Values{utf16_of(tag.artist())};
    if (!tag.title().isEmpty()) title = Id3Tags::Values{utf16_of(tag.title())};
    return Id3Tags(std::move(performer), std::move(title));
}

std::string quoted(const FilePath& path) { return ": '" + path.full() + "'"; }

Id3Tags read_tags(int directory, const FilePath& path) {
    const std::string& name = path.name;
    // Only a regular file is opened: opening a FIFO would wait for a writer
    // and freeze the window, and opening a device may act on the device.
    struct stat info;
    if (fstatat(directory, name.c_str(), &info, 0) != 0) path.fail(errno);
    if (!S_ISREG(info.st_mode)) throw Id3Error("nie jest zwykłym plikiem" + quoted(path));

    // O_NONBLOCK: an entry replaced by a FIFO after the test above must not
    // block the open or the reads either; such a FIFO yields no audio (see
    // read_into) and is refused for that. The descriptor is not tested again:
    // a second status call per file would cost more than the whole frame check.
    const int fd = openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) path.fail(errno);
    const Descriptor descriptor(fd);
    if (info.st_size == 0) throw Id3Error("plik jest pusty" + quoted(path));

    const Mp3Head head(path, fd, info.st_size);
    const Region first{0, head.read_head(kFirstRead)};
    // Kept for the thread; read only after id3v2_tag_length has set it anew.
    static thread_local TagLib::ID3v2::Header header;
    const off_t tag_length = id3v2_tag_length(first.bytes, header);
    if (!has_mpeg_audio(head, first, tag_length)) throw Id3Error("plik nie zawiera dźwięku MPEG" + quoted(path));

    if (tag_length == 0) {
        // Only a file without an ID3v2 tag is looked at from its end.
        if (head.size() < kId3v1Length) return Id3Tags();
        return id3v1_frames(head.bytes(first, head.size() - kId3v1Length, kId3v1Length));
    }
    const auto header_size = static_cast<off_t>(TagLib::ID3v2::Header::size());
    return id3v2_frames(header, head.bytes(first, header_size, header.tagSize()));
}

}  // namespace

Id3Tags read_id3_tags(const std::string& path) { return read_tags(AT_FDCWD, FilePath{{}, path}); }

Id3Tags read_id3_tags(int directory, const std::string& name, std::string_view katalog) {
    return read_tags(directory, FilePath{katalog, name});
}

}  // namespace renamer
