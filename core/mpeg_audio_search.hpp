#pragma once
// Whether an MPEG audio frame follows a file's ID3v2 tag: a bounded search
// from the tag's end for a frame header that TagLib's MPEG::Header takes,
// with its successor, where the header says the frame ends, confirming it.
// Never reads more than the search stretch and one frame beyond it, however
// large the file.
#include <string_view>
#include <sys/types.h>

namespace renamer {

class TagLibMemoryFile;

class MpegAudioSearch {
public:
    // Whether a confirmed frame starts within the search stretch after
    // `audio_start` in the open file `file` of `size` bytes. `memory` holds
    // the file's first bytes, already read; further bytes are read onto its
    // end as needed. Throws FsError, naming `path_for_messages`, when a read
    // fails.
    bool audio_follows(int file, off_t size, TagLibMemoryFile& memory, off_t audio_start,
                       std::string_view path_for_messages);
};

}  // namespace renamer
