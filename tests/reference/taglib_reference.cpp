/*
 * Reads performer and title through two parsers, the renamer's reader and TagLib, brings both to
 * the same plain strings, and reports a difference unless the file's bytes or the values show a
 * known cause. A comparison first decides from the header whether the reader took an ID3v2 tag,
 * asks TagLib for the same kind of tag, and then looks for divergences that match. Where the
 * reader took no ID3v2 tag, a second TagLib reading checks that it found no performer or title in
 * one either. Nothing is kept between calls but the constant table.
 */
#include "taglib_reference.hpp"

#include <algorithm>

#include <taglib/id3v1tag.h>
#include <taglib/taglib.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include "core/fs/fs_error.hpp"

namespace taglib_reference {

namespace {

// An empty first value comes back as "", distinct from both markers. The empty_value test in
// divergences_shown_by rests on that difference.
std::string text_of(const renamer::Id3Tags::FirstValue* frame) {
    if (frame == nullptr) return "<none>";
    if (!*frame) return "<no value>";
    std::string bytes;
    return (*frame)->toUTF8String(bytes);
}

// The first frame that TagLib parsed as text decides, even when it holds no values; later ones
// with the same identifier are not tried.
std::string taglib_frame(const TagLib::ID3v2::Tag& tag, const char* id) {
    const TagLib::ID3v2::FrameList& frames = tag.frameList(id);
    for (const TagLib::ID3v2::Frame* frame : frames) {
        // An encrypted frame is no text frame to TagLib: a later one counts.
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        if (text == nullptr) continue;
        const TagLib::StringList values = text->fieldList();
        if (values.isEmpty()) return "<no value>";
        return values.front().to8Bit(true);
    }
    return "<none>";
}

// An ID3v1 field has a fixed place and cannot be absent, so an empty one counts as no frame.
std::string id3v1_field(const TagLib::String& text) { return text.isEmpty() ? "<none>" : text.to8Bit(true); }

// Past the end gives 0, so callers can test header and flag bytes of short input without a length
// check. The cast keeps bytes from 0x80 up from being sign-extended into huge values.
unsigned byte_at(std::string_view bytes, std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
}

// Ten bytes make a whole tag header, so the version, flag and size bytes are all present once this
// holds.
bool starts_with_id3(std::string_view bytes) { return bytes.size() >= 10 && bytes.substr(0, 3) == "ID3"; }

// A header the documents call a tag: "ID3", version 2 to 4, no 0xFF
// version or revision, seven-bit size bytes.
bool opens_tag(std::string_view bytes) {
    if (!starts_with_id3(bytes)) return false;
    const unsigned version = byte_at(bytes, 3);
    if (version < 2 || version > 4 || byte_at(bytes, 4) == 0xFF) return false;
    // A set top bit means the four bytes are no tag size. syncsafe_size masks nothing and counts
    // on this test having passed.
    for (std::size_t i = 6; i < 10; ++i)
        if (byte_at(bytes, i) & 0x80) return false;
    return true;
}

// The tag size of a header that opens a tag.
std::size_t syncsafe_size(std::string_view bytes) {
    // Each byte gives seven bits: 0, 0, 2, 1 make 2 * 128 + 1 = 257. The ten header bytes are not
    // part of the size.
    return (byte_at(bytes, 6) << 21) | (byte_at(bytes, 7) << 14) | (byte_at(bytes, 8) << 7) | byte_at(bytes, 9);
}

// The flag bytes of every performer and title frame header the tag's bytes
// seem to hold (the identifier found anywhere in the tag).
std::vector<unsigned> wanted_frame_flags(std::string_view bytes) {
    std::vector<unsigned> flags;
    for (const char* id : {"TPE1", "TIT2", "TP1", "TT2"}) {
        // Offset 9 is the second flag byte of a v2.3 or v2.4 frame header: four bytes of
        // identifier, four of size, two of flags. A header cut off by the end of the bytes gives
        // 0, as if no flag were set.
        for (std::size_t at = bytes.find(id); at != std::string_view::npos; at = bytes.find(id, at + 1))
            flags.push_back(byte_at(bytes, at + 9));
    }
    return flags;
}

// What `read` gives, or its refusal.
template <typename Read>
bool reading_or_refusal(const Read& read, Reading& reading, std::string& refusal) {
    // Only these two kinds of exception count as a refusal; others pass through to the caller. The
    // reading is assigned after read() has returned, so a refusal leaves its old value in place.
    try {
        reading = reading_of(read());
        return true;
    } catch (const renamer::Id3Error& e) {
        refusal = e.what();
    } catch (const renamer::FsError& e) {
        refusal = e.what();
    }
    return false;
}

Reading read_from_taglib_file(TagLib::MPEG::File& file, bool from_id3v2) {
    if (from_id3v2) {
        const TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
        if (tag == nullptr) return {"<none>", "<none>"};
        return {taglib_frame(*tag, "TPE1"), taglib_frame(*tag, "TIT2")};
    }
    const TagLib::ID3v1::Tag* tag = file.ID3v1Tag(false);
    if (tag == nullptr) return {"<none>", "<none>"};
    return {id3v1_field(tag->artist()), id3v1_field(tag->title())};
}

}  // namespace

Reading reading_of(const renamer::Id3Tags& tags) { return {text_of(tags.performer()), text_of(tags.title())}; }

// The path must hold a slash: "/tmp/a.mp3" is split into the folder "/tmp" and the name "a.mp3".
// The folder is opened inside the lambda, so a failure to open it becomes a refusal just as a
// failure to read does.
bool read_with_reader(renamer::Id3Reader& reader, const std::string& path, Reading& reading, std::string& refusal) {
    const std::size_t slash = path.rfind('/');
    return reading_or_refusal(
        [&] {
            return reader.read(renamer::Directory(path.substr(0, slash), renamer::open_descriptor_volume),
                               path.substr(slash + 1));
        },
        reading, refusal);
}

Reading read_with_taglib(const std::string& path, bool from_id3v2) {
    // The false turns off the reading of audio properties; the tags are parsed all the same.
    TagLib::MPEG::File file(path.c_str(), false);
    return read_from_taglib_file(file, from_id3v2);
}

Reading read_bytes_with_taglib(std::string_view file_bytes, bool from_id3v2) {
    // TagLib counts bytes in an unsigned int, so the input must be smaller than 4 GiB. The file
    // below works through a pointer to the stream, which is declared first and so outlives it.
    TagLib::ByteVector data(file_bytes.data(), static_cast<unsigned int>(file_bytes.size()));
    TagLib::ByteVectorStream stream(data);
#if TAGLIB_MAJOR_VERSION >= 2
    // TagLib 2 moved the frame factory to an optional last parameter; before that, the stream
    // constructor requires it in second place.
    TagLib::MPEG::File file(&stream, false);
#else
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
#endif
    return read_from_taglib_file(file, from_id3v2);
}

bool reader_reads_id3v2(std::string_view bytes) {
    if (!opens_tag(bytes)) return false;
    // The top bits are known to be clear here, so the four bytes joined by OR are 0 exactly when
    // the size is 0. Such an empty tag sends the comparison to the ID3v1 tag.
    return (byte_at(bytes, 6) | byte_at(bytes, 7) | byte_at(bytes, 8) | byte_at(bytes, 9)) != 0;
}

const std::vector<DivergenceRow>& divergences() {
    // The rows are text for people: divergences_shown_by does not read them but tests for each
    // shape in its own code. A new divergence needs an enumerator, a row here and a test there.
    static const std::vector<DivergenceRow> table = {
        {Divergence::empty_value,
         "a text frame whose first value is empty (a terminator first, or text that is not well-formed)",
         "TagLib drops empty values, so it gives the next value or none; a value is what stands before its terminator, "
         "empty or not, and the reader keeps it"},
        {Divergence::v23_extended_header_size, "an ID3v2.3 tag with an extended header",
         "TagLib reads the size as v2.4's (syncsafe, counting the whole header) and lands inside the extended header, "
         "losing every frame; v2.3's size counts the bytes after the size field (6 or 10)"},
        {Divergence::lost_short_last_frame,
         "a footer flag (in any version) or a v2.4 extended header, with a last frame shorter than the header's length",
         "TagLib takes a footer's ten bytes off the frames, though the footer lies outside the tag size, and takes "
         "the extended header's length off again after stepping over it, so it stops before a short last frame; a "
         "footer exists in v2.4 only, and the frames run to the tag size"},
        {Divergence::frame_in_last_ten_bytes,
         "a performer or title frame that starts within the frames' last ten bytes (a v2.2 frame of at most four "
         "bytes of data, or a frame cut short)",
         "TagLib 2 stops looking for frames a tag header's length (ten bytes) before the frames' end, losing such a "
         "frame; a frame starts wherever the one before it ends, and the reader (as TagLib 1.13) reads it"},
        {Divergence::unsynchronised_without_data_length,
         "a v2.4 performer or title frame unsynchronised (by its own flag or the tag's) without a data length "
         "indicator, in a tag that holds a 0xFF 0x00 pair",
         "TagLib 2.3 reads no value from such a frame once a pair has been undone (1.13 and 2.0 read it); v2.4 "
         "makes the indicator desirable, not mandatory, with unsynchronisation, and the reader reads the frame"},
        {Divergence::version_byte_ff, "a version or revision byte of 0xFF",
         "TagLib 1.13 reads such a header as a tag and TagLib 2.3 as none; the documents say these bytes are never "
         "0xFF, and the reader reads no tag there with every TagLib"},
        {Divergence::unknown_version, "a major version byte other than 2, 3 and 4",
         "TagLib reads the frames of such a tag as those of a version it knows; v2.4 says a tag of version five or "
         "higher is to be ignored whole, and the reader (as the program always did) reads no tag there"},
        {Divergence::v22_compression, "an ID3v2.2 tag with its compression flag",
         "TagLib reads the flag as an extended header; in v2.2 it marks a compression that was never defined, and "
         "the tag is to be ignored"},
        {Divergence::group_byte, "a performer or title frame with the grouping flag",
         "TagLib does not step over the group byte and reads it as the text encoding; the group byte comes first "
         "in v2.4, after the inflated size in v2.3"},
        {Divergence::data_past_frame, "a compressed performer or title frame, or one with a data length indicator",
         "TagLib inflates, or takes the indicated length, from the rest of the tag, reading on into the frames "
         "after it; a frame's data ends where its size says"},
        {Divergence::tag_not_at_start, "an ID3v2 header further into a file that does not start with one",
         "TagLib looks for a tag up to the first MPEG frame; an ID3v2 tag (without a footer) opens the file, and "
         "the reader reads the file as one without"},
        {Divergence::ape_magic_over_id3v1,
         "\"APETAGEX\" three bytes before the last 128, its \"TAG\" where an ID3v1 tag starts",
         "TagLib takes the bytes for an APE tag's magic and reads no ID3v1 tag; an ID3v1 tag is the last 128 bytes "
         "when they start with \"TAG\", and the reader (as the program always did) reads it"},
    };
    return table;
}

// A shape is reported whether or not it caused a difference, and the same row can appear several
// times, once for each frame that shows it. Callers should ask whether a row is present, not count
// rows.
std::vector<Divergence> divergences_shown_by(std::string_view bytes, const Reading& reader, const Reading& taglib) {
    std::vector<Divergence> shown;
    const auto show = [&](Divergence d) { shown.push_back(d); };
    if ((reader.performer.empty() && taglib.performer != reader.performer) ||
        (reader.title.empty() && taglib.title != reader.title))
        show(Divergence::empty_value);
    if (starts_with_id3(bytes) && (byte_at(bytes, 3) == 0xFF || byte_at(bytes, 4) == 0xFF))
        show(Divergence::version_byte_ff);
    // A major version of 0xFF is above 4, so it shows this row as well as version_byte_ff.
    if (starts_with_id3(bytes) && (byte_at(bytes, 3) < 2 || byte_at(bytes, 3) > 4)) show(Divergence::unknown_version);
    // 131 is 128 + 3: in a file of 1000 bytes the magic starts at 869 and its "TAG" at 872, where
    // the last 128 bytes begin.
    if (bytes.size() >= 131 && bytes.substr(bytes.size() - 131, 8) == "APETAGEX")
        show(Divergence::ape_magic_over_id3v1);
    if (!opens_tag(bytes)) {
        // The search starts at 1 so that a malformed header at the very start does not count as a
        // later tag. The tests below read version, flags and size from the header, hence the
        // return.
        if (bytes.find("ID3", 1) != std::string_view::npos) show(Divergence::tag_not_at_start);
        return shown;
    }
    const unsigned version = byte_at(bytes, 3);
    const unsigned flags = byte_at(bytes, 5);
    // Bit 0x40 marks an extended header in v2.3 and v2.4 but compression in v2.2, so the version
    // picks the row.
    if (version == 3 && (flags & 0x40)) show(Divergence::v23_extended_header_size);
    if ((flags & 0x10) || (version == 4 && (flags & 0x40))) show(Divergence::lost_short_last_frame);
    if (version == 2 && (flags & 0x40)) show(Divergence::v22_compression);
    // Positions in the body, which starts after the ten-byte header.
    const std::size_t body_size = syncsafe_size(bytes);
    // The view is clipped where the file ends early, while body_size stays the size the header
    // states.
    const std::string_view body = bytes.substr(10, body_size);
    for (const char* id : {"TPE1", "TIT2", "TP1", "TT2"}) {
        // The last occurrence is enough, since earlier ones lie further from the end. With a body
        // of 200 bytes, a frame at 190 shows the row and one at 189 does not.
        const std::size_t at = body.rfind(id);
        if (at != std::string_view::npos && at + 10 >= body_size) show(Divergence::frame_in_last_ten_bytes);
    }
    // The explicit length 2 keeps the zero byte in the pattern; without it the literal would end
    // at the 0xFF and match that byte alone.
    const bool holds_pair = body.find(std::string_view("\xFF\0", 2)) != std::string_view::npos;
    for (const unsigned frame_flags : wanted_frame_flags(bytes)) {
        if (version == 4 && holds_pair && ((flags & 0x80) || (frame_flags & 0x02)) && !(frame_flags & 0x01))
            show(Divergence::unsynchronised_without_data_length);
        // v2.3 and v2.4 place these flags on different bits: grouping is 0x20 in v2.3 and 0x40 in
        // v2.4. Below, 0x80 is v2.3's compression, and 0x09 joins v2.4's compression (0x08) and
        // data length indicator (0x01).
        if (frame_flags & (version == 3 ? 0x20u : 0x40u)) show(Divergence::group_byte);
        if (frame_flags & (version == 3 ? 0x80u : 0x09u)) show(Divergence::data_past_frame);
    }
    return shown;
}

std::string unexplained_difference(std::string_view bytes, const Reading& reader, const Reading& taglib) {
    if (reader == taglib) return {};
    // One matching row explains the whole difference, whichever of the two fields it lies in.
    if (!divergences_shown_by(bytes, reader, taglib).empty()) return {};
    return "reader: '" + reader.performer + "' / '" + reader.title + "', TagLib: '" + taglib.performer + "' / '" +
           taglib.title + "'";
}

}  // namespace taglib_reference

namespace taglib_reference {

namespace {

// The comparison, with TagLib's readings from `taglib_reading` (from its
// ID3v2 tag where given true, else from its ID3v1 tag).
template <typename TaglibReading>
std::string unexplained_difference_with(std::string_view bytes, const Reading& reader,
                                        const TaglibReading& taglib_reading) {
    const bool id3v2 = reader_reads_id3v2(bytes);
    const std::string values = unexplained_difference(bytes, reader, taglib_reading(id3v2));
    // A difference in the values is reported first. With an ID3v2 tag the comparison is complete
    // here; otherwise the values came from ID3v1 and the ID3v2 side is still unchecked.
    if (!values.empty() || id3v2) return values;
    // No ID3v2 tag to the reader: none with a performer or title to TagLib either.
    const Reading none{"<none>", "<none>"};
    const Reading taglib_id3v2 = taglib_reading(true);
    if (taglib_id3v2 == none) return {};
    const std::vector<Divergence> shown = divergences_shown_by(bytes, none, taglib_id3v2);
    // Just the rows that say why TagLib finds a tag where the reader finds none can explain this
    // case. The others concern frames within a tag or the ID3v1 tag.
    const bool explained = std::any_of(shown.begin(), shown.end(), [](Divergence d) {
        return d == Divergence::version_byte_ff || d == Divergence::unknown_version || d == Divergence::tag_not_at_start;
    });
    if (explained) return {};
    return "no ID3v2 tag to the reader, TagLib's: '" + taglib_id3v2.performer + "' / '" + taglib_id3v2.title + "'";
}

}  // namespace

std::string unexplained_difference_in_file(const std::string& path, std::string_view bytes, const Reading& reader) {
    // TagLib opens and parses the file anew for each reading, up to twice, so the file must still
    // hold the given bytes.
    return unexplained_difference_with(bytes, reader, [&](bool id3v2) { return read_with_taglib(path, id3v2); });
}

std::string unexplained_difference_in_bytes(std::string_view bytes, const Reading& reader) {
    return unexplained_difference_with(bytes, reader, [&](bool id3v2) { return read_bytes_with_taglib(bytes, id3v2); });
}

}  // namespace taglib_reference
