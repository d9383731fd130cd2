/*
 * Holds the fixed Polish wording the commands print, apart from the code that decides when to
 * print it. Most are beginnings of a line: the caller appends a name, a count or an exception's
 * text straight after, so the trailing spaces and colons here are part of the output.
 */
#pragma once
// The terminal command's own Polish texts (usage and errors), each written
// once; the log's are in core/log.
#include <string_view>

namespace cli {

// Ends with its own newline, so it is printed as it stands. The mode rows must agree with the
// numbers and words in kModeNames, and the exit codes with what the commands return.
inline constexpr std::string_view kUsage =
    "Użycie:\n"
    "  kolvendar plan <tryb> <katalog>   pokazuje, co zrobiłby przebieg, niczego nie zmieniając\n"
    "  kolvendar run <tryb> <katalog>    zmienia nazwy wpisów katalogu, dziennik na standardowym wyjściu\n"
    "  kolvendar undo [--all] [--plan] <dziennik>\n"
    "                                    cofa zmiany ostatniego przebiegu z dziennika (--all: wszystkich,\n"
    "                                    od najnowszego; --plan: tylko pokazuje, co by cofnął)\n"
    "  kolvendar --help | --version\n"
    "\n"
    "Tryby, w kolejności okna:\n"
    "  1, wykonawca   nazwy MP3 z wykonawcą w nawiasach: NAZWA_WYKONAWCY__Tytul.mp3\n"
    "  2, tagi        nazwy MP3 z tagów ID3, z obrazem PNG o tej samej nazwie\n"
    "  3, male        wszystkie nazwy małymi literami\n"
    "  4, wielkie     wszystkie nazwy wielkimi literami\n"
    "\n"
    "Kod wyjścia: 0 przebieg zakończony, 1 błąd, 2 błędne wywołanie.\n";

inline constexpr std::string_view kUsageHint = "Pomoc: kolvendar --help";
inline constexpr std::string_view kUnknownCommand = "Nieznane polecenie: ";
inline constexpr std::string_view kUnknownMode = "Nieznany tryb: ";
inline constexpr std::string_view kUnknownOption = "Nieznana opcja: ";
// Followed by the command's name, as in "Złe argumenty polecenia undo".
inline constexpr std::string_view kWrongArguments = "Złe argumenty polecenia ";
inline constexpr std::string_view kMissingCommand = "Brak polecenia (plan, run albo undo).";
inline constexpr std::string_view kLogUnreadable = "Nie można odczytać dziennika: ";
// The log's path follows, then the reason in brackets.
inline constexpr std::string_view kNotALog = "To nie jest dziennik zmiany nazw, niczego nie zmieniono: ";
inline constexpr std::string_view kUndoFailed = "Wystąpił błąd podczas cofania zmian nazw: ";
// Joined with the next text around two counts: "Cofnięto zmian: 5, nie cofnięto: 1."
inline constexpr std::string_view kUndoCompleted = "Zakończono cofanie. Cofnięto zmian: ";
inline constexpr std::string_view kUndoNotTakenBack = ", nie cofnięto: ";
// The window's own texts, for the same ends of a run.
inline constexpr std::string_view kRunFailed = "Wystąpił błąd podczas zmiany nazw: ";
// The count goes between this and the suffix, giving "Zmieniono 12 plików."
inline constexpr std::string_view kRunCompleted = "Zakończono zmianę nazw. Zmieniono ";
inline constexpr std::string_view kRunCompletedSuffix = " plików.";

}  // namespace cli
