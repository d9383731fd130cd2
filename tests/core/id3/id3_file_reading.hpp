#pragma once
// What the reader makes of a file written on the spot, in one line a table
// of cases can hold: "performer / title", each "<none>" (no such frame),
// "<no value>" (a frame without any value) or its first value in UTF-8; or
// "refused: " and the refusal's text without the file's path.
#include <string>

#include "../../reference/taglib_reference.hpp"
#include "temp_dir.hpp"

namespace id3_reading {

// The file at `path` as one reader, kept from file to file as a run keeps
// it, reads it.
inline std::string reading_of_file(const std::string& path) {
    static renamer::Id3Reader reader;
    taglib_reference::Reading reading;
    std::string refusal;
    if (taglib_reference::read_with_reader(reader, path, reading, refusal)) {
        return reading.performer + " / " + reading.title;
    }
    const std::string named = ": '" + path + "'";
    if (refusal.size() >= named.size() && refusal.compare(refusal.size() - named.size(), named.size(), named) == 0)
        refusal.resize(refusal.size() - named.size());
    return "refused: " + refusal;
}

inline std::string reading_of(const TempDir& dir, const std::string& bytes) {
    return reading_of_file(dir.add_file("shape.mp3", bytes));
}

constexpr const char* kNoAudio = "refused: plik nie zawiera dźwięku MPEG";

}  // namespace id3_reading
