#include "core/id3_reader.hpp"

#include <algorithm>
#include <memory>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegheader.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "core/fs_error.hpp"

namespace renamer {

std::vector<std::string> Id3Tags::frame_values(std::string_view id, std::vector<std::string> fallback) const {
    const auto found = frames_.find(id);
    return found == frames_.end() ? fallback : found->second;
}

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

// A TagLib file over bytes held in memory, for the parsers that want a File.
class MemoryFile : public TagLib::File {
public:
    explicit MemoryFile(const TagLib::ByteVector& bytes) : MemoryFile(std::make_unique<TagLib::ByteVectorStream>(bytes)) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

private:
    explicit MemoryFile(std::unique_ptr<TagLib::ByteVectorStream> stream)
        : TagLib::File(stream.get()), stream_(std::move(stream)) {}
    std::unique_ptr<TagLib::ByteVectorStream> stream_;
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
    Mp3Head(const std::string& path, int fd, off_t size) : path_(path), fd_(fd), size_(size) {}

    // Bytes [offset, offset + length) as far as the file reaches.
    TagLib::ByteVector read(off_t offset, off_t length) const {
        length = std::max<off_t>(0, std::min(length, size_ - offset));
        TagLib::ByteVector bytes(static_cast<unsigned int>(length), '\0');
        off_t done = 0;
        while (done < length) {
            const ssize_t n = pread(fd_, bytes.data() + done, static_cast<size_t>(length - done), offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw_fs_error(errno, path_);
            if (n == 0) break;  // the file has shrunk since it was measured
            done += n;
        }
        bytes.resize(static_cast<unsigned int>(done));
        return bytes;
    }

    // [offset, offset + length) out of `region` where it holds it, else read.
    TagLib::ByteVector bytes(const Region& region, off_t offset, off_t length) const {
        if (offset >= region.start && offset + length <= region.end())
            return region.bytes.mid(static_cast<unsigned int>(offset - region.start), static_cast<unsigned int>(length));
        return read(offset, length);
    }

    off_t size() const { return size_; }

private:
    const std::string& path_;
    int fd_;
    off_t size_;
};

// The length of the ID3v2 tag at the start of the file, header and footer
// included; 0 when the file does not start with one.
off_t id3v2_tag_length(const TagLib::ByteVector& head) {
    if (head.size() < TagLib::ID3v2::Header::size() || !head.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        return 0;
    const TagLib::ID3v2::Header header(head.mid(0, TagLib::ID3v2::Header::size()));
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
    MemoryFile file(region.bytes);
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
    Region region{audio_start, {}};
    if (audio_start < first.end()) region.bytes = first.bytes.mid(static_cast<unsigned int>(audio_start - first.start));
    bool complete = region.end() >= read_end;
    off_t position = audio_start;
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

Id3Tags::Frames text_frames(const TagLib::ID3v2::Tag& tag) {
    Id3Tags::Frames frames;
    for (const TagLib::ID3v2::Frame* frame : tag.frameList()) {
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        // A user-defined text frame carries its description as its first field.
        if (text == nullptr || dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame) != nullptr)
            continue;
        const std::string id(text->frameID().data(), text->frameID().size());
        if (frames.count(id) != 0) continue;  // the first of two frames with one identifier counts
        std::vector<std::string> values;
        for (const TagLib::String& value : text->fieldList()) values.push_back(value.to8Bit(true));
        frames.emplace(id, std::move(values));
    }
    return frames;
}

Id3Tags::Frames id3v1_frames(const TagLib::ByteVector& last_bytes) {
    Id3Tags::Frames frames;
    if (last_bytes.size() != kId3v1Length || !last_bytes.startsWith(TagLib::ID3v1::Tag::fileIdentifier()))
        return frames;
    MemoryFile file(last_bytes);
    const TagLib::ID3v1::Tag tag(&file, 0);
    // Fixed-width fields are always there; an empty one stands for no frame.
    if (!tag.artist().isEmpty()) frames.emplace("TPE1", std::vector<std::string>{tag.artist().to8Bit(true)});
    if (!tag.title().isEmpty()) frames.emplace("TIT2", std::vector<std::string>{tag.title().to8Bit(true)});
    return frames;
}

std::string quoted(const std::string& path) { return ": '" + path + "'"; }

}  // namespace

Id3Tags read_id3_tags(const std::string& path) {
    // Only a regular file is opened: opening a FIFO would wait for a writer
    // and freeze the window, and opening a device may act on the device.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) throw_fs_error(errno, path);
    if (!S_ISREG(info.st_mode)) throw Id3Error("nie jest zwykłym plikiem" + quoted(path));

    // O_NONBLOCK: an entry replaced by a FIFO after the test above must not
    // block the open either.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw_fs_error(errno, path);
    const Descriptor descriptor(fd);
    if (fstat(fd, &info) != 0) throw_fs_error(errno, path);
    if (!S_ISREG(info.st_mode)) throw Id3Error("nie jest zwykłym plikiem" + quoted(path));
    if (info.st_size == 0) throw Id3Error("plik jest pusty" + quoted(path));

    const Mp3Head head(path, fd, info.st_size);
    const Region first{0, head.read(0, kFirstRead)};
    const off_t tag_length = id3v2_tag_length(first.bytes);
    if (!has_mpeg_audio(head, first, tag_length)) throw Id3Error("plik nie zawiera dźwięku MPEG" + quoted(path));

    if (tag_length == 0) {
        // Only a file without an ID3v2 tag is looked at from its end.
        if (head.size() < kId3v1Length) return Id3Tags();
        return Id3Tags(id3v1_frames(head.bytes(first, head.size() - kId3v1Length, kId3v1Length)));
    }

    MemoryFile tag_file(head.bytes(first, 0, tag_length));
    const TagLib::ID3v2::Tag tag(&tag_file, 0);
    return Id3Tags(text_frames(tag));
}

}  // namespace renamer
