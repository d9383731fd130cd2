#pragma once
// Reads the ID3 tag of an MP3 file. The only file that includes TagLib.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

namespace renamer {

// A refusal of the reader (not an MP3 file, unreadable entry): its text is a
// Polish description that names the problem.
class Id3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two frames a name is made of, as UTF-16 text: the performer (TPE1) and
// the title (TIT2).
class Id3Tags {
public:
    // The text values of one frame, in stored order.
    using Values = std::vector<icu::UnicodeString>;

    Id3Tags() = default;
    Id3Tags(std::optional<Values> performer, std::optional<Values> title)
        : performer_(std::move(performer)), title_(std::move(title)) {}

    // Null when the tag holds no such frame; a frame present without a text
    // value gives an empty list.
    const Values* performer() const { return performer_ ? &*performer_ : nullptr; }
    const Values* title() const { return title_ ? &*title_ : nullptr; }

private:
    std::optional<Values> performer_;
    std::optional<Values> title_;
};

// Reads the ID3v2 tag at the start of an MP3 file (TP1 and TT2 of v2.2 stand
// for TPE1 and TIT2; the first of two frames with one identifier counts); a
// file without one is read for an ID3v1 tag, whose artist and title stand for
// TPE1 and TIT2; a file with neither has no frames.
// The file is opened read-only and only its head is read (plus its last 128
// bytes when it has no ID3v2 tag). Throws Id3Error for an entry that is not a
// regular file after links are followed (never opened), and for a file with
// no MPEG audio frame within a bounded stretch after the tag; FsError when the
// entry cannot be opened or read.
Id3Tags read_id3_tags(const std::string& path);
// The same for the entry `name` of the directory open as `directory` (an
// O_PATH descriptor will do; AT_FDCWD for a name relative to the working
// directory), whose path `katalog` is (it names the file in messages). The
// lookups then start at the directory instead of walking the whole path for
// every file.
Id3Tags read_id3_tags(int directory, const std::string& name, std::string_view katalog);

}  // namespace renamer
