#pragma once
// Whether an MPEG audio frame follows a file's ID3v2 tag: a bounded search
// from the tag's end for a frame header whose successor, where the header
// says the frame ends, confirms it. Never reads more than the search stretch
// and one frame beyond it, however large the file.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace renamer {

// The length of the MPEG audio frame whose header is the first four bytes of
// `header`, or 0 where they are no valid MPEG 1, 2 or 2.5 frame header. The
// rules are TagLib 1's, kept here so that every TagLib version (TagLib 2 also
// takes AAC headers) finds the same files audio, at a fraction of the cost.
unsigned mpeg_frame_length(std::string_view header);

class MpegAudioSearch {
public:
    // Whether a confirmed frame starts within the search stretch after
    // `audio_start` in the open file `file` of `size` bytes. `head` is the
    // file's first bytes, already read; the rest is read as needed. Throws
    // FsError, naming `path_for_messages`, when a read fails.
    bool audio_follows(int file, off_t size, std::string_view head, off_t audio_start,
                       std::string_view path_for_messages);

private:
    std::string more_;  // bytes beyond the head, kept from file to file
};

}  // namespace renamer
