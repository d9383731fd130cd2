#include "core/id3/mpeg_audio_search.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/id3/file_reads.hpp"

namespace renamer {

namespace {

// How far past the tag the first MPEG frame is looked for.
constexpr off_t kAudioSearchLength = 256 * 1024;
// No MPEG audio frame is longer than 2881 bytes: a frame found at the end of
// a piece is confirmed from one read of this much.
constexpr std::size_t kLongestFrame = 2881;
constexpr std::size_t kPiece = 32 * 1024;

// Kilobits per second by [MPEG 1 or not][layer - 1][index]; 0: free or bad.
constexpr unsigned short kBitRates[2][3][16] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
                                                 {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
                                                 {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
                                                {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
                                                 {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                                 {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Hertz by [MPEG 1, 2, 2.5][index].
constexpr unsigned kSampleRates[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

// A frame sync: eleven set bits. A second byte of 0xFF is refused too: it is
// what a run of 0xFF filler looks like.
bool is_frame_sync(const unsigned char* b) { return b[0] == 0xFF && b[1] != 0xFF && (b[1] & 0xE0) == 0xE0; }

// What two frames of one stream share: sync, version, layer, protection
// aside, and the sample rate.
constexpr uint32_t kStreamBits = 0xFFFE0C00;

uint32_t header_word(const unsigned char* b) {
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

unsigned mpeg_frame_length(const unsigned char header[4]) {
    if (!is_frame_sync(header)) return 0;
    const unsigned version_bits = (header[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer_bits = (header[1] >> 1) & 3;    // 0: reserved, 1: III, 2: II, 3: I
    if (version_bits == 1 || layer_bits == 0) return 0;
    const unsigned layer = 4 - layer_bits;
    const unsigned version = version_bits == 3 ? 0 : version_bits == 2 ? 1 : 2;
    const unsigned bit_rate = kBitRates[version == 0 ? 0 : 1][layer - 1][header[2] >> 4];
    const unsigned sample_rate = kSampleRates[version][(header[2] >> 2) & 3];
    if (bit_rate == 0 || sample_rate == 0) return 0;
    const unsigned samples = layer == 1 ? 384 : (layer == 3 && version != 0) ? 576 : 1152;
    const bool padded = (header[2] & 0x02) != 0;
    return samples * bit_rate * 125 / sample_rate + (padded ? (layer == 1 ? 4 : 1) : 0);
}

bool mpeg_audio_follows(FileWindow& file, off_t audio_start) {
    const off_t size = file.size();
    if (audio_start >= size) return false;
    const off_t search_end = std::min(size, audio_start + kAudioSearchLength);
    // A read brings enough to confirm a frame of the longest length at its start.
    constexpr std::size_t kRead = kPiece + kLongestFrame + 4;
    bool read_on = false;
    for (off_t position = audio_start; position < search_end;) {
        // What the first read brought is looked through before anything is read.
        std::string_view piece = read_on ? std::string_view() : file.held_from(position);
        bool complete = position + static_cast<off_t>(piece.size()) >= size;
        if (piece.size() < 4 || read_on) {
            piece = file.bytes(position, kRead);
            // Fewer bytes than asked for: the file ends there, or has shrunk.
            complete = piece.size() < kRead;
        }
        if (piece.size() < 4) return false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
        const std::size_t scan_end = std::min(piece.size() - 3, static_cast<std::size_t>(search_end - position));
        read_on = false;
        std::size_t at = 0;
        for (; at < scan_end; ++at) {
            const void* sync = std::memchr(bytes + at, 0xFF, scan_end - at);
            if (sync == nullptr) {
                at = scan_end;
                break;
            }
            at = static_cast<std::size_t>(static_cast<const unsigned char*>(sync) - bytes);
            const unsigned length = mpeg_frame_length(bytes + at);
            if (length == 0) continue;
            if (at + length + 4 > piece.size()) {
                if (complete) continue;  // no successor: no frame
                read_on = true;          // its successor is not read yet
                break;
            }
            if ((header_word(bytes + at) & kStreamBits) == (header_word(bytes + at + length) & kStreamBits))
                return true;
        }
        if (!read_on && complete) return false;
        position += static_cast<off_t>(at);
    }
    return false;
}

}  // namespace renamer
