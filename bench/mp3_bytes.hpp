#pragma once
// A small but real MP3 file: an ID3v2.3 tag with a performer and a title,
// then a few MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, silent payload).
#include <string>
#include <string_view>

namespace bench {

// Frames in the order given; each value is UTF-8 and stored as UTF-16 with a
// byte-order mark, so that Polish letters survive.
struct TextFrame {
    const char* id;  // four characters: "TPE1", "TIT2"
    std::string_view value;
};
std::string id3v23_tag(std::initializer_list<TextFrame> frames);

// The MPEG frame sequence that follows the tag.
const std::string& mpeg_frames();

// An MP3 file whose compressed title frame says it holds a few bytes but
// inflates to 50 MB: the reader must refuse it without taking the memory.
const std::string& mp3_with_inflating_title();

inline std::string mp3_file(std::string_view performer, std::string_view title) {
    return id3v23_tag({{"TPE1", performer}, {"TIT2", title}}) + mpeg_frames();
}

}  // namespace bench
