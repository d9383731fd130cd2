#pragma once
// Real MP3 content for tests: the fixtures' one second of silence, with an
// ID3v2 tag made on the spot where a test needs one.
#include <string>
#include <utility>
#include <vector>

// The path of a file under tests/data/id3.
std::string id3_fixture(const std::string& name);
// One second of silence, no tag.
const std::string& silent_mp3();
// The silence behind a UTF-8 ID3v2.4 tag of these frames.
std::string mp3_with_frames(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames);
// The silence behind a tag holding this performer (TPE1) and title (TIT2).
std::string mp3_with_tags(const std::string& performer, const std::string& title);
