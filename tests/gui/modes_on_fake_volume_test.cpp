// Every mode through the window on every kind of volume, with each primitive
// call failing in turn: the log always tells the truth. Every "Zmieniono"
// line is a rename that happened (replayed from the listing, it gives the
// volume's names), every entry without one is where it was, nothing is lost,
// and a completed run counts exactly its MP3 or entry lines.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <sstream>

#include "core/names/case_mapping.hpp"
#include "fake_volume.hpp"
#include "fault_fixture.hpp"

namespace {

constexpr int kErrors[] = {EIO, EACCES, EPERM, ENOSPC, EINVAL};

struct Injection {
    Call call = Call::list;
    int nth = 0;  // none
    int error = 0;
    int kill_at = 0;  // or a kill at this call (from 1) of the window's thread
    Moment moment = Moment::before;
};

// The program stopped at once, as by SIGKILL: no more of the run is done.
struct Killed {};

struct Result {
    std::vector<std::string> lines;
    bool completed = false;
    QString box_text;
};

class FakeVolumeRun : public FaultRun {
protected:
    // One run of the mode through a fresh window on `fake`.
    Result run_on(FakeVolume& fake, Mode mode) {
        app.reset();
        window = std::make_unique<QWidget>();
        captured_ = std::make_unique<CapturedLog>();
        app = std::make_unique<FileRenamerApp>(*window, dialogs, captured_->log(),
                                               [&fake](const std::string&) { return borrowed(fake); });
        window->show();
        dialogs.shown.clear();
        run_mode(option_of(mode));
        Result result;
        result.lines = captured_->lines();
        if (!dialogs.shown.empty()) {
            result.completed = dialogs.shown.back().kind == ShownDialog::Kind::information;
            result.box_text = dialogs.shown.back().text;
        }
        return result;
    }

    std::unique_ptr<FakeVolume> volume_with_layout(const VolumeKind& kind, const Layout& layout) {
        auto fake = std::make_unique<FakeVolume>(kind);
        for (const Entry& e : layout.targets) fake->add_file(e.name, e.content);
        fake->add_file(layout.bystander.name, layout.bystander.content);
        return fake;
    }

    std::unique_ptr<CapturedLog> captured_;
};

class ModeOnFakeVolume : public FakeVolumeRun, public ::testing::WithParamInterface<Mode> {
protected:
    Result run_on(FakeVolume& fake) { return FakeVolumeRun::run_on(fake, GetParam()); }
};

// Where the log and the boxes say each entry is: the name it has now, and
// the names it may have besides (a move through a temporary name that was
// told and not yet ended, a new link that could not be taken back).
struct Told {
    std::string name;
    std::vector<std::string> also;
};

// The run's texts, the log's lines and the box's, replayed over the entries'
// old names.
std::map<std::string, Told> replay(const Layout& layout, const std::string& directory, const Result& result) {
    std::map<std::string, Told> told;  // by label
    for (const Entry& e : layout.targets) told[e.content] = {e.name, {}};
    told[layout.bystander.content] = {layout.bystander.name, {}};
    const auto entry_at = [&told](const std::string& name) -> Told* {
        for (auto& [label, t] : told)
            if (t.name == name) return &t;
        return nullptr;
    };
    // The second move of a rename starts from a name told by the first.
    const auto entry_at_or_moving_to = [&](const std::string& name) -> Told* {
        if (Told* t = entry_at(name)) return t;
        for (auto& [label, t] : told)
            if (std::find(t.also.begin(), t.also.end(), name) != t.also.end()) return &t;
        return nullptr;
    };
    std::vector<std::string> texts = result.lines;
    if (!result.completed) texts.push_back(result.box_text.toStdString());
    const std::string renamed = "Zmieniono: ", through = "Zmieniam przez nazwę tymczasową: ",
                      unchecked = "Zmieniam bez nazwy tymczasowej: ";
    const std::string dir = directory + "/";
    // The name quoted as a path of the directory just after `marker`.
    const auto quoted_after = [&dir](const std::string& text, const std::string& marker) -> std::optional<std::string> {
        const std::size_t at = text.find(marker + "'" + dir);
        if (at == std::string::npos) return std::nullopt;
        const std::size_t start = at + marker.size() + 1 + dir.size();
        return text.substr(start, text.find('\'', start) - start);
    };
    for (const std::string& text : texts) {
        if (text.rfind(renamed, 0) == 0) {
            const std::size_t arrow = text.find(" -> ");
            if (Told* t = entry_at(text.substr(renamed.size(), arrow - renamed.size())))
                *t = {text.substr(arrow + 4), {}};
        } else if (text.rfind(through, 0) == 0) {
            const std::size_t first = text.find(" -> "), second = text.find(" -> ", first + 4);
            if (Told* t = entry_at_or_moving_to(text.substr(through.size(), first - through.size()))) {
                t->also.push_back(text.substr(first + 4, second - first - 4));
                t->also.push_back(text.substr(second + 4));
            }
        } else if (text.rfind(unchecked, 0) == 0) {
            const std::size_t arrow = text.find(" -> ");
            if (Told* t = entry_at(text.substr(unchecked.size(), arrow - unchecked.size())))
                t->also.push_back(text.substr(arrow + 4));
        } else if (const auto from = quoted_after(text, "")) {
            // A rename's failure: "'<dir>/<old>' -> '<dir>/<new>'" and where
            // the entry is, where it is not under its old name.
            if (Told* t = entry_at(*from)) {
                if (const auto left = quoted_after(text, "; wpis pozostał pod nazwą: ")) t->name = *left;
                t->also.clear();
                if (const auto also = quoted_after(text, "; wpis ma też nazwę: ")) t->also.push_back(*also);
            }
        }
    }
    return told;
}

// What broke in one run; empty when the log tells the truth. After a kill
// the entry at hand may be under its new name without its line (the kill
// cut the rename short); no entry may be under a temporary name untold.
std::string untold(const Layout& layout, const std::string& directory, const FakeVolume& fake, const Result& result,
                   bool killed) {
    std::ostringstream broken;
    const auto told = replay(layout, directory, result);
    int renamed_lines = 0;
    for (const std::string& line : result.lines) renamed_lines += line.rfind("Zmieniono: ", 0) == 0;
    std::map<std::string, std::string> new_name_of;
    for (const Entry& e : layout.targets) new_name_of[e.content] = e.new_name;
    // A name the volume takes for the told one (it may store its own
    // spelling of a new name).
    const auto is_told_as = [&fake](const std::string& actual, const std::string& name) {
        return actual == name || (fake.same_by_its_rule(actual, name) && fake.stored_spelling(name) == actual);
    };
    const auto actual = fake.names_by_label();
    // A kill can cut short the entry at hand alone: one entry at most may be
    // under its new name untold.
    int untold_new_names = 0;
    for (const auto& [label, t] : told) {
        const auto at = actual.find(label);
        if (at == actual.end()) {
            broken << "entry told at " << t.name << " is lost; ";
            continue;
        }
        std::vector<std::string> allowed = t.also;
        allowed.push_back(t.name);
        if (killed && new_name_of.count(label)) {
            for (const std::string& name : at->second) {
                bool is_told = false;
                for (const std::string& a : allowed) is_told = is_told || is_told_as(name, a);
                untold_new_names += !is_told && is_told_as(name, new_name_of[label]);
            }
            allowed.push_back(new_name_of[label]);
        }
        bool at_told_name = false;
        for (const std::string& name : at->second) {
            bool is_told = false;
            for (const std::string& a : allowed) is_told = is_told || is_told_as(name, a);
            at_told_name = at_told_name || is_told;
            // Names beyond the told one are allowed after a kill only.
            if (!is_told || (!killed && t.also.empty() && at->second.size() > 1))
                broken << "entry told at " << t.name << " is under " << name << "; ";
        }
        if (!at_told_name) broken << "entry told at " << t.name << " is under no told name; ";
    }
    if (untold_new_names > 1) broken << untold_new_names << " entries under their new names untold; ";
    for (const FakeVolume::Loss& loss : fake.losses()) broken << "destroyed " << loss.label << "; ";
    if (fake.untested_plain_renames() != 0) broken << "a plain rename without a test just before; ";
    if (fake.unanswered_renames() != 0) broken << "a plain rename to another spelling the volume never answers; ";
    if (result.completed &&
        result.box_text != QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(renamed_lines))
        broken << "the count is not the " << renamed_lines << " lines: " << result.box_text.toStdString() << "; ";
    return broken.str();
}

std::string describe(const VolumeKind& kind, const Injection& injection, const Result& result) {
    std::ostringstream out;
    out << kind.name;
    if (injection.nth != 0)
        out << ", " << name_of(injection.call) << " #" << injection.nth << " fails " << std::strerror(injection.error);
    if (injection.kill_at != 0)
        out << ", killed " << (injection.moment == Moment::before ? "before" : "after") << " call " << injection.kill_at;
    out << "\n" << join_lines(result.lines);
    return out.str();
}

// The mode's layout; in the case modes with more entries in letters of the
// first, so that a run learns them (each shown by two renames), then meets
// a plain rename tried and two made alone, read back together.
Layout layout_learning_letters(Mode mode) {
    Layout layout = layout_for(mode);
    if (mode == Mode::lower_case || mode == Mode::upper_case) {
        for (const char* name : {"wiersz.txt", "pierzy.txt", "wierzy.txt", "wiry.txt", "zwierzy.txt"}) {
            const std::string upper = renamer::name_in_case(name, renamer::LetterCase::upper);
            const bool to_upper = mode == Mode::upper_case;
            layout.targets.push_back({to_upper ? name : upper, name, to_upper ? upper : name});
        }
    }
    return layout;
}

TEST_P(ModeOnFakeVolume, TheLogTellsWhereEveryEntryIsWhateverCallFailsOrWhereverTheProgramIsKilled) {
    const Layout layout = layout_learning_letters(GetParam());
    const std::string directory = dir.path();
    for (const VolumeKind& kind : every_volume_kind()) {
        std::map<Call, int> quiet_calls;
        int quiet_total = 0;
        {
            auto fake = volume_with_layout(kind, layout);
            const Result result = run_on(*fake);
            // A volume that stores upper case, or its own spelling of short
            // names, refuses a mode its names.
            const bool refuses_the_case =
                (kind.spelling == Spelling::folds_keeps_upper && GetParam() == Mode::lower_case) ||
                (kind.spelling == Spelling::folds_keeps_short_lower && GetParam() == Mode::upper_case);
            EXPECT_EQ(result.completed, !refuses_the_case) << describe(kind, {}, result);
            EXPECT_EQ(untold(layout, directory, *fake, result, false), "") << describe(kind, {}, result);
            for (const Call call : kEveryCall) quiet_calls[call] = fake->calls(call);
            quiet_total = static_cast<int>(fake->journal().size());
        }
        for (const Call call : kEveryCall)
            for (int nth = 1; nth <= quiet_calls[call]; ++nth)
                for (const int error : kErrors) {
                    auto fake = volume_with_layout(kind, layout);
                    fake->fail(call, nth, error);
                    const Result result = run_on(*fake);
                    EXPECT_EQ(untold(layout, directory, *fake, result, false), "")
                        << describe(kind, {call, nth, error}, result);
                }
        // The tag reader's thread is not killed: its calls are not counted.
        const std::thread::id window_thread = std::this_thread::get_id();
        for (int kill_at = 1; kill_at <= quiet_total; ++kill_at)
            for (const Moment moment : {Moment::before, Moment::after}) {
                auto fake = volume_with_layout(kind, layout);
                int calls = 0;
                fake->racer = [&](FakeVolume&, Moment now, const CallRecord&) {
                    if (std::this_thread::get_id() != window_thread) return;
                    if (now == Moment::before) ++calls;
                    if (calls == kill_at && now == moment) throw Killed{};
                };
                const Result result = run_on(*fake);
                fake->racer = nullptr;
                Injection killed;
                killed.kill_at = kill_at;
                killed.moment = moment;
                EXPECT_EQ(untold(layout, directory, *fake, result, true), "") << describe(kind, killed, result);
            }
    }
}

// The tags read ahead count while the entry still leads to the file they
// were read from, a symbolic link's target included: each file is opened once.
TEST_F(FakeVolumeRun, TagModeOpensEachFileOnceAlsoThroughASymbolicLink) {
    FakeVolume fake(every_volume_kind()[0]);
    fake.add_file("dane.bin", mp3_with_tags("Zespół", "Jeden"));
    fake.add("piosenka.mp3", EntryType::symlink, "link", "dane.bin");
    fake.add_file("druga.mp3", mp3_with_tags("Drugi", "Raz"));
    const Result result = run_on(fake, Mode::id3_tags);
    EXPECT_TRUE(result.completed) << join_lines(result.lines);
    EXPECT_EQ(sorted(fake.names()), sorted({"dane.bin", "DRUGI__Raz.mp3", "ZESPÓŁ__Jeden.mp3"}));
    EXPECT_EQ(fake.calls(Call::open), 2) << "a file read twice";
}

INSTANTIATE_TEST_SUITE_P(, ModeOnFakeVolume, ::testing::ValuesIn(kEveryMode),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
