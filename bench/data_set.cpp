/*
 * Builds the benchmark's entries by formula, each together with the new name and log line expected
 * of a run. Nothing is random, so the same count gives the same set on every call. A builder loops
 * over the index, makes a name from it and hands it to renamed() or kept(), which fill in the
 * outcome; data_for() picks the builder by the mode's English name. An empty new name means no
 * rename, and both counts of DataSet rest on that alone.
 */
#include "data_set.hpp"
#include "tests/support/gui/mode_names.hpp"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

struct Performer {
    const char* tag;
    const char* in_name;  // the performer part of the new name
};

constexpr Performer kPerformers[] = {
    {"Zespół Testowy", "ZESPÓŁ_TESTOWY"},
    {"Grupa Żółta", "GRUPA_ŻÓŁTA"},
    {"Łukasz i Przyjaciele", "ŁUKASZ_I_PRZYJACIELE"},
    {"Orkiestra Dęta", "ORKIESTRA_DĘTA"},
    {"Chór Świętej Cecylii", "CHÓR_ŚWIĘTEJ_CECYLII"},
};

// Performers repeat every five entries, so entry 8 gets the fourth one (8 % 5 = 3), and an index
// of any size stays in range.
const Performer& performer_of(std::size_t i) { return kPerformers[i % std::size(kPerformers)]; }

// The format must hold exactly one conversion, for a size_t. The 20 digits of the largest 64-bit
// value fit the buffer with their terminator.
std::string numbered(const char* format, std::size_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, i);
    return buffer;
}

std::string renamed_line(const std::string& from, const std::string& to) {
    return std::string(renamer::kRenamedLine) + from + std::string(renamer::kRenamedArrow) + to;
}

PlannedEntry renamed(std::string name, std::string new_name) {
    PlannedEntry entry;
    // The line is built before the moves below, which leave both strings unspecified.
    entry.line = renamed_line(name, new_name);
    entry.name = std::move(name);
    entry.new_name = std::move(new_name);
    return entry;
}

PlannedEntry kept(std::string name, std::string line) {
    PlannedEntry entry;
    entry.name = std::move(name);
    entry.line = std::move(line);
    return entry;
}

struct CaseForms {
    std::string mixed, lower, upper;
};

// The three forms are written out rather than converted, so no case conversion has a say in the
// expected names.
CaseForms case_forms(std::size_t i) {
    const std::string n = numbered("%zu", i);
    return {"Zażółć Gęślą Jaźń " + n + " Łódka Ćma.txt", "zażółć gęślą jaźń " + n + " łódka ćma.txt",
            "ZAŻÓŁĆ GĘŚLĄ JAŹŃ " + n + " ŁÓDKA ĆMA.TXT"};
}

CaseForms ascii_case_forms(std::size_t i) {
    const std::string n = numbered("%zu", i);
    return {"Zazolc Gesla Jazn " + n + " Lodka Cma.txt", "zazolc gesla jazn " + n + " lodka cma.txt",
            "ZAZOLC GESLA JAZN " + n + " LODKA CMA.TXT"};
}

}  // namespace

std::size_t DataSet::renames() const {
    std::size_t count = 0;
    // Each comparison adds 0 or 1, so an entry with a companion image adds 2: ten tagged MP3 files
    // give 15 here and 10 in counted().
    for (const auto& entry : entries) count += !entry.new_name.empty() + !entry.image_new_name.empty();
    return count;
}

std::size_t DataSet::counted() const {
    std::size_t count = 0;
    for (const auto& entry : entries) count += !entry.new_name.empty();
    return count;
}

DataSet performer_names(std::size_t n) {
    DataSet set{&mode_named("performer_pattern"), {}};
    set.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string number = numbered("%06zu", i);
        const std::string index = numbered("%zu", i);
        // Of every 20 indices, 7 is passed over without a log line and 17 is skipped with one.
        // With n = 20 that leaves 18 renames; with n below 8 neither exception occurs.
        if (i % 20 == 7) {
            set.entries.push_back(kept(number + " okładka " + index + ".jpg", ""));
        } else if (i % 20 == 17) {
            std::string name = number + " Piosenka bez wykonawcy " + index + ".mp3";
            std::string line = std::string(renamer::kPerformerPatternLog.skip_prefix) + name;
            set.entries.push_back(kept(std::move(name), std::move(line)));
        } else {
            const Performer& performer = performer_of(i);
            // Entry 5 goes from "000005 [Zespół Testowy] Piosenka 5.mp3" to
            // "ZESPÓŁ_TESTOWY__Piosenka_5.mp3". The leading number is dropped, so the trailing
            // index alone keeps one performer's new names apart.
            set.entries.push_back(renamed(number + " [" + performer.tag + "] Piosenka " + index + ".mp3",
                                          std::string(performer.in_name) + "__Piosenka_" + index + ".mp3"));
        }
    }
    return set;
}

// The lower- and upper-case data differ only in the target form and its skip line.
static DataSet case_names(std::size_t n, const RenameMode& mode, std::string CaseForms::*target,
                          CaseForms (*forms_of)(std::size_t) = case_forms) {
    const renamer::ModeLogTexts& texts = *mode.log_texts;
    DataSet set{&mode, {}};
    set.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        CaseForms forms = forms_of(i);
        std::string& in_target_case = forms.*target;
        if (i % 10 == 3) {
            std::string line = std::string(texts.skip_prefix) + in_target_case + std::string(texts.skip_suffix);
            set.entries.push_back(kept(std::move(in_target_case), std::move(line)));
        } else {
            // The mixed form and the target are different members, so both can be moved in one
            // call; a target of &CaseForms::mixed would break this.
            set.entries.push_back(renamed(std::move(forms.mixed), std::move(in_target_case)));
        }
    }
    return set;
}

DataSet lower_case_names(std::size_t n) { return case_names(n, mode_named("lower_case"), &CaseForms::lower); }

DataSet upper_case_names(std::size_t n) { return case_names(n, mode_named("upper_case"), &CaseForms::upper); }

DataSet ascii_lower_case_names(std::size_t n) {
    return case_names(n, mode_named("lower_case"), &CaseForms::lower, ascii_case_forms);
}

DataSet ascii_upper_case_names(std::size_t n) {
    return case_names(n, mode_named("upper_case"), &CaseForms::upper, ascii_case_forms);
}

DataSet tagged_mp3_files(std::size_t n) {
    DataSet set{&mode_named("id3_tags"), {}};
    set.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string number = numbered("%06zu", i);
        const std::string index = numbered("%zu", i);
        const Performer& performer = performer_of(i);
        // The title rule keeps ASCII letters, digits and "_": "łąka" loses "łą".
        const std::string base = std::string(performer.in_name) + "__Zielona_ka_" + index;
        // The new name comes from the tag values, not from the old name: "000002 utwór 2.mp3"
        // becomes "ŁUKASZ_I_PRZYJACIELE__Zielona_ka_2.mp3".
        PlannedEntry entry = renamed(number + " utwór " + index + ".mp3", base + ".mp3");
        entry.kind = Kind::mp3_file;
        entry.performer = performer.tag;
        entry.title = "Zielona łąka " + index;
        if (i % 2 == 0) {
            // The image shares the MP3 file's name up to the extension, before and after the
            // rename. Even indices get one, so 5 entries have 3 images.
            entry.image_name = number + " utwór " + index + ".png";
            entry.image_new_name = base + ".png";
            entry.image_line = renamed_line(entry.image_name, entry.image_new_name);
        }
        set.entries.push_back(std::move(entry));
    }
    return set;
}

// Both case modes get the Polish names here; the ASCII sets are reached through their own
// functions.
DataSet data_for(const RenameMode& mode, std::size_t n) {
    const std::string_view name = english_name(mode);
    if (name == "performer_pattern") return performer_names(n);
    if (name == "id3_tags") return tagged_mp3_files(n);
    if (name == "lower_case") return lower_case_names(n);
    if (name == "upper_case") return upper_case_names(n);
    throw std::invalid_argument("no benchmark data for the mode " + std::string(name));
}

}  // namespace bench
