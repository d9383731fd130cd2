#include "core/id3/id3_reader.hpp"

#include <algorithm>
#include <string>
#include <sys/stat.h>

#include "core/id3/file_reads.hpp"
#include "core/id3/id3_text_values.hpp"
#include "core/id3/id3v1_tag.hpp"
#include "core/id3/id3v2_frame_content.hpp"
#include "core/id3/id3v2_frames.hpp"
#include "core/id3/id3v2_header.hpp"
#include "core/id3/id3v2_tag_body.hpp"
#include "core/id3/mpeg_audio_search.hpp"

namespace renamer {

namespace {

// The first read: the ID3v2 header, and for most files the whole tag and the
// first audio frames with it.
constexpr std::size_t kFirstRead = 4096;

std::string quoted(const PathForMessages& path) { return ": '" + path.joined() + "'"; }

}  // namespace

struct Id3Reader::State {
    PathForMessages path;  // the file's, for failure texts
    FileWindow file;
    Id3v2TagBody body;
    PerformerAndTitle found;
    Id3v2FrameContent content;

    std::optional<Id3Tags::FirstValue> first_value_of(const Id3v2Frame& frame, const Id3v2Header& header,
                                                      const char* name) {
        if (!frame.found) return std::nullopt;
        if (frame.too_large) throw Id3Error(std::string("ramka ") + name + " jest większa niż 64 KiB" + quoted(path));
        const Id3v2FrameContent::Fields fields = content.fields_of(frame, header);
        if (fields.too_large)
            throw Id3Error(std::string("ramka ") + name + " jest po rozpakowaniu większa niż 64 KiB" + quoted(path));
        return first_text_value(fields.bytes);
    }

    Id3Tags id3v1_frames(const FileIdentity& identity) {
        const off_t size = file.size();
        if (size < static_cast<off_t>(kId3v1Length)) return Id3Tags(identity);
        const std::optional<Id3v1Fields> fields =
            parse_id3v1_tag(file.bytes(size - static_cast<off_t>(kId3v1Length), kId3v1Length));
        if (!fields) return Id3Tags(identity);
        std::optional<Id3Tags::FirstValue> performer, title;
        if (fields->performer) performer = fields->performer;
        if (fields->title) title = fields->title;
        return Id3Tags(std::move(performer), std::move(title), identity);
    }
};

Id3Reader::Id3Reader() : state_(std::make_unique<State>()) {}
Id3Reader::~Id3Reader() = default;

Id3Tags Id3Reader::read(const Directory& directory, const std::string& name) {
    State& s = *state_;
    s.path = {directory.path(), name};
    const PathForMessages& path = s.path;
    struct stat info;
    OpenedFile opened;
    directory.open_for_reading(name, opened, info);
    // A FIFO or device is refused before it is opened for reading: a read
    // could wait for a writer, and an open act on the device.
    if (!opened.is_open()) throw Id3Error("nie jest zwykłym plikiem" + quoted(path));
    if (info.st_size == 0) throw Id3Error("plik jest pusty" + quoted(path));
    const FileIdentity identity = identity_of(info);

    s.file.start(opened.bytes(), info.st_size, kFirstRead, path);
    const std::optional<Id3v2Header> header = parse_id3v2_header(s.file.bytes(0, Id3v2Header::kSize));
    if (header) {
        // The frames are found first, walking forward from the header; what
        // they hold is decoded only once the file is known to be audio.
        s.body.start(s.file, Id3v2Header::kSize, header->body_size, header->unsynchronised && header->version <= 3);
        find_performer_and_title(*header, s.body, s.found);
    }
    const off_t audio_start = header ? static_cast<off_t>(header->tag_length()) : 0;
    if (!mpeg_audio_follows(s.file, audio_start)) throw Id3Error("plik nie zawiera dźwięku MPEG" + quoted(path));

    // Only a file without an ID3v2 tag is looked at from its end.
    if (!header) return s.id3v1_frames(identity);
    // The performer first: its failure is the one reported.
    std::optional<Id3Tags::FirstValue> performer = s.first_value_of(s.found.performer, *header, "TPE1");
    return Id3Tags(std::move(performer), s.first_value_of(s.found.title, *header, "TIT2"), identity);
}

}  // namespace renamer
