// "087 [Zespół Testowy] Pierwsza piosenka.mp3" -> "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3".
// Works on names alone; a failure is handled per rename and the run goes on.
#include <exception>

#include "app/file_renamer_app.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/logged_rename.hpp"
#include "core/names/performer_pattern.hpp"
#include "core/names/entry_name.hpp"
#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"

void FileRenamerApp::zmien_na_wzorzec_wykonawcy(const QString& katalog) {
    begin_run(katalog, renamer::kPerformerPatternLog.opening_line, QStringLiteral("Status: Trwa zmiana nazw..."));
    long long zmieniono_plikow = 0;
    const renamer::TemporaryNameLine kroki(log_);
    const renamer::Directory otwarty_katalog(directory_bytes(katalog), open_volume_, &kroki);
    const std::vector<std::string> snapshot = take_snapshot(otwarty_katalog);

    const auto log = [this](std::initializer_list<std::string_view> parts) { log_line(parts); };
    renamer::PerformerPattern wzorzec;
    std::string nowa_nazwa;  // its storage kept from file to file
    for (const std::string& nazwa_pliku : snapshot) {
        keep_window_alive();
        if (!renamer::has_mp3_suffix(nazwa_pliku)) continue;
        const auto nowa = wzorzec.new_name(renamer::decode_name(nazwa_pliku));
        if (!nowa) {
            log_line({renamer::kPerformerPatternLog.skip_prefix, nazwa_pliku});
            continue;
        }
        renamer::encode_name(*nowa, nowa_nazwa);
        try {
            renamer::rename_entry(otwarty_katalog, nazwa_pliku, nowa_nazwa);
        } catch (const std::exception& e) {
            log_line({renamer::kPerformerPatternLog.failure_prefix, nazwa_pliku, ": ", e.what()});
            continue;
        }
        if (const auto failure = renamer::log_rename_or_put_back(otwarty_katalog, nazwa_pliku, nowa_nazwa, log))
            log_line({renamer::kPerformerPatternLog.failure_prefix, nazwa_pliku, ": ", *failure});
        else
            ++zmieniono_plikow;
    }
    complete_run(zmieniono_plikow);
}
