// "087 [Zespół Testowy] Pierwsza piosenka.mp3" -> "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3".
// Works on names alone; a failure is handled per rename and the run goes on.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"
#include "core/log/log_texts.hpp"
#include "core/names/entry_name.hpp"
#include "core/names/performer_pattern.hpp"
#include "core/run/logged_rename.hpp"
#include "core/run/run_context.hpp"

namespace renamer {

// Of three MP3 names, one without a new name, one whose rename fails and one renamed and logged,
// the result is 1.
long long rename_by_performer_pattern(const RunContext& run) {
    long long zmieniono_plikow = 0;
    // Declared before the directory, which is given its address, so that it is destroyed after it.
    const TemporaryNameLine kroki(run.log);
    const Directory otwarty_katalog(run.path, run.open_volume, &kroki);
    // Listed in full before the first rename, so a file renamed below is not met again under its
    // new name.
    const std::vector<std::string> snapshot = otwarty_katalog.list();

    ConsoleLog& console = run.log;
    const auto log = [&console](std::initializer_list<std::string_view> parts) { console.line(parts); };
    PerformerPattern wzorzec;
    std::string nowa_nazwa;  // its storage kept from file to file
    for (const std::string& nazwa_pliku : snapshot) {
        run.pace.between_entries();
        if (!has_mp3_suffix(nazwa_pliku)) continue;
        const auto nowa = wzorzec.new_name(decode_name(nazwa_pliku));
        if (!nowa) {
            log({kPerformerPatternLog.skip_prefix, nazwa_pliku});
            continue;
        }
        encode_name(*nowa, nowa_nazwa);
        // Only the rename is guarded: a log line that throws, here or in the handler, leaves the
        // loop and ends the run.
        try {
            rename_entry(otwarty_katalog, nazwa_pliku, nowa_nazwa);
        } catch (const std::exception& e) {
            log({kPerformerPatternLog.failure_prefix, nazwa_pliku, ": ", e.what()});
            continue;
        }
        // A returned failure means the entry has its old name again, so it is not counted; a
        // rename that stands without its success line is.
        if (const auto failure = log_rename_or_put_back(otwarty_katalog, nazwa_pliku, nowa_nazwa, log))
            log({kPerformerPatternLog.failure_prefix, nazwa_pliku, ": ", *failure});
        else
            ++zmieniono_plikow;
    }
    return zmieniono_plikow;
}

}  // namespace renamer
