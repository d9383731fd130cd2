#pragma once
// Whether an MPEG audio frame follows a file's ID3v2 tag: a bounded search
// from the tag's end for a frame whose successor confirms it. Never reads
// more than the search stretch and one frame beyond it, however large the
// file. Uses TagLib's MPEG frame header.
#include <memory>
#include <string_view>
#include <sys/types.h>

namespace renamer {

class MpegAudioSearch {
public:
    MpegAudioSearch();
    ~MpegAudioSearch();
    MpegAudioSearch(const MpegAudioSearch&) = delete;
    MpegAudioSearch& operator=(const MpegAudioSearch&) = delete;

    // Whether a confirmed frame starts within the search stretch after
    // `audio_start` in the open file `file` of `size` bytes. `head` is the
    // file's first bytes, already read; the rest is read as needed. Throws
    // FsError, naming `path_for_messages`, when a read fails.
    bool audio_follows(int file, off_t size, std::string_view head, off_t audio_start,
                       std::string_view path_for_messages);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;  // kept from file to file
};

}  // namespace renamer
