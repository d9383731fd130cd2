#pragma once
// Reads the ID3 tag of an MP3 file of the run's directory.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

#include "core/fs/directory.hpp"
#include "core/fs/file_identity.hpp"

namespace renamer {

// A refusal of the reader (not an MP3 file, unreadable entry): its text is a
// Polish description that names the problem.
class Id3Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two frames a name is made of, as UTF-16 text: the performer (TPE1) and
// the title (TIT2), with the identity of the file they were read from.
class Id3Tags {
public:
    // A frame's first text value, or none when the frame holds no value at
    // all; later values are not read.
    using FirstValue = std::optional<icu::UnicodeString>;

    Id3Tags() = default;
    // A file without either frame.
    explicit Id3Tags(FileIdentity identity) : identity_(identity) {}
    Id3Tags(std::optional<FirstValue> performer, std::optional<FirstValue> title, FileIdentity identity = {})
        : performer_(std::move(performer)), title_(std::move(title)), identity_(identity) {}

    // Null when the tag holds no such frame.
    const FirstValue* performer() const { return performer_ ? &*performer_ : nullptr; }
    const FirstValue* title() const { return title_ ? &*title_ : nullptr; }
    // The file as it was when its tags were read.
    const FileIdentity& identity() const { return identity_; }

private:
    std::optional<FirstValue> performer_;
    std::optional<FirstValue> title_;
    FileIdentity identity_;
};

// Reads one file after another, keeping its buffers from file to file; one
// reader serves one thread at a time.
class Id3Reader {
public:
    Id3Reader();
    ~Id3Reader();
    Id3Reader(const Id3Reader&) = delete;
    Id3Reader& operator=(const Id3Reader&) = delete;

    // The tags of the entry `name` of `directory`, opened through the directory
    // only once it is known to be a regular file, and closed again.
    // The ID3v2 tag at the start of the file is read (TP1 and TT2 of v2.2
    // stand for TPE1 and TIT2; the first of two frames with one identifier
    // counts); a file without one is read for an ID3v1 tag, whose artist and
    // title stand for TPE1 and TIT2; a file with neither has no frames.
    // Only the file's head is read, a bounded piece at a time, with the
    // performer and title frames alone of the tag's (plus its last 128 bytes
    // when it has no ID3v2 tag). Throws Id3Error for a file that is not a
    // regular file, is empty, has no MPEG audio frame within a bounded
    // stretch after the tag, or has a performer or title frame of more than
    // 64 KiB, stored or inflated; FsError when the file cannot be opened or
    // read.
    Id3Tags read(const Directory& directory, const std::string& name);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace renamer
