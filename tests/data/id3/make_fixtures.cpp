// Writes the tagged MP3 fixtures of this folder from no_tag.mp3, one second of
// silence from lame. Not part of the build: make_fixtures.sh compiles and runs
// it. Tags that a tag writer makes are written by TagLib; forms that it never
// writes (ID3v2.2, a big-endian byte order mark, a frame without a value) are
// laid out byte by byte.
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "../../support/file_writes.hpp"
#include "id3_tag_bytes.hpp"

using id3_bytes::Encoding;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes.str();
}

// A fixture made anew in place of the one committed.
void remake_file(const std::string& path, const std::string& bytes) {
    std::filesystem::remove(path);
    write_new_file(path, bytes);
}

void add_text_frame(TagLib::ID3v2::Tag& tag, const char* id, TagLib::String::Type encoding,
                    const TagLib::StringList& values) {
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
    frame->setText(values);
    tag.addFrame(frame);
}

TagLib::String utf8(const char* text) { return TagLib::String(text, TagLib::String::UTF8); }

// TagLib writes a v2.3 tag in UTF-16 with a byte order mark.
void write_v23_utf16(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    add_text_frame(*tag, "TPE1", TagLib::String::UTF16, TagLib::StringList(utf8("Zespół Testowy")));
    add_text_frame(*tag, "TIT2", TagLib::String::UTF16, TagLib::StringList(utf8("Zielona łąka")));
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3))
        throw std::runtime_error("cannot tag " + path);
}

// TagLib writes a v2.4 tag in UTF-8, two values in each frame.
void write_v24_utf8_two_values(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    TagLib::StringList performers;
    performers.append(utf8("Grupa Żółta Testowa"));
    performers.append(utf8("Gość Specjalny"));
    TagLib::StringList titles;
    titles.append(utf8("Wieczór"));
    titles.append(utf8("Wersja druga"));
    add_text_frame(*tag, "TPE1", TagLib::String::UTF8, performers);
    add_text_frame(*tag, "TIT2", TagLib::String::UTF8, titles);
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4))
        throw std::runtime_error("cannot tag " + path);
}

void write_id3v1_only(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    TagLib::ID3v1::Tag* tag = file.ID3v1Tag(true);
    tag->setArtist("Kto?");
    tag->setTitle("Gdzie?");
    if (!file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers))
        throw std::runtime_error("cannot tag " + path);
}

std::string latin1(const std::string& text) { return id3_bytes::text_body(Encoding::latin1, {text}); }
std::string utf8_text(const std::vector<std::string>& values) { return id3_bytes::text_body(Encoding::utf8, values); }

// The tag shapes a reader must know beyond the plain ones, each laid out
// byte by byte before the same audio.
void write_tag_shapes(const std::string& dir, const std::string& audio) {
    using namespace id3_bytes;
    const std::string padding(64, '\0');
    auto write = [&](const char* name, const std::string& tag_bytes, const std::string& after_tag = "") {
        remake_file(dir + "/" + name, tag_bytes + after_tag + audio);
    };
    // v2.3 extended header without a CRC, with padding after the frames.
    write("v23_extended_header.mp3", tag_with(3, kExtendedHeader,
                                              v23_extended_header(64, false) + frame(3, "TPE1", latin1("Rozszerzony")) +
                                                  frame(3, "TIT2", latin1("Ol\xE9 \xA9")) + padding));
    // v2.3 extended header with a CRC, the whole tag unsynchronised: the
    // UTF-16 byte order marks (0xFF 0xFE) get their zero bytes.
    write("v23_extended_header_crc_unsynchronised.mp3",
          tag_with(3, kUnsynchronised | kExtendedHeader,
                   unsynchronised(
                       v23_extended_header(64, true) +
                       frame(3, "TPE1", text_body(Encoding::utf16_bom, {"\xFF\xFE" + utf16le(u"Suma kontrolna")})) +
                       frame(3, "TIT2", text_body(Encoding::utf16_bom, {"\xFF\xFE" + utf16le(u"ÿÿ")})) + padding)));
    // A whole v2.3 tag unsynchronised, Latin-1 with 0xFF and other high bytes.
    write("v23_tag_unsynchronised.mp3",
          tag_with(3, kUnsynchronised,
                   unsynchronised(frame(3, "TPE1", latin1("Gr\xFCn \xFF\xE0")) + frame(3, "TIT2", latin1("\xFF")))));
    // v2.4 footer; the title frame at the end is shorter than a frame header.
    write("v24_footer_short_last_frame.mp3",
          tag_with(4, kFooter, frame(4, "TPE1", utf8_text({"Stopka"})) + frame(4, "TIT2", utf8_text({"X"}))));
    // v2.4 extended header (with a CRC); a short last frame again.
    write("v24_extended_header_short_last_frame.mp3",
          tag_with(4, kExtendedHeader,
                   v24_extended_header(true) + frame(4, "TPE1", utf8_text({"Nagłówek"})) +
                       frame(4, "TIT2", utf8_text({"Y"}))));
    // v2.4 frames of their own unsynchronisation with data length indicators.
    {
        const std::string performer = text_body(Encoding::utf16_bom, {"\xFF\xFE" + utf16le(u"Żółty")});
        const std::string title = latin1("\xFF\xFF\xE9t\xE9");
        write("v24_frame_unsynchronised_data_length.mp3",
              tag_with(4, 0,
                       frame(4, "TPE1", syncsafe(static_cast<uint32_t>(performer.size())) + unsynchronised(performer),
                             '\x03') +
                           frame(4, "TIT2", syncsafe(static_cast<uint32_t>(title.size())) + unsynchronised(title),
                                 '\x03')));
    }
    // Compressed frames: v2.3 gives the inflated size as a plain number,
    // v2.4 in a data length indicator.
    {
        const std::string performer = latin1("Spakowany");
        const std::string title = latin1("Skompresowany");
        write("v23_compressed.mp3",
              tag_with(3, 0,
                       frame(3, "TPE1",
                             big_endian(static_cast<uint32_t>(performer.size()), 4) + id3_bytes::zlib_compressed(performer),
                             '\x80') +
                           frame(3, "TIT2",
                                 big_endian(static_cast<uint32_t>(title.size()), 4) + id3_bytes::zlib_compressed(title),
                                 '\x80')));
        const std::string utf8_title = utf8_text({"Ściśnięty"});
        write("v24_compressed.mp3",
              tag_with(4, 0,
                       frame(4, "TPE1",
                             syncsafe(static_cast<uint32_t>(performer.size())) + id3_bytes::zlib_compressed(performer),
                             '\x09') +
                           frame(4, "TIT2",
                                 syncsafe(static_cast<uint32_t>(utf8_title.size())) +
                                     id3_bytes::zlib_compressed(utf8_title),
                                 '\x09')));
    }
    // Other frames first: an image (APIC), a comment, a user text and a
    // private frame; padding after the frames.
    {
        const std::string image = "\0image/png\0\x03\0" + std::string("\x89PNG\r\n\x1A\n", 8) + std::string(3000, '\xFF');
        write("v24_other_frames_first.mp3",
              tag_with(4, 0,
                       frame(4, "APIC", image) + frame(4, "COMM", std::string("\3pol\0Komentarz", 14)) +
                           frame(4, "TXXX", utf8_text({"opis", "wartość"})) +
                           frame(4, "PRIV", "owner\0" + std::string(40, '\x01')) +
                           frame(4, "TPE1", utf8_text({"Po obrazku"})) + frame(4, "TIT2", utf8_text({"Na końcu"})) +
                           padding));
    }
    // Two performer frames: the first counts.
    write("v24_two_performer_frames.mp3",
          tag_with(4, 0,
                   frame(4, "TPE1", utf8_text({"Pierwszy"})) + frame(4, "TIT2", utf8_text({"Dwa razy"})) +
                       frame(4, "TPE1", utf8_text({"Drugi"}))));
    // Junk between the tag and the first MPEG frame.
    write("v23_junk_before_audio.mp3",
          tag_with(3, 0, frame(3, "TPE1", latin1("Za szumem")) + frame(3, "TIT2", latin1("Szum"))),
          std::string(1500, '\x55') + std::string(500, '\0'));
    // UTF-16 in both byte orders, each value closed by its terminator and a
    // second value after it; v2.4 UTF-8 with an empty first value.
    write("v23_utf16_both_byte_orders.mp3",
          tag_with(3, 0,
                   frame(3, "TPE1",
                         text_body(Encoding::utf16_bom,
                                   {"\xFF\xFE" + utf16le(u"Mały"), "\xFF\xFE" + utf16le(u"Drugi")})) +
                       frame(3, "TIT2", text_body(Encoding::utf16_bom, {"\xFE\xFF" + utf16be(u"Duży"), ""}))));
    write("v24_empty_first_value.mp3",
          tag_with(4, 0, frame(4, "TPE1", utf8_text({"", "Drugi"})) + frame(4, "TIT2", utf8_text({"Pusty przed", ""}))));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fixtures DIR (DIR holds no_tag.mp3)\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string audio = read_file(dir + "/no_tag.mp3");
    try {
        for (const char* name : {"v23_utf16.mp3", "v24_utf8_two_values.mp3", "id3v1_only.mp3"})
            remake_file(dir + "/" + name, audio);
        write_v23_utf16(dir + "/v23_utf16.mp3");
        write_v24_utf8_two_values(dir + "/v24_utf8_two_values.mp3");
        write_id3v1_only(dir + "/id3v1_only.mp3");

        // v2.2: three-character frames with three-byte sizes, Latin-1 text.
        remake_file(dir + "/v22_latin1.mp3",
                    id3_bytes::tag(2, id3_bytes::frame(2, "TP1",
                                                       id3_bytes::text_body(Encoding::latin1, {"Trio: Test/Pr\xF3"
                                                                                               "ba"})) +
                                          id3_bytes::frame(2, "TT2", id3_bytes::text_body(Encoding::latin1, {"Razem"}))) +
                        audio);
        // v2.3: UTF-16 with a big-endian byte order mark, and Latin-1.
        remake_file(
            dir + "/v23_utf16_big_endian_bom.mp3",
            id3_bytes::tag(3, id3_bytes::frame(3, "TPE1",
                                               id3_bytes::text_body(Encoding::utf16_bom,
                                                                    {"\xFE\xFF" +
                                                                     id3_bytes::utf16be(u"Zespół Weiß Testowy")})) +
                                  id3_bytes::frame(3, "TIT2", id3_bytes::text_body(Encoding::latin1, {"Wiecz\xF3r"}))) +
                audio);
        // v2.4: UTF-16BE without a byte order mark; the title holds a
        // character outside the Basic Multilingual Plane.
        remake_file(dir + "/v24_utf16be.mp3",
                    id3_bytes::tag(4, id3_bytes::frame(4, "TPE1",
                                                       id3_bytes::text_body(Encoding::utf16be,
                                                                            {id3_bytes::utf16be(u"Żółw")})) +
                                          id3_bytes::frame(4, "TIT2",
                                                           id3_bytes::text_body(Encoding::utf16be,
                                                                                {id3_bytes::utf16be(u"Nuta 𝄞")}))) +
                        audio);
        // v2.3: a performer frame that holds its encoding byte and nothing else.
        write_tag_shapes(dir, audio);
        remake_file(dir + "/empty_performer_frame.mp3",
                    id3_bytes::tag(3, id3_bytes::frame(3, "TPE1", std::string(1, '\0')) +
                                          id3_bytes::frame(3, "TIT2", id3_bytes::text_body(Encoding::latin1, {"Cisza"}))) +
                        audio);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
