#pragma once
// The four renaming modes, in the order the window lists them. Each has one
// Polish name and its option value (the operation the window calls bears it
// too).
#include <QStringView>
#include <array>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"

struct RenameMode {
    const char* option_value;  // held in selected_option while the mode is chosen
    const char* label;         // the radio button's text, UTF-8
    void (FileRenamerApp::*operation)(const QString& katalog);
    const renamer::ModeLogTexts* log_texts;  // its lines besides renames
};

inline constexpr std::array<RenameMode, 4> kRenameModes{{
    {"wzorzec_wykonawcy", "Zmień na wzorzec: NAZWA_WYKONAWCY__TYTUL.mp3", &FileRenamerApp::zmien_na_wzorzec_wykonawcy,
     &renamer::kPerformerPatternLog},
    {"wzorzec_z_tagow", "Zmień na wzorzec z tagów ID3 MP3", &FileRenamerApp::zmien_na_wzorzec_z_tagow,
     &renamer::kId3TagsLog},
    {"male_litery", "Zmień wszystkie nazwy na małe litery", &FileRenamerApp::zmien_na_male_litery, &renamer::kLowerCaseLog},
    {"wielkie_litery", "Zmień wszystkie nazwy na wielkie litery", &FileRenamerApp::zmien_na_wielkie_litery,
     &renamer::kUpperCaseLog},
}};

// The mode whose option value this is; nullptr when there is none.
const RenameMode* mode_with_option(QStringView option_value);
