#pragma once
// The modes' English names, by which the tests and the benchmark choose
// their data and name their output; the window's table of modes knows the
// modes by their option values and rows alone.
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/rename_modes.hpp"

// One per row of kRenameModes, in its order.
inline constexpr std::array<const char*, kRenameModes.size()> kModeNames{"performer_pattern", "id3_tags", "lower_case",
                                                                         "upper_case"};
static_assert(
    [] {
        for (const char* name : kModeNames)
            if (name == nullptr) return false;
        return true;
    }(),
    "every row of kRenameModes has its English name here");

// The row of `mode`, found by its option value, so that a copy of a row
// (a test parameter) finds it too; throws std::invalid_argument for none.
inline std::size_t row_of(const RenameMode& mode) {
    for (std::size_t row = 0; row < kRenameModes.size(); ++row)
        if (std::strcmp(kRenameModes[row].option_value, mode.option_value) == 0) return row;
    throw std::invalid_argument(std::string("no mode with option ") + mode.option_value);
}

inline const char* english_name(const RenameMode& mode) { return kModeNames[row_of(mode)]; }

// The row of this English name; throws std::invalid_argument for none.
inline const RenameMode& mode_named(std::string_view name) {
    for (std::size_t row = 0; row < kRenameModes.size(); ++row)
        if (name == kModeNames[row]) return kRenameModes[row];
    throw std::invalid_argument("no mode " + std::string(name));
}
