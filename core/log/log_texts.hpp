#pragma once
// The log's Polish texts, each written once: the modes and the run frame
// write their lines with them, and the tests and the benchmark read logs by
// them.
#include <string_view>

namespace renamer {

// A rename: "Zmieniono: <stara> -> <nowa>".
inline constexpr std::string_view kRenamedLine = "Zmieniono: ";
inline constexpr std::string_view kRenamedArrow = " -> ";
// A rename that stands although its own line could not be written.
inline constexpr std::string_view kRenamedWithoutItsLine =
    "Zmieniono nazwę, ale nie udało się zapisać wiersza dziennika: ";

// One mode's other lines.
struct ModeLogTexts {
    std::string_view opening_line;  // the directory follows
    std::string_view skip_prefix;   // the name follows,
    std::string_view skip_suffix;   // and then this
    // The name, ": " and the failure follow; empty where the first failure
    // ends the run with the error box instead.
    std::string_view failure_prefix;
};

inline constexpr ModeLogTexts kPerformerPatternLog{"Rozpoczynam zmianę nazw w katalogu: ",
                                                   "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: ", "",
                                                   "Błąd podczas zmiany nazwy pliku "};
inline constexpr ModeLogTexts kId3TagsLog{"Rozpoczynam zmianę nazw na podstawie tagów ID3 w katalogu: ", "Pominięto plik ",
                                          ": brak tagów wykonawcy lub tytułu.", "Błąd podczas przetwarzania pliku "};
inline constexpr ModeLogTexts kLowerCaseLog{"Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: ",
                                            "Pominięto plik ", ": nazwa już jest w małych literach.", ""};
inline constexpr ModeLogTexts kUpperCaseLog{"Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: ",
                                            "Pominięto plik ", ": nazwa już jest w wielkich literach.", ""};

// Taking a run back (`kolvendar undo`): its opening line, with the directory,
// and its renames written as kRenamedLine's, so that an undo can be undone.
inline constexpr std::string_view kUndoOpeningLine = "Rozpoczynam cofanie zmian nazw w katalogu: ";
// A rename not taken back: the logged names as the run's line gave them, then
// kNotTakenBackBecause and why.
inline constexpr std::string_view kNotTakenBackLine = "Nie cofnięto zmiany: ";
inline constexpr std::string_view kNotTakenBackBecause = ": ";
inline constexpr std::string_view kNoLongerUnderNewName =
    "wpisu nie ma już pod nową nazwą (zmieniono ją ponownie albo usunięto wpis)";
inline constexpr std::string_view kOldNameTaken = "dawną nazwę ma teraz inny wpis";
inline constexpr std::string_view kAmbiguousLine =
    "wiersz jest niejednoznaczny: nazwy zawierają \" -> \", a katalog nie rozstrzyga, gdzie kończy się stara nazwa";

}  // namespace renamer
