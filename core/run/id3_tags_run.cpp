// Names from the ID3 performer and title, with a same-named PNG carried along.
// A failure is handled per file: it is logged and the run goes on.
#include <cerrno>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <vector>

#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"
#include "core/id3/id3_reader.hpp"
#include "core/id3/tag_read_ahead.hpp"
#include "core/log/log_texts.hpp"
#include "core/names/performer_pattern.hpp"
#include "core/names/tag_name_rules.hpp"
#include "core/run/logged_rename.hpp"
#include "core/run/run_context.hpp"

namespace renamer {

namespace {

// The first text value of a frame; empty when the tag has no such frame. A
// frame that is there but holds no value at all is a failure.
const icu::UnicodeString& first_value(const Id3Tags::FirstValue* frame, const char* frame_id) {
    static const icu::UnicodeString none;
    if (frame == nullptr) return none;
    if (!*frame) throw std::runtime_error(std::string("ramka ") + frame_id + " nie zawiera żadnej wartości");
    return **frame;
}

// A file's new name, made from its tags: on the reading thread for files
// read ahead, so that the run's own thread mostly renames and logs.
struct PlikZTagami {
    FileIdentity identity;  // of the file as its tags were read
    bool ma_tagi = false;   // a performer and a title: the name below
    std::string nowa_nazwa_mp3;
};

// For the bound on what waits to be taken.
std::size_t held_bytes(const PlikZTagami& plik) { return plik.nowa_nazwa_mp3.capacity(); }

// The name from the tags `tagi`, with `wykonawca` as kept room for the
// performer. Throws for a frame without a value.
PlikZTagami name_from_tags(const Id3Tags& tagi, icu::UnicodeString& wykonawca) {
    PlikZTagami plik;
    plik.identity = tagi.identity();
    const icu::UnicodeString& tpe1 = first_value(tagi.performer(), "TPE1");
    const icu::UnicodeString& tit2 = first_value(tagi.title(), "TIT2");
    plik.ma_tagi = new_mp3_name(tpe1, tit2, plik.nowa_nazwa_mp3, wykonawca);
    return plik;
}

// The names the run's own thread makes itself, in strings kept from file to
// file: their storage is reused instead of being allocated for every file.
// The image's name is one of them: made here it costs less than a string
// allocated for every file on the reading thread and freed on this one.
struct Nazwy {
    icu::UnicodeString wykonawca;  // the performer part, for files read at their turn
    std::string nowa_nazwa_png, nazwa_pliku_png;
};

// Puts a moved image back under its old name, with a line for the way back
// where its way there is in the log. A failure here goes unreported: the one
// that stopped the file is the one shown.
template <typename WriteLine>
void put_image_back(const Directory& katalog, Nazwy& nazwy, const WriteLine& log) {
    try {
        rename_entry(katalog, nazwy.nowa_nazwa_png, nazwy.nazwa_pliku_png);
        // Where the way back cannot be logged the image goes forward again,
        // to the name its logged line gives.
        log_rename_or_put_back(katalog, nazwy.nowa_nazwa_png, nazwy.nazwa_pliku_png, log);
    } catch (const std::exception&) {
    }
}

// The companion image first, then the MP3 entry. The image goes back when
// the MP3 entry cannot follow it, and also when its own line cannot be
// written: no entry stays renamed without a record of it.
template <typename WriteLine>
void rename_with_image(const Directory& katalog, const std::string& nazwa_pliku, const PlikZTagami& plik, Nazwy& nazwy,
                       const WriteLine& log) {
    const std::string& nowa_nazwa_mp3 = plik.nowa_nazwa_mp3;
    const std::string& nazwa_pliku_png = nazwy.nazwa_pliku_png;
    // Fail before the image moves, so that a cover never ends up under the
    // name of a song whose own rename is bound to fail.
    if (katalog.holds_other_entry(nowa_nazwa_mp3, nazwa_pliku))
        throw_fs_error(EEXIST, katalog.path_of(nazwa_pliku), katalog.path_of(nowa_nazwa_mp3));
    const std::string& nowa_nazwa_png =
        nazwy.nowa_nazwa_png.assign(nowa_nazwa_mp3, 0, nowa_nazwa_mp3.size() - 4).append(".png");
    rename_entry(katalog, nazwa_pliku_png, nowa_nazwa_png);
    if (const auto failure = log_rename_or_put_back(katalog, nazwa_pliku_png, nowa_nazwa_png, log))
        throw std::runtime_error(*failure);
    try {
        rename_entry(katalog, nazwa_pliku, nowa_nazwa_mp3);
    } catch (const std::exception&) {
        put_image_back(katalog, nazwy, log);
        throw;
    }
}

// The work on one selected entry, whose names are `plik`'s; true when the
// MP3 entry was renamed, its line left to the caller. Throws whatever fails,
// for the per-file guard.
template <typename WriteLine>
bool rename_from_tags(const Directory& katalog, const std::string& nazwa_pliku, const PlikZTagami& plik, Nazwy& nazwy,
                      const WriteLine& log) {
    if (!plik.ma_tagi) {
        log({kId3TagsLog.skip_prefix, nazwa_pliku, kId3TagsLog.skip_suffix});
        return false;
    }
    companion_image_name(nazwa_pliku, nazwy.nazwa_pliku_png);
    // Asked of the directory now, so that earlier renames of this run count.
    if (katalog.holds(nazwy.nazwa_pliku_png))
        rename_with_image(katalog, nazwa_pliku, plik, nazwy, log);
    else
        rename_entry(katalog, nazwa_pliku, plik.nowa_nazwa_mp3);
    return true;
}

// How long a run waits at most for the reading thread before it lets its
// caller act between entries again (the window draws itself).
constexpr std::chrono::milliseconds kReadAheadWait{50};

// The new name of a file at its turn. One made ahead counts while the entry
// still leads to the very file whose tags it was made from; otherwise
// (the entry was replaced, changed or removed since, or the read ahead
// failed) it is read again now, by `reader_now`, made the first time it is
// needed.
PlikZTagami name_at_turn(ReadAhead<PlikZTagami>& read_ahead, const Directory& katalog, const std::string& nazwa_pliku,
                         std::optional<Id3Reader>& reader_now, Nazwy& nazwy) {
    // Read at its turn already, off this thread: as the file is now.
    if (read_ahead.reads_at_turn()) return read_ahead.next();
    try {
        PlikZTagami plik = read_ahead.next();
        if (katalog.identity(nazwa_pliku) == plik.identity) return plik;
    } catch (const std::exception&) {
        // What failed ahead of its turn is read again below, as it is now.
    }
    if (!reader_now) reader_now.emplace();
    return name_from_tags(reader_now->read(katalog, nazwa_pliku), nazwy.wykonawca);
}

}  // namespace

long long rename_from_id3_tags(const RunContext& run) {
    long long zmieniono_plikow = 0;
    const TemporaryNameLine kroki(run.log);
    const Directory katalog_wpisow(run.path, run.open_volume, &kroki);
    // A listing failure leaves the run here, for its caller to report.
    const std::vector<std::string> snapshot = katalog_wpisow.list();

    std::vector<const std::string*> pliki_mp3;
    for (const std::string& nazwa_pliku : snapshot)
        if (has_mp3_suffix(nazwa_pliku)) pliki_mp3.push_back(&nazwa_pliku);
    // Declared after the directory and the names, so that its reading stops
    // before either goes.
    Id3Reader czytnik;                      // used by the reading side alone
    icu::UnicodeString wykonawca_czytnika;  // likewise
    // Where the volume's change times cannot tell a file rewritten in place,
    // tags read ahead could be a file's old ones: each file is read at its turn.
    ReadAhead<PlikZTagami> tagi(
        pliki_mp3,
        [&katalog_wpisow, &czytnik, &wykonawca_czytnika](const std::string& nazwa) {
            return name_from_tags(czytnik.read(katalog_wpisow, nazwa), wykonawca_czytnika);
        },
        katalog_wpisow.change_times_tell_rewrites());
    std::optional<Id3Reader> czytnik_na_miejscu;
    // Called as itself, not through a LogLine: a line costs no std::function call.
    ConsoleLog& console = run.log;
    const auto log = [&console](std::initializer_list<std::string_view> parts) { console.line(parts); };
    Nazwy nazwy;
    PlikZTagami plik;
    for (const std::string* nazwa_pliku : pliki_mp3) {
        run.pace.between_entries();
        // The caller goes on acting while the reading thread is behind.
        while (!tagi.ready_within(kReadAheadWait)) run.pace.between_entries();
        try {
            plik = name_at_turn(tagi, katalog_wpisow, *nazwa_pliku, czytnik_na_miejscu, nazwy);
            if (!rename_from_tags(katalog_wpisow, *nazwa_pliku, plik, nazwy, log)) continue;
        } catch (const std::exception& e) {
            log({kId3TagsLog.failure_prefix, *nazwa_pliku, ": ", e.what()});
            continue;
        }
        if (const auto failure = log_rename_or_put_back(katalog_wpisow, *nazwa_pliku, plik.nowa_nazwa_mp3, log))
            log({kId3TagsLog.failure_prefix, *nazwa_pliku, ": ", *failure});
        else
            ++zmieniono_plikow;
    }
    return zmieniono_plikow;
}

}  // namespace renamer
