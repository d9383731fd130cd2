#pragma once
// TagLib as the reference the ID3 reader is checked against: what each of
// them reads from a file's performer and title, and the one table of the
// cases where they differ because TagLib does not follow the ID3v2
// documents and the reader does.
#include <string>
#include <string_view>
#include <vector>

#include "core/id3/id3_reader.hpp"

namespace taglib_reference {

// A frame as text: "<none>" (no such frame), "<no value>" (a frame without
// any value), or its first value in UTF-8.
struct Reading {
    std::string performer;
    std::string title;
    bool operator==(const Reading&) const = default;
};

// The reader's tags as a reading.
Reading reading_of(const renamer::Id3Tags& tags);
// What the reader makes of the file; false (with `refusal` set) where it
// refuses the file.
bool read_with_reader(renamer::Id3Reader& reader, const std::string& path, Reading& reading, std::string& refusal);
// Whether the reader takes the file's start for an ID3v2 tag (and reads its
// frames) rather than reading the ID3v1 tag: "ID3", version 2 to 4, no 0xFF
// revision, seven-bit size bytes, a size other than 0.
bool reader_reads_id3v2(std::string_view file_bytes);

// What TagLib's full parse of the file gives: its ID3v2 tag's first TPE1
// and TIT2 text frames where `from_id3v2`, else its ID3v1 tag's artist and title.
Reading read_with_taglib(const std::string& path, bool from_id3v2);
// The same for a file's bytes in memory.
Reading read_bytes_with_taglib(std::string_view file_bytes, bool from_id3v2);

enum class Divergence {
    empty_value,
    v23_extended_header_size,
    lost_short_last_frame,
    frame_in_last_ten_bytes,
    unsynchronised_without_data_length,
    version_byte_ff,
    unknown_version,
    v22_compression,
    group_byte,
    data_past_frame,
    tag_not_at_start,
    ape_magic_over_id3v1,
};

struct DivergenceRow {
    Divergence which;
    const char* shape;   // the tag shape in which it shows
    const char* reason;  // what TagLib does, and what the documents say
};

// The table: every case where TagLib is wrong and the reader is right.
const std::vector<DivergenceRow>& divergences();

// The rows whose shape the file's bytes hold (from the tag header's bytes
// and the flags of the performer and title frame headers), or that the
// values show (an empty first value).
std::vector<Divergence> divergences_shown_by(std::string_view file_bytes, const Reading& reader, const Reading& taglib);

// Empty where the two agree or a row of the table explains the difference;
// else a description of it, for a test's failure.
std::string unexplained_difference(std::string_view file_bytes, const Reading& reader, const Reading& taglib);

// The whole comparison of the file at `path`, whose bytes are `file_bytes`
// and which the reader read as `reader`: the values against TagLib's from
// the tag the reader read, and where the reader found no ID3v2 tag at the
// file's start, that TagLib's ID3v2 tag holds neither frame either. Empty,
// or a description of what no row explains.
std::string unexplained_difference_in_file(const std::string& path, std::string_view file_bytes, const Reading& reader);
// The same for a file's bytes in memory.
std::string unexplained_difference_in_bytes(std::string_view file_bytes, const Reading& reader);

}  // namespace taglib_reference
