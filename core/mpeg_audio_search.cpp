#include "core/mpeg_audio_search.hpp"

#include <algorithm>

#include <taglib/taglib.h>  // before mpegheader.h, which needs its macros in TagLib 1
#include <taglib/mpegheader.h>

#include "core/file_reads.hpp"
#include "core/taglib_memory_file.hpp"

namespace renamer {

namespace {

// How far past the tag the first MPEG frame is looked for.
constexpr off_t kAudioSearchLength = 256 * 1024;
// Room for the frame found at the end of the search and the header after it,
// which confirms it: no MPEG audio frame is longer than 2881 bytes.
constexpr off_t kLongestFrame = 4096;
constexpr off_t kAudioReadStep = 32 * 1024;

unsigned byte(const char* bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// A cheap first look, so that TagLib's header is made only where a frame
// may start.
bool is_frame_sync(const char* bytes, std::size_t i) {
    return byte(bytes, i) == 0xFF && (byte(bytes, i + 1) & 0xE0) == 0xE0;
}

// The layer bits 00 are reserved in MPEG audio; TagLib 2 reads such a header
// as AAC (ADTS) and TagLib 1 refuses it. Refused here too, so that every
// TagLib version finds the same files audio.
bool has_mpeg_layer(const char* bytes, std::size_t i) { return ((byte(bytes, i + 1) >> 1) & 3) != 0; }

enum class Scan { found, none, needs_more };

// Looks through the bytes of `memory` (the file's from offset 0 on) from
// `position` on for the first confirmed frame that starts before
// `search_end`. `complete`: the bytes hold everything that may be read.
Scan scan_for_frame(TagLibMemoryFile& memory, off_t& position, off_t search_end, bool complete) {
    const TagLib::ByteVector& bytes = memory.bytes();
    const char* data = bytes.data();
    const auto end = static_cast<off_t>(bytes.size());
    const off_t scan_end = std::min(search_end, end - 1);
    for (; position < scan_end; ++position) {
        const auto i = static_cast<std::size_t>(position);
        if (!is_frame_sync(data, i) || !has_mpeg_layer(data, i)) continue;
        // checkLength: the header where the frame ends must agree with it.
        if (TagLib::MPEG::Header(&memory, static_cast<long>(position), true).isValid()) return Scan::found;
        // The frame may be fine and only its successor not read yet.
        if (!complete && position + kLongestFrame > end) return Scan::needs_more;
    }
    return complete || position >= search_end ? Scan::none : Scan::needs_more;
}

}  // namespace

bool MpegAudioSearch::audio_follows(int file, off_t size, TagLibMemoryFile& memory, off_t audio_start,
                                    std::string_view path_for_messages) {
    if (audio_start >= size) return false;
    const off_t search_end = std::min(size, audio_start + kAudioSearchLength);
    const off_t read_end = std::min(size, search_end + kLongestFrame);
    off_t position = audio_start;
    TagLib::ByteVector& bytes = memory.bytes();
    for (;;) {
        const auto end = static_cast<off_t>(bytes.size());
        const bool complete = end >= read_end;
        switch (scan_for_frame(memory, position, search_end, complete)) {
        case Scan::found:
            return true;
        case Scan::none:
            return false;
        case Scan::needs_more:
            break;
        }
        // The rest is read onto the end of the bytes, in steps.
        const auto wanted = static_cast<std::size_t>(std::min(kAudioReadStep, read_end - end));
        const auto old_size = static_cast<std::size_t>(end);
        bytes.resize(static_cast<unsigned int>(old_size + wanted));
        const std::size_t got = read_at(file, bytes.data() + old_size, wanted, end, path_for_messages);
        bytes.resize(static_cast<unsigned int>(old_size + got));
        if (got < wanted) {
            // The file has shrunk: what was read is all there is.
            const Scan last = scan_for_frame(memory, position, search_end, true);
            return last == Scan::found;
        }
    }
}

}  // namespace renamer
