#pragma once
// Reads the ID3 tag of an MP3 file. The only file that includes TagLib.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace renamer {

// A refusal of the reader (not an MP3 file, unreadable entry): its text is a
// Polish description that names the problem.
class Id3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Id3Tags {
public:
    Id3Tags() = default;
    using Frames = std::map<std::string, std::vector<std::string>, std::less<>>;
    explicit Id3Tags(Frames frames) : frames_(std::move(frames)) {}

    // The text values of the frame with this four-character ID3v2 identifier,
    // UTF-8, in stored order; `fallback` when the tag holds no such frame. A
    // frame present without a text value gives an empty list.
    std::vector<std::string> frame_values(std::string_view id, std::vector<std::string> fallback) const;

private:
    Frames frames_;
};

// Reads the ID3v2 tag at the start of an MP3 file (v2.2 frames under their
// v2.3/v2.4 identifiers); a file without one is read for an ID3v1 tag, whose
// artist and title stand for TPE1 and TIT2; a file with neither has no frames.
// The file is opened read-only and only its head is read (plus its last 128
// bytes when it has no ID3v2 tag). Throws Id3Error for an entry that is not a
// regular file after links are followed (never opened), and for a file with
// no MPEG audio frame within a bounded stretch after the tag; FsError when the
// entry cannot be opened or read.
Id3Tags read_id3_tags(const std::string& path);

}  // namespace renamer
