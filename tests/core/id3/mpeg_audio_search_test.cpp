// The MPEG audio check: frame headers of every version and layer written
// byte by byte, their lengths checked against TagLib's, and the search that
// confirms a frame by its successor reached through whole files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>

#include "../data/id3/id3_tag_bytes.hpp"
#include "core/id3/mpeg_audio_search.hpp"
#include "id3_file_reading.hpp"
#include "temp_dir.hpp"

using id3_reading::kNoAudio;
using id3_reading::reading_of;

namespace {

// The four bytes of a frame header: version bits (3: MPEG-1, 2: MPEG-2,
// 0: MPEG-2.5), layer bits (3: I, 2: II, 1: III), a CRC (without one,
// MPEG-1 Layer I's second byte would be 0xFF, which is no sync), mono.
std::string frame_header(unsigned version_bits, unsigned layer_bits, unsigned bit_rate, unsigned sample_rate,
                         bool padded) {
    return {'\xFF', static_cast<char>(0xE0 | version_bits << 3 | layer_bits << 1),
            static_cast<char>(bit_rate << 4 | sample_rate << 2 | (padded ? 2 : 0)), '\xC0'};
}

// The lengths TagLib gives the frames of these headers (0: no MPEG audio
// frame header; TagLib 2's AAC headers are none either), read from one file
// of them all, with room after them.
std::vector<int> taglib_frame_lengths(const std::vector<std::string>& headers) {
    const TempDir dir;
    std::string all;
    for (const std::string& h : headers) all += h;
    all += std::string(4096, '\0');  // TagLib reads a file this short as no MPEG file
    const std::string path = dir.add_file("headers.mp3", all);
    TagLib::MPEG::File file(path.c_str(), false);
    std::vector<int> lengths;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const TagLib::MPEG::Header header(&file, static_cast<long>(4 * i), false);
        lengths.push_back(header.isValid() && header.layer() >= 1 ? header.frameLength() : 0);
    }
    return lengths;
}

int taglib_frame_length(const std::string& header) { return taglib_frame_lengths({header}).front(); }

// A frame of `length` bytes: the header, then zero bytes, which hold no sync.
std::string frame_of(const std::string& header, int length) {
    return header + std::string(static_cast<std::size_t>(length) - header.size(), '\0');
}

}  // namespace

// Every version, layer, bit rate, sample rate and padding: the bit-rate and
// sample-rate tables, the samples a frame holds and the padding slot's size
// all show in the length.
TEST(MpegFrameLength, IsTagLibsForEveryHeader) {
    std::vector<std::string> headers;
    for (unsigned second = 0; second < 256; ++second)
        for (unsigned third = 0; third < 256; ++third)
            headers.push_back({'\xFF', static_cast<char>(second), static_cast<char>(third), '\0'});
    const std::vector<int> expected = taglib_frame_lengths(headers);
    int frames = 0;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(headers[i].data());
        EXPECT_EQ(static_cast<int>(renamer::mpeg_frame_length(bytes)), expected[i])
            << std::hex << "header FF " << unsigned{bytes[1]} << " " << unsigned{bytes[2]} << " 00";
        frames += expected[i] > 0;
    }
    EXPECT_GT(frames, 0) << "TagLib read no header as a frame's";
}

// Through the reader: a frame is audio where its successor starts exactly
// where its length says, in every version and layer, padded or not.
TEST(MpegAudioSearch, ConfirmsAFrameByASuccessorAtItsExactLength) {
    const TempDir dir;
    struct Version {
        const char* name;
        unsigned bits;
    };
    for (const Version version : {Version{"MPEG-1", 3}, Version{"MPEG-2", 2}, Version{"MPEG-2.5", 0}}) {
        for (const unsigned layer_bits : {3u, 2u, 1u}) {
            for (const unsigned sample_rate : {0u, 1u, 2u}) {
                for (const unsigned bit_rate : {1u, 9u, 14u}) {
                    for (const bool padded : {false, true}) {
                        const std::string header = frame_header(version.bits, layer_bits, bit_rate, sample_rate, padded);
                        SCOPED_TRACE(std::string(version.name) + " layer " + std::to_string(4 - layer_bits) +
                                     ", sample rate " + std::to_string(sample_rate) + ", bit rate " +
                                     std::to_string(bit_rate) + (padded ? ", padded" : ""));
                        const int length = taglib_frame_length(header);
                        ASSERT_GT(length, 0);
                        EXPECT_EQ(reading_of(dir, frame_of(header, length) + frame_of(header, length)),
                                  "<none> / <none>");
                        EXPECT_EQ(reading_of(dir, frame_of(header, length + 1) + frame_of(header, length)), kNoAudio);
                        EXPECT_EQ(reading_of(dir, frame_of(header, length - 1) + frame_of(header, length)), kNoAudio);
                    }
                }
            }
        }
    }
}

// What a successor must share with its frame: version, layer and sample
// rate; not the protection bit, bit rate, padding or channel mode. And a
// frame with no successor is no frame.
TEST(MpegAudioSearch, TheSuccessorSharesVersionLayerAndSampleRate) {
    const TempDir dir;
    const std::string first = frame_header(3, 1, 9, 0, false);  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz
    const int length = taglib_frame_length(first);
    ASSERT_EQ(length, 417);
    const auto with = [&](std::size_t at, unsigned char value) {
        std::string h = first;
        h[at] = static_cast<char>(value);
        return frame_of(first, length) + frame_of(h, 400);
    };
    struct Case {
        const char* rule;
        std::string bytes;
        std::string reading;
    };
    const std::vector<Case> cases = {
        {"a successor that differs only in the protection bit", with(1, 0xFB), "<none> / <none>"},
        {"a successor of another bit rate, padded", with(2, 0xA2), "<none> / <none>"},
        {"a successor of another channel mode", with(3, 0x00), "<none> / <none>"},
        {"a successor of another sample rate", with(2, 0x94), kNoAudio},
        {"a successor of another layer (II)", with(1, 0xFC), kNoAudio},
        {"a successor of another version (MPEG-2)", with(1, 0xF2), kNoAudio},
        {"one frame, and the file ends", frame_of(first, length), kNoAudio},
        {"one frame and three bytes of its successor", frame_of(first, length) + first.substr(0, 3), kNoAudio},
        {"one frame and its successor's header alone", frame_of(first, length) + first, "<none> / <none>"},
        {"frames of the reserved version",
         frame_of(frame_header(1, 1, 9, 0, false), 417) + frame_of(frame_header(1, 1, 9, 0, false), 417), kNoAudio},
        {"frames of the reserved layer",
         frame_of(frame_header(3, 0, 9, 0, false), 417) + frame_of(frame_header(3, 0, 9, 0, false), 417), kNoAudio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(reading_of(dir, c.bytes), c.reading);
    }
}

// The search runs from the tag's end (a v2.4 footer included) for 256 KiB:
// a frame that starts at its last byte is found, one a byte later is not;
// and frames across the end of a read are confirmed all the same.
TEST(MpegAudioSearch, LooksFor256KibPastTheTagsEnd) {
    using namespace id3_bytes;
    const TempDir dir;
    const std::string header = frame_header(3, 1, 9, 0, false);
    const std::string two_frames = frame_of(header, 417) + frame_of(header, 417);
    const std::string performer = frame(4, "TPE1", text_body(Encoding::latin1, {"A"}));
    const std::string footer_tag = tag_with(4, kFooter, performer);
    const std::string large_tag = tag(4, frame(4, "APIC", std::string(200 * 1024, 'x')) + performer);
    const auto junk = [](std::size_t length) { return std::string(length, 'j'); };
    constexpr std::size_t kStretch = 256 * 1024;
    struct Case {
        const char* rule;
        std::string bytes;
        std::string reading;
    };
    const std::vector<Case> cases = {
        {"no tag: a frame at the stretch's last byte", junk(kStretch - 1) + two_frames, "<none> / <none>"},
        {"no tag: a frame just past the stretch", junk(kStretch) + two_frames, kNoAudio},
        {"a footer: a frame at the stretch's last byte", footer_tag + junk(kStretch - 1) + two_frames, "A / <none>"},
        {"a footer: a frame just past the stretch", footer_tag + junk(kStretch) + two_frames, kNoAudio},
        {"a tag of 200 KiB, then 100 KiB before the audio", large_tag + junk(100 * 1024) + two_frames, "A / <none>"},
        // The first read holds 4096 bytes; later reads about 35 KB from where the last stopped.
        {"the first frame across the first read's end", junk(4000) + two_frames, "<none> / <none>"},
        {"the first frame across a later read's end", junk(39646) + two_frames, "<none> / <none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(reading_of(dir, c.bytes), c.reading);
    }
}
