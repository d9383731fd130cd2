#pragma once
// Whether MPEG audio follows a file's ID3v2 tag: a bounded search from the
// tag's end for an MPEG audio frame header (MPEG 1, 2 or 2.5, layer I, II or
// III, a bit rate and sample rate from the standard's tables) whose
// successor, where the header says the frame ends, agrees with it in
// version, layer and sample rate. Never reads more than the search stretch
// and one frame beyond it, however large the file.
#include <sys/types.h>

namespace renamer {

class FileWindow;

// The length of the MPEG audio frame whose header is `header`, or 0 where
// the four bytes are no frame header.
unsigned mpeg_frame_length(const unsigned char header[4]);

// Whether a confirmed frame starts within the search stretch after
// `audio_start` in `file`. Throws FsError when a read fails.
bool mpeg_audio_follows(FileWindow& file, off_t audio_start);

}  // namespace renamer
