/*
 * Scans kRenameModes in order; the pointer returned leads into that table itself.
 */
#include "app/rename_modes.hpp"

#include <QLatin1String>

const RenameMode* mode_with_option(QStringView option_value) {
    for (const RenameMode& mode : kRenameModes)
        if (option_value == QLatin1String(mode.option_value)) return &mode;
    return nullptr;
}
