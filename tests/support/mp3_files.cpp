/*
 * Builds MP3 contents in memory by putting a generated tag in front of the bytes of an untagged
 * fixture.
 */
#include "mp3_files.hpp"

#include "../data/id3/id3_tag_bytes.hpp"
#include "temp_dir.hpp"

std::string id3_fixture(const std::string& name) { return std::string(TEST_DATA_DIR) + "/id3/" + name; }

const std::string& silent_mp3() {
    // Read from disk at the first call only; later calls return the same string.
    static const std::string bytes = file_bytes(id3_fixture("no_tag.mp3"));
    return bytes;
}

std::string mp3_with_frames(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames) {
    return id3_bytes::utf8_tag(frames) + silent_mp3();
}

std::string mp3_with_tags(const std::string& performer, const std::string& title) {
    return mp3_with_frames({{"TPE1", {performer}}, {"TIT2", {title}}});
}
