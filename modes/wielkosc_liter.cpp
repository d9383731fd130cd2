// Every entry of the directory to lower or to upper case. The two modes are
// twins that differ only in their texts and mapping; the first failure ends
// the whole run with the error box.
#include <exception>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/logged_rename.hpp"
#include "core/names/case_mapping.hpp"
#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"

struct FileRenamerApp::CaseModeTexts {
    const renamer::ModeLogTexts& log;
    QString in_progress;
    renamer::LetterCase mapping;
};

void FileRenamerApp::zmien_na_male_litery(const QString& katalog) {
    run_case_conversion(katalog, {renamer::kLowerCaseLog, QStringLiteral("Status: Trwa zmiana na małe litery..."),
                                  renamer::LetterCase::lower});
}

void FileRenamerApp::zmien_na_wielkie_litery(const QString& katalog) {
    run_case_conversion(katalog, {renamer::kUpperCaseLog, QStringLiteral("Status: Trwa zmiana na wielkie litery..."),
                                  renamer::LetterCase::upper});
}

void FileRenamerApp::run_case_conversion(const QString& katalog, const CaseModeTexts& texts) {
    begin_run(katalog, texts.log.opening_line, texts.in_progress);
    long long zmieniono_plikow = 0;
    const renamer::TemporaryNameLine kroki(log_);
    const renamer::Directory otwarty_katalog(directory_bytes(katalog), open_volume_, &kroki);
    const auto log = [this](std::initializer_list<std::string_view> parts) { log_line(parts); };
    try {
        // The mapper's own buffer holds each new name until the next entry.
        renamer::NameCaseMapper mapper(texts.mapping);
        for (const std::string& nazwa_pliku : take_snapshot(otwarty_katalog)) {
            keep_window_alive();
            const std::string& nowa_nazwa = mapper.map(nazwa_pliku);
            if (nowa_nazwa == nazwa_pliku) {
                renamer::write_after_unchecked_renames(
                    otwarty_katalog, nazwa_pliku, [this, &texts](const std::string& nazwa) {
                        log_line({texts.log.skip_prefix, nazwa, texts.log.skip_suffix});
                    });
                continue;
            }
            // A plain rename read back later with others writes its line then.
            if (renamer::rename_entry_line_may_wait(otwarty_katalog, nazwa_pliku, nowa_nazwa)) {
                ++zmieniono_plikow;
                continue;
            }
            if (const auto failure = renamer::log_rename_or_put_back(otwarty_katalog, nazwa_pliku, nowa_nazwa, log)) {
                fail_run(*failure);
                return;
            }
            ++zmieniono_plikow;
        }
        renamer::check_unchecked_renames(otwarty_katalog);
        complete_run(zmieniono_plikow);
    } catch (const std::exception& e) {
        fail_run(e.what());
    }
}
