#include "core/mpeg_audio_search.hpp"

#include <algorithm>
#include <cstdint>

#include "core/file_reads.hpp"

namespace renamer {

namespace {

// How far past the tag the first MPEG frame is looked for.
constexpr off_t kAudioSearchLength = 256 * 1024;
// Room for the frame found at the end of the search and the header after it,
// which confirms it: no MPEG audio frame is longer than 2881 bytes.
constexpr off_t kLongestFrame = 4096;
constexpr off_t kAudioReadStep = 32 * 1024;

unsigned byte(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

bool is_frame_sync(std::string_view bytes, std::size_t i) {
    return byte(bytes, i) == 0xFF && (byte(bytes, i + 1) & 0xE0) == 0xE0;
}

uint32_t header_bits(std::string_view bytes) {
    return (byte(bytes, 0) << 24) | (byte(bytes, 1) << 16) | (byte(bytes, 2) << 8) | byte(bytes, 3);
}

enum class Scan { found, none, needs_more };

// Whether the frame at `i` of `bytes` is confirmed: the header where it ends,
// which must lie within `bytes`, agrees in version, layer, sample rate and
// channel mode (TagLib's mask).
bool is_confirmed_frame(std::string_view bytes, std::size_t i) {
    const unsigned length = mpeg_frame_length(bytes.substr(i, 4));
    if (length == 0 || i + length + 4 > bytes.size()) return false;
    constexpr uint32_t kSameStream = 0xFFFE0C00;
    return (header_bits(bytes.substr(i)) & kSameStream) == (header_bits(bytes.substr(i + length)) & kSameStream);
}

// Looks through `bytes` (file offset `start` on) from `position` on for the
// first confirmed frame that starts before `search_end`. `complete`: the
// bytes hold everything that may be read.
Scan scan_for_frame(std::string_view bytes, off_t start, off_t& position, off_t search_end, bool complete) {
    const off_t end = start + static_cast<off_t>(bytes.size());
    const off_t scan_end = std::min(search_end, end - 1);
    for (; position < scan_end; ++position) {
        const auto i = static_cast<std::size_t>(position - start);
        if (!is_frame_sync(bytes, i)) continue;
        if (is_confirmed_frame(bytes, i)) return Scan::found;
        // The frame may be fine and only its successor not read yet.
        if (!complete && position + kLongestFrame > end) return Scan::needs_more;
    }
    return complete || position >= search_end ? Scan::none : Scan::needs_more;
}

}  // namespace

unsigned mpeg_frame_length(std::string_view header) {
    if (header.size() < 4 || !is_frame_sync(header, 0)) return 0;
    const unsigned version_bits = (byte(header, 1) >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer_bits = (byte(header, 1) >> 1) & 3;    // 1: III, 2: II, 3: I, 0: reserved
    if (version_bits == 1 || layer_bits == 0) return 0;
    const bool version1 = version_bits == 3;
    const unsigned layer_index = 3 - layer_bits;  // 0: I, 1: II, 2: III
    static constexpr unsigned short kBitrates[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
    const unsigned bitrate = kBitrates[version1 ? 0 : 1][layer_index][byte(header, 2) >> 4];
    static constexpr unsigned kSampleRates[3][4] = {
        {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};
    const unsigned version_index = version1 ? 0 : version_bits == 2 ? 1 : 2;
    const unsigned sample_rate = kSampleRates[version_index][(byte(header, 2) >> 2) & 3];
    if (bitrate == 0 || sample_rate == 0) return 0;
    static constexpr unsigned kSamplesPerFrame[2][3] = {{384, 1152, 1152}, {384, 1152, 576}};
    static constexpr unsigned kPadding[3] = {4, 1, 1};
    unsigned length = kSamplesPerFrame[version1 ? 0 : 1][layer_index] * bitrate * 125 / sample_rate;
    if (byte(header, 2) & 0x02) length += kPadding[layer_index];
    return length;
}

bool MpegAudioSearch::audio_follows(int file, off_t size, std::string_view head, off_t audio_start,
                                    std::string_view path_for_messages) {
    if (audio_start >= size) return false;
    const off_t search_end = std::min(size, audio_start + kAudioSearchLength);
    const off_t read_end = std::min(size, search_end + kLongestFrame);
    off_t position = audio_start;
    const auto head_end = static_cast<off_t>(head.size());
    if (audio_start < head_end) {
        // Most files: the head holds the frame, looked at in place.
        const Scan scan = scan_for_frame(head, 0, position, search_end, head_end >= read_end);
        if (scan != Scan::needs_more) return scan == Scan::found;
    }
    // The rest is read from the tag's end on, in steps.
    const off_t start = audio_start;
    more_.assign(head.substr(std::min(static_cast<std::size_t>(start), head.size())));
    bool complete = start + static_cast<off_t>(more_.size()) >= read_end;
    for (;;) {
        switch (scan_for_frame(more_, start, position, search_end, complete)) {
        case Scan::found:
            return true;
        case Scan::none:
            return false;
        case Scan::needs_more:
            break;
        }
        const off_t end = start + static_cast<off_t>(more_.size());
        const auto wanted = static_cast<std::size_t>(std::min(kAudioReadStep, read_end - end));
        const std::size_t old_size = more_.size();
        more_.resize(old_size + wanted);
        const std::size_t got = read_at(file, more_.data() + old_size, wanted, end, path_for_messages);
        more_.resize(old_size + got);
        complete = end + static_cast<off_t>(got) >= read_end || got < wanted;
    }
}

}  // namespace renamer
