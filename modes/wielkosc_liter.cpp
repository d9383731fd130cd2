// Modes 3 and 4, every entry to lower or to upper case: the window's texts
// around the run in core/run. The first failure ends the whole run with the
// error box.
#include <exception>
#include <string>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"

struct FileRenamerApp::CaseModeTexts {
    const renamer::ModeLogTexts& log;
    QString in_progress;
    long long (*run)(const renamer::RunContext&);
};

void FileRenamerApp::zmien_na_male_litery(const QString& katalog) {
    run_case_conversion(katalog, {renamer::kLowerCaseLog, QStringLiteral("Status: Trwa zmiana na małe litery..."),
                                  renamer::rename_to_lower_case});
}

void FileRenamerApp::zmien_na_wielkie_litery(const QString& katalog) {
    run_case_conversion(katalog, {renamer::kUpperCaseLog, QStringLiteral("Status: Trwa zmiana na wielkie litery..."),
                                  renamer::rename_to_upper_case});
}

void FileRenamerApp::run_case_conversion(const QString& katalog, const CaseModeTexts& texts) {
    begin_run(katalog, texts.log.opening_line, texts.in_progress);
    const std::string path = directory_bytes(katalog);
    long long zmieniono_plikow = 0;
    try {
        zmieniono_plikow = texts.run(run_context(path));
    } catch (const std::exception& e) {
        fail_run(e.what());
        return;
    }
    complete_run(zmieniono_plikow);
}
