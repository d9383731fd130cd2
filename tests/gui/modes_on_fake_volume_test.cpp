// Every mode through the window on every kind of volume, with each primitive
// call failing in turn: the log always tells the truth. Every "Zmieniono"
// line is a rename that happened (replayed from the listing, it gives the
// volume's names), every entry without one is where it was, nothing is lost,
// and a completed run counts exactly its MP3 or entry lines.
#include <gtest/gtest.h>

#include <QWidget>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "core/case_mapping.hpp"
#include "fake_volume.hpp"
#include "fault_fixture.hpp"

namespace {

constexpr int kErrors[] = {EIO, EACCES, EPERM, ENOSPC, EINVAL};

struct Injection {
    Call call = Call::list;
    int nth = 0;  // none
    int error = 0;
};

struct Result {
    std::vector<std::string> lines;
    bool completed = false;
    QString box_text;
};

class ModeOnFakeVolume : public FaultRun, public ::testing::WithParamInterface<Mode> {
protected:
    // One run of the mode through a fresh window on `fake`.
    Result run_on(FakeVolume& fake) {
        app.reset();
        window = std::make_unique<QWidget>();
        captured_ = std::make_unique<CapturedLog>();
        app = std::make_unique<FileRenamerApp>(*window, dialogs, captured_->log(),
                                               [&fake](const std::string&) { return borrowed(fake); });
        window->show();
        dialogs.shown.clear();
        run_mode(option_of(GetParam()));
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

// What broke in one run; empty when the log tells the truth.
std::string untold(const Layout& layout, const FakeVolume& fake, const Result& result) {
    std::ostringstream broken;
    // The names the log says each entry has now, from its old name on.
    std::map<std::string, std::string> told;  // label -> name
    for (const Entry& e : layout.targets) told[e.content] = e.name;
    told[layout.bystander.content] = layout.bystander.name;
    int renamed_lines = 0;
    const std::string prefix = "Zmieniono: ";
    for (const std::string& line : result.lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t arrow = line.find(" -> ");
        const std::string from = line.substr(prefix.size(), arrow - prefix.size());
        const std::string to = line.substr(arrow + 4);
        bool found = false;
        for (auto& [label, name] : told) {
            if (name == from) {
                name = to;
                found = true;
                break;
            }
        }
        if (!found) broken << "a line for an entry not at " << from << "; ";
        ++renamed_lines;
    }
    const auto actual = fake.names_by_label();
    for (const auto& [label, name] : told) {
        const auto at = actual.find(label);
        if (at == actual.end()) {
            broken << "entry told at " << name << " is lost; ";
            continue;
        }
        // A volume that stores its own spelling of a new name is taken at
        // its word for a name that changes more than letter case.
        const bool matches = at->second.size() == 1 &&
                             (at->second[0] == name || (fake.same_by_its_rule(at->second[0], name) &&
                                                        fake.stored_spelling(name) == at->second[0]));
        // Where a way back was refused, the entry waits under a temporary name.
        const bool waiting = at->second.size() == 1 &&
                             renamer::name_in_case(at->second[0], renamer::LetterCase::lower).rfind(".kolvendar-", 0) == 0;
        if (!matches && !waiting) {
            broken << "entry told at " << name << " is at";
            for (const std::string& n : at->second) broken << " " << n;
            broken << "; ";
        }
    }
    for (const FakeVolume::Loss& loss : fake.losses()) broken << "destroyed " << loss.label << "; ";
    if (fake.untested_plain_renames() != 0) broken << "a plain rename without a test just before; ";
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
    out << "\n" << join_lines(result.lines);
    return out.str();
}

TEST_P(ModeOnFakeVolume, TheLogTellsWhereEveryEntryIsWhateverCallFails) {
    const Layout layout = layout_for(GetParam());
    for (const VolumeKind& kind : every_volume_kind()) {
        std::map<Call, int> quiet_calls;
        {
            auto fake = volume_with_layout(kind, layout);
            const Result result = run_on(*fake);
            // Only a volume that stores upper case refuses a mode its names.
            const bool refuses_the_case = kind.spelling == Spelling::folds_keeps_upper && GetParam() == Mode::lower;
            EXPECT_EQ(result.completed, !refuses_the_case) << describe(kind, {}, result);
            EXPECT_EQ(untold(layout, *fake, result), "") << describe(kind, {}, result);
            for (const Call call : kEveryCall) quiet_calls[call] = fake->calls(call);
        }
        for (const Call call : kEveryCall)
            for (int nth = 1; nth <= quiet_calls[call]; ++nth)
                for (const int error : kErrors) {
                    auto fake = volume_with_layout(kind, layout);
                    fake->fail(call, nth, error);
                    const Result result = run_on(*fake);
                    EXPECT_EQ(untold(layout, *fake, result), "") << describe(kind, {call, nth, error}, result);
                }
    }
}

INSTANTIATE_TEST_SUITE_P(, ModeOnFakeVolume, ::testing::ValuesIn(kEveryMode),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
