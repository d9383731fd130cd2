#pragma once
// The four renaming modes, in the order the window lists them. Each has one
// Polish name, its option value (the operation the window calls bears it
// too), and one English name for tests and the benchmark.
#include <QStringView>
#include <array>
#include <string_view>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"

struct RenameMode {
    const char* option_value;  // held in selected_option while the mode is chosen
    const char* label;         // the radio button's text, UTF-8
    void (FileRenamerApp::*operation)(const QString& katalog);
    const char* english_name;
    const ModeLogTexts* log_texts;  // its lines besides renames
};

inline constexpr std::array<RenameMode, 4> kRenameModes{{
    {"wzorzec_wykonawcy", "Zmień na wzorzec: NAZWA_WYKONAWCY__TYTUL.mp3", &FileRenamerApp::zmien_na_wzorzec_wykonawcy,
     "performer_pattern", &kPerformerPatternLog},
    {"wzorzec_z_tagow", "Zmień na wzorzec z tagów ID3 MP3", &FileRenamerApp::zmien_na_wzorzec_z_tagow, "id3_tags",
     &kId3TagsLog},
    {"male_litery", "Zmień wszystkie nazwy na małe litery", &FileRenamerApp::zmien_na_male_litery, "lower_case",
     &kLowerCaseLog},
    {"wielkie_litery", "Zmień wszystkie nazwy na wielkie litery", &FileRenamerApp::zmien_na_wielkie_litery,
     "upper_case", &kUpperCaseLog},
}};

// The mode whose option value this is; nullptr when there is none.
const RenameMode* mode_with_option(QStringView option_value);
// The mode of this English name; throws std::invalid_argument when there is none.
const RenameMode& mode_named(std::string_view english_name);
