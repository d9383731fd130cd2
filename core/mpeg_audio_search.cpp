#include "core/mpeg_audio_search.hpp"

#include <algorithm>
#include <memory>

#include "core/file_reads.hpp"
#include "core/taglib_memory_file.hpp"

#include <taglib/mpegheader.h>

namespace renamer {

namespace {

// How far past the tag the first MPEG frame is looked for.
constexpr off_t kAudioSearchLength = 256 * 1024;
// Room for the frame found at the end of the search and the header after it,
// which confirms it: no MPEG audio frame is longer than 2881 bytes.
constexpr off_t kLongestFrame = 4096;
constexpr off_t kAudioReadStep = 32 * 1024;

bool is_frame_sync(const char* bytes) {
    return static_cast<unsigned char>(bytes[0]) == 0xFF && (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
}

enum class Scan { found, none, needs_more };

}  // namespace

// The bytes being searched, starting at file offset `start`, held in the
// stream of `file` so that TagLib's header reads them in place.
struct MpegAudioSearch::Buffers {
    TagLibMemoryFile file;
    off_t start = 0;

    TagLib::ByteVector& bytes() { return file.bytes(); }
    off_t end() { return start + static_cast<off_t>(bytes().size()); }

    // Looks from `position` on for the first confirmed frame that starts
    // before `search_end`. A frame counts when the header right after it
    // agrees with it, so that two stray bytes that look like a sync do not
    // make a file audio. `complete`: the bytes hold all that may be read.
    Scan scan(off_t& position, off_t search_end, bool complete) {
        const off_t scan_end = std::min(search_end, end() - 1);
        const char* data = bytes().data();
        for (; position < scan_end; ++position) {
            const auto i = static_cast<long>(position - start);
            if (!is_frame_sync(data + i)) continue;
            if (TagLib::MPEG::Header(&file, i, true).isValid()) return Scan::found;
            // The frame may be fine and only its successor not read yet.
            if (!complete && position + kLongestFrame > end()) return Scan::needs_more;
        }
        return complete || position >= search_end ? Scan::none : Scan::needs_more;
    }
};

MpegAudioSearch::MpegAudioSearch() : buffers_(std::make_unique<Buffers>()) {}
MpegAudioSearch::~MpegAudioSearch() = default;

bool MpegAudioSearch::audio_follows(int file, off_t size, std::string_view head, off_t audio_start,
                                    std::string_view path_for_messages) {
    if (audio_start >= size) return false;
    const off_t search_end = std::min(size, audio_start + kAudioSearchLength);
    const off_t read_end = std::min(size, search_end + kLongestFrame);
    Buffers& b = *buffers_;
    // Most files: the head holds the frame, looked at from the tag's end on.
    const auto head_length = static_cast<off_t>(head.size());
    const off_t kept = audio_start < head_length ? head_length - audio_start : 0;
    b.start = audio_start;
    b.bytes().resize(static_cast<unsigned int>(kept));
    std::copy_n(head.data() + (head_length - kept), kept, b.bytes().data());
    off_t position = audio_start;
    bool complete = b.end() >= read_end;
    for (;;) {
        switch (b.scan(position, search_end, complete)) {
        case Scan::found:
            return true;
        case Scan::none:
            return false;
        case Scan::needs_more:
            break;
        }
        const off_t wanted = std::min(kAudioReadStep, read_end - b.end());
        const auto old_size = b.bytes().size();
        b.bytes().resize(old_size + static_cast<unsigned int>(wanted));
        const auto got = static_cast<off_t>(read_at(file, b.bytes().data() + old_size, static_cast<std::size_t>(wanted),
                                                    b.end() - wanted, path_for_messages));
        b.bytes().resize(old_size + static_cast<unsigned int>(got));
        complete = b.end() >= read_end || got < wanted;
    }
}

}  // namespace renamer
