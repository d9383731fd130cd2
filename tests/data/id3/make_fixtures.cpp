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
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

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

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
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
            write_file(dir + "/" + name, audio);
        write_v23_utf16(dir + "/v23_utf16.mp3");
        write_v24_utf8_two_values(dir + "/v24_utf8_two_values.mp3");
        write_id3v1_only(dir + "/id3v1_only.mp3");

        // v2.2: three-character frames with three-byte sizes, Latin-1 text.
        write_file(dir + "/v22_latin1.mp3",
                   id3_bytes::tag(2, id3_bytes::frame(2, "TP1", id3_bytes::text_body(Encoding::latin1, {"Trio: Test/Pr\xF3" "ba"})) +
                                         id3_bytes::frame(2, "TT2", id3_bytes::text_body(Encoding::latin1, {"Razem"}))) +
                       audio);
        // v2.3: UTF-16 with a big-endian byte order mark, and Latin-1.
        write_file(dir + "/v23_utf16_big_endian_bom.mp3",
                   id3_bytes::tag(3, id3_bytes::frame(3, "TPE1", id3_bytes::text_body(Encoding::utf16_bom,
                                                                                     {"\xFE\xFF" + id3_bytes::utf16be(u"Zespół Weiß Testowy")})) +
                                         id3_bytes::frame(3, "TIT2", id3_bytes::text_body(Encoding::latin1, {"Wiecz\xF3r"}))) +
                       audio);
        // v2.4: UTF-16BE without a byte order mark; the title holds a
        // character outside the Basic Multilingual Plane.
        write_file(dir + "/v24_utf16be.mp3",
                   id3_bytes::tag(4, id3_bytes::frame(4, "TPE1", id3_bytes::text_body(Encoding::utf16be, {id3_bytes::utf16be(u"Żółw")})) +
                                         id3_bytes::frame(4, "TIT2", id3_bytes::text_body(Encoding::utf16be, {id3_bytes::utf16be(u"Nuta 𝄞")}))) +
                       audio);
        // v2.3: a performer frame that holds its encoding byte and nothing else.
        write_file(dir + "/empty_performer_frame.mp3",
                   id3_bytes::tag(3, id3_bytes::frame(3, "TPE1", std::string(1, '\0')) +
                                         id3_bytes::frame(3, "TIT2", id3_bytes::text_body(Encoding::latin1, {"Cisza"}))) +
                       audio);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
