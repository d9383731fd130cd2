/*
 * Finds a mode by its number or its word in one fixed table, which ties both to the log texts and
 * the core function that does the renaming.
 */
#include "cli/mode_choice.hpp"

#include <array>

namespace cli {

namespace {

struct ModeName {
    std::string_view number, word;
    ModeRun mode;
};

const std::array<ModeName, 4> kModeNames{{
    {"1", "wykonawca", {renamer::kPerformerPatternLog, renamer::rename_by_performer_pattern}},
    {"2", "tagi", {renamer::kId3TagsLog, renamer::rename_from_id3_tags}},
    {"3", "male", {renamer::kLowerCaseLog, renamer::rename_to_lower_case}},
    {"4", "wielkie", {renamer::kUpperCaseLog, renamer::rename_to_upper_case}},
}};

}  // namespace

// The match is exact, so "Tagi" or "02" finds nothing.
const ModeRun* mode_named_by(std::string_view tryb) {
    for (const ModeName& name : kModeNames)
        if (tryb == name.number || tryb == name.word) return &name.mode;
    return nullptr;
}

}  // namespace cli
