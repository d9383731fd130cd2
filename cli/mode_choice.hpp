#pragma once
// The modes as the command names them: 1–4 in the window's order, or a word.
#include <string_view>

#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"

namespace cli {

struct ModeRun {
    const renamer::ModeLogTexts& log;
    long long (*run)(const renamer::RunContext&);
};

// The mode `tryb` names; nullptr where it names none.
const ModeRun* mode_named_by(std::string_view tryb);

}  // namespace cli
