/*
 * Finds a mode by scanning kRenameModes and hands out the table's own element, never a copy, so
 * callers may tell modes apart by address.
 */
#include "app/rename_modes.hpp"

#include <QLatin1String>
#include <stdexcept>
#include <string>

const RenameMode* mode_with_option(QStringView option_value) {
    for (const RenameMode& mode : kRenameModes)
        if (option_value == QLatin1String(mode.option_value)) return &mode;
    return nullptr;
}

const RenameMode& mode_named(std::string_view english_name) {
    for (const RenameMode& mode : kRenameModes)
        if (english_name == mode.english_name) return mode;
    throw std::invalid_argument("no mode " + std::string(english_name));
}
