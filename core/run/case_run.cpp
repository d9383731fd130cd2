// Every entry of the directory to lower or to upper case. The two modes are
// twins that differ only in their texts and mapping; the first failure ends
// the whole run.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"
#include "core/log/log_texts.hpp"
#include "core/names/case_mapping.hpp"
#include "core/run/logged_rename.hpp"
#include "core/run/run_context.hpp"

namespace renamer {

namespace {

long long change_letter_case(const RunContext& run, const ModeLogTexts& texts, LetterCase mapping) {
    long long zmieniono_plikow = 0;
    const TemporaryNameLine kroki(run.log);
    const Directory otwarty_katalog(run.path, run.open_volume, &kroki);
    ConsoleLog& console = run.log;
    const auto log = [&console](std::initializer_list<std::string_view> parts) { console.line(parts); };
    // The mapper's own buffer holds each new name until the next entry.
    NameCaseMapper mapper(mapping);
    for (const std::string& nazwa_pliku : otwarty_katalog.list()) {
        run.pace.between_entries();
        const std::string& nowa_nazwa = mapper.map(nazwa_pliku);
        if (nowa_nazwa == nazwa_pliku) {
            log({texts.skip_prefix, nazwa_pliku, texts.skip_suffix});
            continue;
        }
        rename_entry(otwarty_katalog, nazwa_pliku, nowa_nazwa);
        if (const auto failure = log_rename_or_put_back(otwarty_katalog, nazwa_pliku, nowa_nazwa, log))
            throw std::runtime_error(*failure);
        ++zmieniono_plikow;
    }
    return zmieniono_plikow;
}

}  // namespace

long long rename_to_lower_case(const RunContext& run) {
    return change_letter_case(run, kLowerCaseLog, LetterCase::lower);
}

long long rename_to_upper_case(const RunContext& run) {
    return change_letter_case(run, kUpperCaseLog, LetterCase::upper);
}

}  // namespace renamer
