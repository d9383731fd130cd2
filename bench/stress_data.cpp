/*
 * Plans the files, folders, links and FIFOs of a stress run and puts them on disk. stress_entries
 * picks a generator by the mode's name; each generator walks an index i, and i modulo a fixed
 * cycle decides an entry's name, kind and allowed outcomes. Nothing is random, so one mode and
 * count give the same plan each time. The plan then goes to create_stress_entries, which writes it
 * to a directory, while the caller can keep it to compare with the results.
 */
#include "stress_data.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "mp3_bytes.hpp"
#include "scratch_dir.hpp"
#include "tests/support/file_writes.hpp"
#include "tests/support/gui/mode_names.hpp"

namespace bench {

namespace {

// The format must hold exactly one conversion for a std::size_t. With "%06zu", 7 gives "000007",
// and values from 1,000,000 on simply grow wider. A 64-bit value has at most 20 digits, so the
// buffer is long enough.
std::string numbered(const char* format, std::size_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, i);
    return buffer;
}

// Fields not passed in keep their defaults: empty content and tags, and pair -1, meaning no
// partner. Callers set those afterwards.
StressEntry entry(std::string name, StressKind kind, unsigned outcomes) {
    StressEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.outcomes = outcomes;
    return e;
}

// Generators index this with a literal % 4, so a change in the number of names must be made there
// too.
const char* const kPerformers[] = {"Zespół Testowy", "Grupa Żółta", "Łukasz i Przyjaciele", "Orkiestra Dęta"};

// Control characters for names: line feed, carriage return, escape sequences
// of a terminal, DEL, and a C1 control with the line and paragraph separators.
const std::string kControls = "\n\x1B]0;tytu\xC5\x82\x07\x7F";
// These are the UTF-8 forms of U+0085, U+2028 and U+2029, so unlike the names with stray bytes, a
// name holding them is still valid UTF-8.
const std::string kSeparators = "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9";

// Mode 1: names with and without a bracketed performer, of every kind, with
// bytes that are not UTF-8, and pairs whose new names collide.
std::vector<StressEntry> performer_entries(std::size_t n) {
    std::vector<StressEntry> entries;
    // The size is tested only between indexes and index 98 of each hundred adds two entries, so
    // the result can exceed n by one.
    for (std::size_t i = 0; entries.size() < n; ++i) {
        const std::string number = numbered("%06zu", i);
        const std::string index = numbered("%zu", i);
        const std::string performer = kPerformers[i % 4];
        const std::size_t group = i / 100;
        switch (i % 100) {
        case 80:
        case 81:
        case 82:
            entries.push_back(entry(number + " okładka " + index + ".jpg", StressKind::file, passed_over));
            break;
        // The same bracketed pattern as the renamed names, but with an upper-case extension: the
        // plan expects the mode to select ".mp3" by exact case.
        case 83:
        case 84:
            entries.push_back(
                entry(number + " [" + performer + "] Wielkie " + index + ".MP3", StressKind::file, passed_over));
            break;
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
            entries.push_back(entry(number + " Piosenka bez wykonawcy " + index + ".mp3", StressKind::file, skipped));
            break;
        // Folders, and the dangling links below, are expected to be renamed like files, since this
        // mode needs only the name and not the content.
        case 90:
        case 91:
        case 92:
        case 93:
            entries.push_back(entry(number + " [" + performer + "] Album " + index + ".mp3", StressKind::folder, renamed));
            break;
        case 94:
        case 95:
            entries.push_back(
                entry(number + " [" + performer + "] Odnośnik " + index + ".mp3", StressKind::dangling_link, renamed));
            break;
        case 96:
        case 97: {
            // Both become "KOLIZJA__Utwór_<group>.mp3": one is renamed, the other fails.
            StressEntry e = entry(number + " [Kolizja] Utwór " + numbered("%zu", group) + ".mp3", StressKind::file,
                                  renamed | failed);
            // Indexes 196 and 197 both fall in group 1 and so share pair 1. Their old names still
            // differ, through the six-digit prefix.
            e.pair = static_cast<int>(group);
            entries.push_back(std::move(e));
            break;
        }
        case 98:
            // The new name is already held by an entry, which the rule skips.
            entries.push_back(entry(number + " [Zajęte] Cel " + index + ".mp3", StressKind::file, failed));
            entries.push_back(entry("ZAJĘTE__Cel_" + index + ".mp3", StressKind::file, skipped));
            break;
        // 0xF3 0xB3 is a cut-off sequence, 0xB6 a lone continuation byte, and 0xFF cannot occur in
        // UTF-8 at all. The name must still be renamed.
        case 99:
            entries.push_back(
                entry(number + " [Zesp\xF3\xB3] Pie\xB6\xF1 \xFF " + index + ".mp3", StressKind::file, renamed));
            break;
        case 79:
            // Control characters, which the log writes as escapes, and a backslash.
            entries.push_back(
                entry(number + kControls + " [" + performer + "\t\x1B[2J] Piosenka\r" + index + kSeparators + "\\.mp3",
                      StressKind::file, renamed));
            break;
        default:
            entries.push_back(
                entry(number + " [" + performer + "] Piosenka " + index + ".mp3", StressKind::file, renamed));
            break;
        }
        // Gives files distinct bytes. For index 98 only the second entry gets them and the first
        // stays empty; for folders and links the content is ignored on creation.
        entries.back().content = index;
    }
    return entries;
}

// Content stays empty here, because create_stress_entries builds the bytes from performer and
// title.
StressEntry mp3(std::string name, std::string performer, std::string title, unsigned outcomes) {
    StressEntry e = entry(std::move(name), StressKind::mp3, outcomes);
    e.performer = std::move(performer);
    e.title = std::move(title);
    return e;
}

// Mode 2: real MP3 files with tags, half with a companion image; files
// without a title or without any tag; files that are no audio; folders, links
// and FIFOs named ".mp3"; pairs whose tags give one name.
std::vector<StressEntry> tag_entries(std::size_t n) {
    std::vector<StressEntry> entries;
    for (std::size_t i = 0; entries.size() < n; ++i) {
        const std::string number = numbered("%06zu", i);
        const std::string index = numbered("%zu", i);
        const std::string performer = kPerformers[i % 4];
        const std::size_t kind = i % 20;
        if (kind == 2 || kind == 3) {
            // Control characters in the old names and in the performer's tag.
            const std::string name = number + kControls + " utwór\t" + index + kSeparators + "\\";
            entries.push_back(
                mp3(name + ".mp3", performer + kControls + kSeparators + "\r\t\\", "Zielona łąka " + index, renamed));
            // The image shares the stem of its MP3. Only even indexes get one, so of kinds 2 and 3
            // it is kind 2.
            if (i % 2 == 0) entries.push_back(entry(name + ".png", StressKind::file, passed_over));
        } else if (kind < 14) {
            entries.push_back(mp3(number + " utwór " + index + ".mp3", performer, "Zielona łąka " + index, renamed));
            if (i % 2 == 0)
                entries.push_back(entry(number + " utwór " + index + ".png", StressKind::file, passed_over));
        } else if (kind == 14) {
            StressEntry e = mp3(number + " bez tytułu " + index + ".mp3", performer, "", skipped);
            // Without this flag the file would be written through mp3_file with an empty title
            // instead of a tag that has no title frame.
            e.performer_only = true;
            entries.push_back(std::move(e));
        } else if (kind == 15) {
            // No tag at all: the reader may count it as missing frames or refuse it.
            entries.push_back(mp3(number + " bez tagu " + index + ".mp3", "", "", skipped | failed));
        } else if (kind == 16 && i % 400 == 36) {
            // A compressed title that would inflate to 50 MB: refused, at no cost in memory.
            StressEntry e = entry(number + " bomba " + index + ".mp3", StressKind::file, failed);
            e.content = bench::mp3_with_inflating_title();
            entries.push_back(std::move(e));
        } else if (kind == 16) {
            StressEntry e = entry(number + " tekst " + index + ".mp3", StressKind::file, failed);
            e.content = "To nie jest plik dźwiękowy, tylko tekst " + index + ".\n";
            entries.push_back(std::move(e));
        } else if (kind == 17) {
            // Index 17 and 1017 also satisfy i % 40 == 17, so the FIFO test must come first. Index
            // 57 then gives a folder and 37 a dangling link.
            const StressKind special = i % 1000 == 17 ? StressKind::fifo
                                       : i % 40 == 17 ? StressKind::folder
                                                      : StressKind::dangling_link;
            entries.push_back(entry(number + " nie plik " + index + ".mp3", special, failed));
        } else if (kind == 18) {
            entries.push_back(entry(number + " notatka " + index + ".txt", StressKind::file, passed_over));
            entries.push_back(entry(number + " WIELKIE " + index + ".MP3", StressKind::file, passed_over));
        } else {
            // The same tag as the entry 19 places back, which has an image.
            const std::size_t twin = i - 19;
            StressEntry e = mp3(number + " bliźniak " + index + ".mp3", kPerformers[twin % 4],
                                "Zielona łąka " + numbered("%zu", twin), renamed | failed);
            e.pair = static_cast<int>(i);
            entries.push_back(std::move(e));
            // Searches from the back because the twin opened this cycle of 20 indexes, which makes
            // 28 entries: it is found at the 28th step, however long the list has grown.
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (it->name == numbered("%06zu", twin) + " utwór " + numbered("%zu", twin) + ".mp3") {
                    // The twin was planned as renamed only. Now either file may take the shared
                    // name first, so both outcomes are allowed and the common pair number ties the
                    // two together.
                    it->outcomes = renamed | failed;
                    it->pair = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    return entries;
}

// Modes 3 and 4: Polish mixed-case names of every kind, names already in the
// target case, names with bytes that are not UTF-8, and special mappings.
std::vector<StressEntry> case_entries(bool lower, std::size_t n) {
    std::vector<StressEntry> entries;
    // Each index adds one entry, so the result has exactly n. Apart from cases 14 and 19, one set
    // of names serves both directions, as those names mix upper and lower case.
    for (std::size_t i = 0; entries.size() < n; ++i) {
        const std::string index = numbered("%zu", i);
        switch (i % 20) {
        case 14:
            // Already in the target case, so there is nothing to change and a skip is the one
            // outcome allowed.
            entries.push_back(entry(lower ? "gotowe już " + index + " źdźbło.txt" : "GOTOWE JUŻ " + index + " ŹDŹBŁO.TXT",
                                    StressKind::file, skipped));
            break;
        case 15:
            entries.push_back(entry("Katalog Żółty " + index, StressKind::folder, renamed));
            break;
        case 16:
            entries.push_back(entry("Odnośnik Ćmy " + index, StressKind::dangling_link, renamed));
            break;
        case 17:
            entries.push_back(entry("Dane\xFF\xFE " + index + " Łódź.txt", StressKind::file, renamed));
            break;
        case 18:
            // Alternates within case 18: index 18 gets the control characters, 38 the plain name,
            // 58 the control characters again.
            if (i % 40 == 18) {
                entries.push_back(entry("Plik" + kControls + " \\ " + index + kSeparators + "\t\r ABC.txt",
                                        StressKind::file, renamed));
            } else {
                entries.push_back(entry("Plik " + index + " ABC.txt", StressKind::file, renamed));
            }
            break;
        case 19:
            // Letters without a simple one-to-one mapping: a capital sigma at the end of a word
            // has its own small form, and the full upper-case mapping of ß is two letters, which
            // lengthens the name.
            entries.push_back(entry((lower ? "ΣΟΦΟΣ " : "Straße ") + index + ".txt", StressKind::file, renamed));
            break;
        default:
            entries.push_back(entry("Zażółć Gęślą Jaźń " + index + " Łódka.txt", StressKind::file, renamed));
            break;
        }
        entries.back().content = index;
    }
    return entries;
}

}  // namespace

// Throws std::invalid_argument for a mode without a generator, so a new mode needs a branch here.
std::vector<StressEntry> stress_entries(const RenameMode& mode, std::size_t n) {
    const std::string_view name = english_name(mode);
    if (name == "performer_pattern") return performer_entries(n);
    if (name == "id3_tags") return tag_entries(n);
    if (name == "lower_case" || name == "upper_case") return case_entries(name == "lower_case", n);
    throw std::invalid_argument("no stress data for the mode " + std::string(name));
}

// The directory must exist. Planned names hold no slash or NUL, so each lands directly in it under
// its full name.
void create_stress_entries(const std::string& dir, const std::vector<StressEntry>& entries) {
    for (const StressEntry& e : entries) {
        const std::string path = dir + "/" + e.name;
        switch (e.kind) {
        case StressKind::file:
            write_new_file(path, e.content);
            break;
        case StressKind::mp3:
            // The flag is tested first, then the empty performer, which gives bare frames with no
            // tag; what remains has both performer and title.
            if (e.performer_only)
                write_new_file(path, id3v23_tag({{"TPE1", e.performer}}) + mpeg_frames());
            else if (e.performer.empty())
                write_new_file(path, mpeg_frames());
            else
                write_new_file(path, mp3_file(e.performer, e.title));
            break;
        case StressKind::folder:
            require(mkdir(path.c_str(), 0755) == 0, "cannot create folder " + path);
            break;
        case StressKind::dangling_link:
            // The relative target is looked up in the same directory, where no planned entry has a
            // name starting with "brak celu", so the link stays dangling.
            require(symlink(("brak celu " + e.name).c_str(), path.c_str()) == 0, "cannot create link " + path);
            break;
        case StressKind::fifo:
            // A blocking open of a FIFO for reading waits for a writer, so code that opened this
            // entry like a regular file would hang.
            require(mkfifo(path.c_str(), 0644) == 0, "cannot create FIFO " + path);
            break;
        }
    }
}

}  // namespace bench
