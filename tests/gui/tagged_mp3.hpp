#pragma once
// Real MP3 files for window runs: a fixture's silent audio behind an ID3v2.4
// tag of the test's own frames.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../data/id3/id3_tag_bytes.hpp"

inline std::string silence() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/id3/no_tag.mp3", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A real MP3 file whose ID3v2.4 tag holds these frames.
inline std::string mp3(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames) {
    return id3_bytes::utf8_tag(frames) + silence();
}
