// The rename rules on every kind of volume, with a racer at every moment,
// every failure a step can meet, and a kill at every call: whatever happens,
// no entry is replaced or lost, a rename that is reported happened, one that
// is reported as failed left the entry where it was or says where it is
// now, and after a kill the entry is under a name that was told before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "core/names/case_mapping.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "core/fs/rename_entry.hpp"
#include "fake_volume.hpp"
#include "handed_over_volume.hpp"

namespace {

using Renames = std::vector<std::pair<std::string, std::string>>;

struct Scenario {
    const char* name;
    std::vector<std::pair<std::string, EntryType>> entries;  // each labelled by its name
    std::string from, to;
    // Renames of other entries the run made first, from which it may have
    // learnt how the volume takes a change of case.
    Renames made_before = {};
};

const std::vector<Scenario>& every_scenario() {
    static const std::vector<Scenario> scenarios = {
        {"to_a_free_name", {{"a.txt", EntryType::file}, {"inny", EntryType::file}}, "a.txt", "b.txt"},
        {"case_only_to_upper", {{"Notatki.txt", EntryType::file}, {"inny", EntryType::file}}, "Notatki.txt", "NOTATKI.TXT"},
        {"case_only_to_lower", {{"NOTATKI.TXT", EntryType::file}}, "NOTATKI.TXT", "notatki.txt"},
        {"to_a_taken_name", {{"a.txt", EntryType::file}, {"b.txt", EntryType::file}}, "a.txt", "b.txt"},
        {"to_another_spelling_of_a_taken_name", {{"a.txt", EntryType::file}, {"B.TXT", EntryType::file}}, "a.txt", "b.txt"},
        {"folder_case_only", {{"Folder", EntryType::folder}}, "Folder", "FOLDER"},
        {"folder_to_a_free_name", {{"Folder", EntryType::folder}}, "Folder", "Katalog"},
        {"symlink_case_only", {{"link", EntryType::symlink}, {"cel", EntryType::file}}, "link", "LINK"},
        // Σ folds both σ and ς: the non-final σ at the end is another spelling.
        {"sigma_case_only", {{"οδόσ", EntryType::file}}, "οδόσ", "ΟΔΌΣ"},
        // After one rename in the same letters: one could be staged by
        // another process, so it teaches nothing.
        {"case_only_after_one_in_its_letters",
         {{"Notatki.txt", EntryType::file}, {"notatki.text1", EntryType::file}},
         "Notatki.txt",
         "NOTATKI.TXT",
         {{"notatki.text1", "NOTATKI.TEXT1"}}},
        // After two: a plain rename is tried, where the volume refuses the
        // flag and hard links.
        {"case_only_after_two_in_its_letters",
         {{"Notatki.txt", EntryType::file}, {"notatki.text1", EntryType::file}, {"notatki.text2", EntryType::file}},
         "Notatki.txt",
         "NOTATKI.TXT",
         {{"notatki.text1", "NOTATKI.TEXT1"}, {"notatki.text2", "NOTATKI.TEXT2"}}},
        // After three: where the volume was seen to fold the letters and a
        // plain rename to give them, that is all the rename does, read back.
        {"case_only_after_three_in_its_letters",
         {{"Notatki.txt", EntryType::file},
          {"notatki.text1", EntryType::file},
          {"notatki.text2", EntryType::file},
          {"notatki.text3", EntryType::file}},
         "Notatki.txt",
         "NOTATKI.TXT",
         {{"notatki.text1", "NOTATKI.TEXT1"}, {"notatki.text2", "NOTATKI.TEXT2"}, {"notatki.text3", "NOTATKI.TEXT3"}}},
        // A short name after three longer ones in its letters: a volume that
        // keeps its own spelling of 8.3 names gives the longer ones as asked.
        {"short_name_after_three_longer_in_its_letters",
         {{"notatki.txt", EntryType::file},
          {"notatki.text1", EntryType::file},
          {"notatki.text2", EntryType::file},
          {"notatki.text3", EntryType::file}},
         "notatki.txt",
         "NOTATKI.TXT",
         {{"notatki.text1", "NOTATKI.TEXT1"}, {"notatki.text2", "NOTATKI.TEXT2"}, {"notatki.text3", "NOTATKI.TEXT3"}}},
        // The other way than the renames before: the letters are folded, but
        // a plain rename was seen to give only the upper-case ones.
        {"to_lower_after_three_to_upper",
         {{"NOTATKI.TXT", EntryType::file},
          {"notatki.text1", EntryType::file},
          {"notatki.text2", EntryType::file},
          {"notatki.text3", EntryType::file}},
         "NOTATKI.TXT",
         "notatki.txt",
         {{"notatki.text1", "NOTATKI.TEXT1"}, {"notatki.text2", "NOTATKI.TEXT2"}, {"notatki.text3", "NOTATKI.TEXT3"}}},
        // Not a change of case, though in letters the volume folds and a
        // plain rename gives.
        {"to_a_taken_name_after_three_in_its_letters",
         {{"ab", EntryType::file},
          {"ba", EntryType::file},
          {"ab_longer1", EntryType::file},
          {"ab_longer2", EntryType::file},
          {"ab_longer3", EntryType::file}},
         "ab",
         "BA",
         {{"ab_longer1", "AB_LONGER1"}, {"ab_longer2", "AB_LONGER2"}, {"ab_longer3", "AB_LONGER3"}}},
        // Bytes that are not UTF-8 are no letters: these two names differ
        // in more than case, and the new one is free (until a racer takes it).
        {"to_another_undecodable_name_after_three_in_its_letters",
         {{"a\xff", EntryType::file},
          {"a_longer1", EntryType::file},
          {"a_longer2", EntryType::file},
          {"a_longer3", EntryType::file}},
         "a\xff",
         "A\xfe",
         {{"a_longer1", "A_LONGER1"}, {"a_longer2", "A_LONGER2"}, {"a_longer3", "A_LONGER3"}}},
    };
    return scenarios;
}

// What another process does, at one moment of the rename.
// stages_a_fold takes the new name and frees it again once the entry has
// gone to a temporary name: what a volume that folds case would show.
enum class Racer {
    none,
    takes_the_new_name,
    stages_a_fold,
    takes_the_old_name,
    removes_the_old_name,
    takes_a_temporary_name,
    kills
};
const char* name_of(Racer racer) {
    switch (racer) {
    case Racer::none:
        return "none";
    case Racer::takes_the_new_name:
        return "takes_the_new_name";
    case Racer::stages_a_fold:
        return "stages_a_fold";
    case Racer::takes_the_old_name:
        return "takes_the_old_name";
    case Racer::removes_the_old_name:
        return "removes_the_old_name";
    case Racer::takes_a_temporary_name:
        return "takes_a_temporary_name";
    case Racer::kills:
        return "kills";
    }
    return "?";
}

bool is_temporary(const std::string& name) { return name.rfind(".kolvendar-", 0) == 0; }

constexpr int kErrors[] = {EIO, EACCES, ENOENT, EEXIST, EPERM, EINVAL, ENOTSUP, ENOSPC, EXDEV};

struct Row {
    VolumeKind kind;
    const Scenario* scenario;
    Racer racer = Racer::none;
    int racer_call = 0;  // the racer acts at this call (from 1)...
    Moment moment = Moment::before;
    Call failing = Call::list;  // ...or this call of this kind fails
    int failing_nth = 0;
    int error = 0;
    // As the case modes rename: a plain rename's line may wait for the read
    // of the directory, which follows at once here.
    bool line_may_wait = false;

    std::string describe() const {
        std::ostringstream out;
        out << kind.name << ", " << scenario->name << ": " << scenario->from << " -> " << scenario->to
            << (line_may_wait ? ", line may wait" : "");
        if (racer != Racer::none)
            out << ", racer " << name_of(racer) << (moment == Moment::before ? " before" : " after") << " call "
                << racer_call;
        if (failing_nth != 0)
            out << ", " << name_of(failing) << " #" << failing_nth << " fails " << std::strerror(error);
        return out.str();
    }
};

// The racer's entry: another process's, labelled as such.
constexpr const char* kRacersLabel = "racer";

// The program stopped at once, as by SIGKILL: nothing after this runs.
struct Killed {};

void act(FakeVolume& volume, Racer racer, const Scenario& s, const CallRecord& call) {
    switch (racer) {
    case Racer::none:
        return;
    case Racer::kills:
        throw Killed{};
    case Racer::takes_the_new_name:
    case Racer::stages_a_fold:
        if (!volume.finds(s.to)) volume.add_file(s.to, kRacersLabel);
        return;
    case Racer::removes_the_old_name:
    case Racer::takes_the_old_name:
        // Free: it takes it. Held while the entry has another name too (the
        // moment between a new link and the old one's removal): it puts its
        // own entry in the old one's place.
        if (!volume.finds(s.from)) {
            if (racer == Racer::takes_the_old_name) volume.add_file(s.from, kRacersLabel);
        } else {
            // Only the old name itself, after a link made from it (a volume
            // that stores its own spelling may give the new link the old
            // name's very bytes).
            const auto names = volume.names_by_label()[s.from];
            const CallRecord* last_link = nullptr;
            for (const CallRecord& made : volume.journal())
                if (made.call == Call::link && made.result == 0) last_link = &made;
            if (names.size() == 2 && last_link != nullptr && last_link->a == s.from &&
                volume.label_at(s.from) == s.from && volume.remove(s.from) && racer == Racer::takes_the_old_name)
                volume.add_file(s.from, kRacersLabel);
        }
        return;
    case Racer::takes_a_temporary_name:
        for (const std::string* name : {&call.a, &call.b})
            if (is_temporary(*name) && !volume.finds(*name)) volume.add_file(*name, kRacersLabel);
        return;
    }
}

struct Outcome {
    bool renamed = false;
    bool killed = false;
    std::string failure;
    // The calls made before the rename at hand: the listing and the renames before it.
    std::map<Call, int> calls_before;
    std::size_t journal_before = 0;
};

// The names the rename told before it moved the entry through them.
class ToldSteps final : public renamer::RenameSteps {
public:
    void through_temporary_name(const std::string& from, const std::string& temporary,
                                const std::string& to) const override {
        names.insert(names.end(), {from, temporary, to});
    }
    void before_unchecked_rename(const std::string& from, const std::string& to) const override {
        names.insert(names.end(), {from, to});
    }
    void checked(const std::string&, const std::string&) const override {}
    mutable std::vector<std::string> names;
};

Outcome run(const Row& row, FakeVolume*& fake, std::unique_ptr<renamer::Directory>& directory, const ToldSteps& told) {
    auto volume = std::make_unique<FakeVolume>(row.kind);
    for (const auto& [name, type] : row.scenario->entries)
        volume->add(name, type, name, type == EntryType::symlink ? "cel" : "");
    fake = volume.get();
    directory = std::make_unique<renamer::Directory>("/fake", handing_over(std::move(volume)), &told);
    directory->list();
    for (const auto& [from, to] : row.scenario->made_before) renamer::rename_entry(*directory, from, to);
    Outcome outcome;
    for (const Call call : kEveryCall) outcome.calls_before[call] = fake->calls(call);
    outcome.journal_before = fake->journal().size();
    int calls = 0;
    if (row.racer != Racer::none)
        fake->racer = [&row, &calls](FakeVolume& v, Moment moment, const CallRecord& call) {
            if (moment == Moment::before) ++calls;
            if (calls == row.racer_call && moment == row.moment) act(v, row.racer, *row.scenario, call);
            // The staged fold ends once the entry has moved to a temporary name.
            if (row.racer == Racer::stages_a_fold && calls > row.racer_call && moment == Moment::after &&
                call.result == 0 && is_temporary(call.b) && v.label_at(row.scenario->to) == kRacersLabel)
                v.remove(row.scenario->to);
        };
    // Counted from the rename on: the calls above are the run's, not the rule's.
    if (row.failing_nth != 0) fake->fail(row.failing, row.failing_nth + outcome.calls_before[row.failing], row.error);
    try {
        if (!row.line_may_wait) {
            renamer::rename_entry(*directory, row.scenario->from, row.scenario->to);
        } else if (renamer::rename_entry_line_may_wait(*directory, row.scenario->from, row.scenario->to)) {
            renamer::check_unchecked_renames(*directory);
        }
        outcome.renamed = true;
    } catch (const renamer::FsError& e) {
        outcome.failure = e.what();
    } catch (const Killed&) {
        outcome.killed = true;
    }
    return outcome;
}

// The name a failure's text gives after `marker`, without the directory.
std::optional<std::string> noted(const std::string& failure, const std::string& marker) {
    const std::string prefix = marker + "'/fake/";
    const std::size_t at = failure.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + prefix.size();
    return failure.substr(start, failure.find('\'', start) - start);
}

// What must hold after every row; empty when it does, else what broke.
std::string broken_promise(const Row& row, const Outcome& outcome, const FakeVolume& volume,
                           const renamer::Directory& directory, const ToldSteps& told) {
    const Scenario& s = *row.scenario;
    std::ostringstream broken;
    // Lost entries are allowed only in the windows the README names: an
    // entry made by another process between the test of a name and the
    // plain rename to it or the unlink of it.
    for (const FakeVolume::Loss& loss : volume.losses())
        if (!loss.racer_acted_just_before || !loss.tested_just_before || loss.label != kRacersLabel)
            broken << "entry " << loss.label << " destroyed by " << name_of(loss.call) << "; ";
    if (volume.untested_plain_renames() != 0) broken << "a plain rename without a test just before; ";
    if (volume.unanswered_renames() != 0) broken << "a plain rename to another spelling the volume never answers; ";

    auto by_label = volume.names_by_label();
    for (const auto& [label, type] : s.entries) {
        (void)type;
        const auto names = by_label[label];
        if (label == s.from) continue;
        // Renamed before, an entry stays under the name it was given.
        std::string at = label;
        for (const auto& [from, to] : s.made_before)
            if (from == label) at = volume.stored_spelling(to);
        if (names.size() != 1 || names[0] != at) broken << "bystander " << label << " moved or lost; ";
    }
    const std::vector<std::string> own = by_label[s.from];
    std::ostringstream where;
    for (const std::string& name : own) where << "'" << name << "' ";
    // A name the volume takes for `told` (it may store its own spelling).
    const auto is_told_as = [&volume](const std::string& actual, const std::string& told_name) {
        return actual == told_name || volume.same_by_its_rule(actual, told_name);
    };
    if (outcome.killed) {
        // Stopped anywhere: the entry is under its old name or its new one
        // (the rename at hand, which a kill can always cut short: killed
        // between a new link and the old name's removal, it has both), or
        // under a name told before a move through a temporary name. No
        // temporary name holds it untold.
        std::vector<std::string> told_names = told.names;
        told_names.push_back(s.from);
        told_names.push_back(s.to);
        bool found = false;
        for (const std::string& name : own) {
            bool is_told = false;
            for (const std::string& t : told_names) is_told = is_told || is_told_as(name, t);
            found = found || is_told;
            if (!is_told && is_temporary(renamer::name_in_case(name, renamer::LetterCase::lower)))
                broken << "killed, and the entry is under the untold temporary name " << name << "; ";
        }
        if (!found) broken << "killed, and the entry is at " << where.str() << ", no name told; ";
    } else if (outcome.renamed) {
        // A volume may store its own spelling of a new name (it then leads
        // to the entry all the same), but a change of case alone counts
        // only where the volume lists the new spelling exactly.
        const bool case_only = volume.same_by_its_rule(s.from, s.to);
        const bool at_new_name = own.size() == 1 && (case_only ? own[0] == s.to : volume.same_by_its_rule(own[0], s.to));
        if (!at_new_name) broken << "reported renamed, but the entry is at " << where.str() << "; ";
        if (!directory.knows_name(s.to)) broken << "the new name is not known; ";
    } else {
        // A volume that stores its own spelling holds the old name in it.
        const bool where_it_was =
            own == std::vector<std::string>{s.from} || own == std::vector<std::string>{volume.stored_spelling(s.from)};
        const auto left = noted(outcome.failure, "; wpis pozostał pod nazwą: ");
        const auto also = noted(outcome.failure, "; wpis ma też nazwę: ");
        if (!left && !also) {
            if (!where_it_was)
                broken << "reported failed (" << outcome.failure << "), but the entry is at " << where.str() << "; ";
        } else {
            // The names the failure gives: where it is now, and a second
            // name where a new link could not be taken back.
            std::vector<std::string> given{left ? *left : s.from};
            if (also) given.push_back(*also);
            bool all_given = own.size() == given.size();
            for (std::size_t i = 0; all_given && i < own.size(); ++i) {
                bool any = false;
                for (const std::string& g : given) any = any || is_told_as(own[i], g);
                all_given = any;
            }
            if (!all_given)
                broken << "the failure (" << outcome.failure << ") says otherwise than the entry's names "
                       << where.str() << "; ";
        }
    }
    // No temporary name holds anything but the entry or the racer's own.
    for (const std::string& name : volume.names())
        if (is_temporary(renamer::name_in_case(name, renamer::LetterCase::lower)) && volume.label_at(name) != s.from &&
            volume.label_at(name) != kRacersLabel)
            broken << "temporary name " << name << " left; ";
    return broken.str();
}

// The calls as the rules made them, for a failure's message.
std::string journal_of(const FakeVolume& volume) {
    std::ostringstream out;
    for (const CallRecord& call : volume.journal()) {
        out << "  " << name_of(call.call) << "(" << call.a << (call.b.empty() ? "" : ", " + call.b)
            << ") = " << (call.result == 0 ? "0" : std::strerror(call.result)) << (call.injected ? " (injected)" : "")
            << "\n";
    }
    out << "  names:";
    for (const std::string& name : volume.names()) out << " '" << name << "'=" << *volume.label_at(name);
    return out.str();
}

// The calls a row's rename makes with nothing in its way, by kind and in all.
struct Calls {
    std::map<Call, int> by_kind;
    int total = 0;
};

Calls calls_of_a_quiet_run(const VolumeKind& kind, const Scenario& s, bool line_may_wait) {
    FakeVolume* fake = nullptr;
    std::unique_ptr<renamer::Directory> directory;
    const ToldSteps told;
    Row row{kind, &s};
    row.line_may_wait = line_may_wait;
    const Outcome outcome = run(row, fake, directory, told);
    Calls calls;
    for (const Call call : kEveryCall) calls.by_kind[call] = fake->calls(call) - outcome.calls_before.at(call);
    calls.total = static_cast<int>(fake->journal().size() - outcome.journal_before);
    return calls;
}

std::vector<Row> every_row(const VolumeKind& kind, const Scenario& s, bool line_may_wait) {
    const Calls quiet = calls_of_a_quiet_run(kind, s, line_may_wait);
    std::vector<Row> rows{Row{kind, &s}};
    // A racer may make the rules take more calls than a quiet run: two more
    // moments than the quiet calls.
    for (const Racer racer : {Racer::takes_the_new_name, Racer::stages_a_fold, Racer::takes_the_old_name,
                              Racer::removes_the_old_name, Racer::takes_a_temporary_name, Racer::kills})
        for (int call = 1; call <= quiet.total + 2; ++call)
            for (const Moment moment : {Moment::before, Moment::after}) {
                Row row{kind, &s, racer, call, moment};
                rows.push_back(row);
            }
    for (const Call call : kEveryCall)
        for (int nth = 1; nth <= quiet.by_kind.at(call); ++nth)
            for (const int error : kErrors) {
                // A status or an unlink that says a name is free where it is
                // taken is a volume's lie that no rule can see through.
                if ((call == Call::status || call == Call::unlink) && error == ENOENT) continue;
                Row row{kind, &s};
                row.failing = call;
                row.failing_nth = nth;
                row.error = error;
                rows.push_back(row);
            }
    return rows;
}

class RenameRulesOnEveryVolume : public ::testing::TestWithParam<VolumeKind> {};

TEST_P(RenameRulesOnEveryVolume, NeverReplaceLoseOrMisreportWhateverRacesOrFails) {
    int rows = 0;
    for (const Scenario& s : every_scenario()) {
        for (const bool line_may_wait : {false, true})
            for (Row row : every_row(GetParam(), s, line_may_wait)) {
                row.line_may_wait = line_may_wait;
                FakeVolume* fake = nullptr;
                std::unique_ptr<renamer::Directory> directory;
                const ToldSteps told;
                const Outcome outcome = run(row, fake, directory, told);
                const std::string broken = broken_promise(row, outcome, *fake, *directory, told);
                EXPECT_EQ(broken, "") << row.describe() << "\n" << journal_of(*fake);
                ++rows;
            }
    }
    EXPECT_GT(rows, 100) << "the table lost its rows";
}

// A name the run knows as another entry's fails at once: no step through a
// temporary name, whatever its letters, also where the run has seen the
// volume fold them (its listing holding both spellings, as another system
// may have written them). Two spellings of one name can be two entries only
// where the volume keeps case.
TEST_P(RenameRulesOnEveryVolume, ANameTheRunKnowsFailsAtOnceWithoutATemporaryName) {
    const bool folds = GetParam().spelling != Spelling::exact;
    for (const Renames& made_before :
         {Renames{}, Renames{{"a.text1", "A.TEXT1"}, {"a.text2", "A.TEXT2"}, {"a.text3", "A.TEXT3"}}}) {
        auto volume = std::make_unique<FakeVolume>(GetParam());
        FakeVolume& fake = *volume;
        const std::string taken = folds && made_before.empty() ? "B.txt" : "A.TXT";
        fake.add_file("a.txt", "a.txt");
        fake.add_file(taken, taken);
        for (const auto& [from, to] : made_before) fake.add_file(from, from);
        const renamer::Directory directory("/fake", handing_over(std::move(volume)));
        directory.list();
        for (const auto& [from, to] : made_before) renamer::rename_entry(directory, from, to);
        const std::size_t before = fake.journal().size();
        try {
            renamer::rename_entry(directory, "a.txt", taken);
            ADD_FAILURE() << "reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(e.error_number(), EEXIST);
        }
        for (std::size_t i = before; i < fake.journal().size(); ++i) {
            const CallRecord& call = fake.journal()[i];
            EXPECT_FALSE(is_temporary(call.a) || is_temporary(call.b)) << journal_of(fake);
        }
        EXPECT_EQ(fake.label_at("a.txt"), "a.txt") << journal_of(fake);
        EXPECT_EQ(fake.label_at(taken), taken) << journal_of(fake);
    }
}

// Once a plain rename has failed where the run had learnt it would do, the
// full rule takes that entry and every later one: each through a temporary
// name again, and each renamed.
TEST(RenameRulesOnFatThroughFuse, AFailedPlainRenameSendsTheRestOfTheRunTheFullWay) {
    auto volume = std::make_unique<FakeVolume>(every_volume_kind()[4]);
    FakeVolume& fake = *volume;
    ASSERT_STREQ(every_volume_kind()[4].name, "fat_through_fuse");
    const std::vector<std::string> names{"a.tx1", "a.tx2", "a.tx3", "a.tx4", "a.tx5"};
    for (const std::string& name : names) fake.add_file(name, name);
    const renamer::Directory directory("/fake", handing_over(std::move(volume)));
    directory.list();
    renamer::rename_entry(directory, "a.tx1", "A.TX1");  // the letters: through a temporary name,
    renamer::rename_entry(directory, "a.tx2", "A.TX2");  // twice
    renamer::rename_entry(directory, "a.tx3", "A.TX3");  // a plain rename, checked
    fake.fail(Call::rename, fake.calls(Call::rename) + 1, EIO);
    for (const std::string& name : {names[3], names[4]}) {
        const std::size_t before = fake.journal().size();
        const std::string to = renamer::name_in_case(name, renamer::LetterCase::upper);
        renamer::rename_entry(directory, name, to);
        bool through_temporary = false;
        for (std::size_t i = before; i < fake.journal().size(); ++i)
            through_temporary = through_temporary || is_temporary(fake.journal()[i].b);
        EXPECT_TRUE(through_temporary) << name << "\n" << journal_of(fake);
        EXPECT_EQ(fake.label_at(to), name) << journal_of(fake);
    }
}

// A plain rename standing for the whole rule is read back at once and
// recorded like any other: the entry can be put back under its old name, as
// after a lost log line, and its new name is then free again for the run.
TEST(RenameRulesOnFatThroughFuse, ARenameByOnePlainRenameIsReadBackAndCanBePutBack) {
    auto volume = std::make_unique<FakeVolume>(every_volume_kind()[4]);
    FakeVolume& fake = *volume;
    ASSERT_STREQ(every_volume_kind()[4].name, "fat_through_fuse");
    for (const char* name : {"a.tx1", "a.tx2", "a.tx3", "a.tx4"}) fake.add_file(name, name);
    const renamer::Directory directory("/fake", handing_over(std::move(volume)));
    directory.list();
    renamer::rename_entry(directory, "a.tx1", "A.TX1");  // folded once: through a temporary name
    renamer::rename_entry(directory, "a.tx2", "A.TX2");  // twice: the fold is learnt
    renamer::rename_entry(directory, "a.tx3", "A.TX3");  // a plain rename tried, read back
    const std::size_t calls = fake.journal().size();
    renamer::rename_entry(directory, "a.tx4", "A.TX4");
    ASSERT_EQ(fake.journal().size(), calls + 2) << journal_of(fake);
    EXPECT_EQ(fake.journal()[calls].call, Call::rename) << journal_of(fake);
    EXPECT_EQ(fake.journal()[calls + 1].call, Call::list) << journal_of(fake);
    EXPECT_TRUE(directory.knows_name("A.TX4"));
    EXPECT_FALSE(directory.knows_name("a.tx4"));
    renamer::rename_entry(directory, "A.TX4", "a.tx4");
    EXPECT_EQ(fake.label_at("a.tx4"), "a.tx4") << journal_of(fake);
}

// Another process stages what a folding volume shows (taking a new name
// before the rename and freeing it once the entry has moved away), then
// puts its own files under the new names of later renames in the same
// letters. Once is never proof, on any volume: nothing of it is replaced.
// Where the volume takes the no-replace flag or hard links, no plain rename
// is ever made, however often it stages.
TEST_P(RenameRulesOnEveryVolume, AFoldStagedByAnotherProcessReplacesNothing) {
    const VolumeKind& kind = GetParam();
    if (kind.spelling != Spelling::exact) return;  // the two spellings are one entry there
    for (const int staged : {1, 5}) {
        if (staged > 1 && kind.no_replace_refused && kind.hard_links_refused) continue;  // the window docs name
        auto volume = std::make_unique<FakeVolume>(kind);
        FakeVolume& fake = *volume;
        const std::vector<std::string> names{"ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7"};
        for (const std::string& name : names) fake.add_file(name, name);
        const renamer::Directory directory("/fake", handing_over(std::move(volume)));
        directory.list();
        std::string staging;  // the new name the racer holds until the entry moves away
        fake.racer = [&staging](FakeVolume& v, Moment moment, const CallRecord& call) {
            if (moment == Moment::after && call.result == 0 && is_temporary(call.b) && !staging.empty() &&
                v.label_at(staging) == kRacersLabel) {
                v.remove(staging);
                staging.clear();
            }
        };
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            const std::string to = renamer::name_in_case(names[i], renamer::LetterCase::upper);
            fake.add_file(to, kRacersLabel);
            if (i < staged) staging = to;
            try {
                renamer::rename_entry(directory, names[i], to);
                if (i >= staged) ADD_FAILURE() << names[i] << " reported as renamed onto the racer's file";
            } catch (const renamer::FsError& e) {
                EXPECT_EQ(e.error_number(), EEXIST) << names[i];
            }
            if (i >= staged) {
                EXPECT_EQ(fake.label_at(to), kRacersLabel) << journal_of(fake);
            }
        }
        EXPECT_TRUE(fake.losses().empty()) << journal_of(fake);
        // Only where the full rule itself ends in a test just before a plain rename.
        if (!kind.no_replace_refused || !kind.hard_links_refused) {
            EXPECT_EQ(fake.calls(Call::rename), 0) << journal_of(fake);
        }
    }
}

// The steps' lines in the order told, temporary names as "T".
class RecordedLines final : public renamer::RenameSteps {
public:
    void through_temporary_name(const std::string& from, const std::string&, const std::string& to) const override {
        lines.push_back("through: " + from + " -> T -> " + to);
    }
    void before_unchecked_rename(const std::string& from, const std::string& to) const override {
        if (from == failing_before) throw renamer::FsError(EIO, "the log failed");
        lines.push_back("unchecked: " + from + " -> " + to);
    }
    void checked(const std::string& from, const std::string& to) const override {
        lines.push_back("renamed: " + from + " -> " + to);
    }
    mutable std::vector<std::string> lines;
    std::string failing_before;  // the line told before this entry's rename fails
};

// A batch read back on a volume with its own spelling of 8.3 names: the
// renames before the short name get their lines after the read, in order
// with a line of the run's own met between them; the short name is found
// under its own spelling and goes back with the rename after it, each told,
// and the check fails for it. Nothing is told renamed that the folder does
// not list.
TEST(RenameRulesOnAVolumeWithItsOwnSpellingOfShortNames, ABatchIsReadBackBeforeItsLinesAndPutBackFromItsFirstMisplaced) {
    auto volume = std::make_unique<FakeVolume>(every_volume_kind()[8]);
    FakeVolume& fake = *volume;
    ASSERT_STREQ(every_volume_kind()[8].name, "keeps_short_names_lower");
    const std::vector<std::string> names{"notatki.text1", "notatki.text2", "notatki.text3", "notatki.text4",
                                         "notatki.text5", "notatki.txt",   "notatki.text6"};
    for (const std::string& name : names) fake.add_file(name, name);
    const RecordedLines lines;
    const renamer::Directory directory("/fake", handing_over(std::move(volume)), &lines);
    directory.list();
    const auto upper = [](const std::string& name) { return renamer::name_in_case(name, renamer::LetterCase::upper); };
    // Two renames show the fold, a third tries a plain rename: each logged by the caller.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(renamer::rename_entry_line_may_wait(directory, names[i], upper(names[i])));
    std::vector<std::string> own;
    const auto own_line = [&own](const std::string& name) { own.push_back(name); };
    renamer::write_after_unchecked_renames(directory, "INNY", own_line);  // nothing waits: at once
    EXPECT_EQ(own, std::vector<std::string>{"INNY"});
    lines.lines.clear();
    for (int i = 3; i < 7; ++i) {
        EXPECT_TRUE(renamer::rename_entry_line_may_wait(directory, names[i], upper(names[i]))) << journal_of(fake);
        if (i == 4) renamer::write_after_unchecked_renames(directory, "POMINIĘTY", own_line);
    }
    EXPECT_EQ(own, std::vector<std::string>{"INNY"});  // it waits behind the renames
    try {
        renamer::check_unchecked_renames(directory);
        ADD_FAILURE() << "the short name reported as renamed";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string(std::strerror(EINVAL)) + ": '/fake/notatki.txt' -> '/fake/NOTATKI.TXT'");
    }
    EXPECT_EQ(own, (std::vector<std::string>{"INNY", "POMINIĘTY"}));
    EXPECT_EQ(lines.lines, (std::vector<std::string>{
                               "unchecked: notatki.text4 -> NOTATKI.TEXT4",
                               "unchecked: notatki.text5 -> NOTATKI.TEXT5",
                               "unchecked: notatki.txt -> NOTATKI.TXT",
                               "unchecked: notatki.text6 -> NOTATKI.TEXT6",
                               "renamed: notatki.text4 -> NOTATKI.TEXT4",
                               "renamed: notatki.text5 -> NOTATKI.TEXT5",
                               "through: NOTATKI.TXT -> T -> notatki.txt",
                               "renamed: NOTATKI.TXT -> notatki.txt",
                               "through: NOTATKI.TEXT6 -> T -> notatki.text6",
                               "renamed: NOTATKI.TEXT6 -> notatki.text6",
                           }))
        << journal_of(fake);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fake.label_at(i < 5 ? upper(names[i]) : names[i]), names[i]) << journal_of(fake);
    EXPECT_EQ(fake.names().size(), names.size()) << journal_of(fake);
}

// The line told before a plain rename fails: nothing of that entry moved,
// and the renames that wait before it are read back and told first, so that
// no entry is left renamed behind that failure without its line.
TEST(RenameRulesOnFatThroughFuse, ALineThatFailsBeforeAPlainRenameTellsThoseWaitingFirst) {
    auto volume = std::make_unique<FakeVolume>(every_volume_kind()[4]);
    FakeVolume& fake = *volume;
    ASSERT_STREQ(every_volume_kind()[4].name, "fat_through_fuse");
    const std::vector<std::string> names{"a.text1", "a.text2", "a.text3", "a.text4", "a.text5", "a.text6"};
    for (const std::string& name : names) fake.add_file(name, name);
    RecordedLines lines;
    lines.failing_before = "a.text6";
    const renamer::Directory directory("/fake", handing_over(std::move(volume)), &lines);
    directory.list();
    const auto upper = [](const std::string& name) { return renamer::name_in_case(name, renamer::LetterCase::upper); };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(renamer::rename_entry_line_may_wait(directory, names[i], upper(names[i])));
    lines.lines.clear();
    for (int i = 3; i < 5; ++i) EXPECT_TRUE(renamer::rename_entry_line_may_wait(directory, names[i], upper(names[i])));
    EXPECT_THROW(renamer::rename_entry_line_may_wait(directory, names[5], upper(names[5])), renamer::FsError);
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"unchecked: a.text4 -> A.TEXT4", "unchecked: a.text5 -> A.TEXT5",
                                                     "renamed: a.text4 -> A.TEXT4", "renamed: a.text5 -> A.TEXT5"}))
        << journal_of(fake);
    EXPECT_EQ(fake.label_at("a.text6"), "a.text6") << journal_of(fake);
    EXPECT_TRUE(directory.unchecked_renames().waiting.empty());
}

// A change of case refused because its new name holds another entry (one
// made after the listing, on a volume that keeps case) teaches the run
// nothing: the next one in the same letters is refused the same way, and
// no entry is replaced.
TEST_P(RenameRulesOnEveryVolume, ARefusedChangeOfCaseTeachesNothing) {
    if (GetParam().spelling != Spelling::exact) return;  // two spellings are one entry elsewhere
    auto volume = std::make_unique<FakeVolume>(GetParam());
    FakeVolume& fake = *volume;
    for (const char* name : {"abc", "bca", "cab"}) fake.add_file(name, name);
    const renamer::Directory directory("/fake", handing_over(std::move(volume)));
    directory.list();
    for (const char* name : {"ABC", "BCA", "CAB"}) fake.add_file(name, kRacersLabel);
    for (const auto& [from, to] : Renames{{"abc", "ABC"}, {"bca", "BCA"}, {"cab", "CAB"}}) {
        try {
            renamer::rename_entry(directory, from, to);
            ADD_FAILURE() << from << " reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(e.error_number(), EEXIST) << from;
        }
        EXPECT_EQ(fake.label_at(from), from) << journal_of(fake);
        EXPECT_EQ(fake.label_at(to), kRacersLabel) << journal_of(fake);
    }
    EXPECT_TRUE(fake.losses().empty()) << journal_of(fake);
}

// A name is bytes up to its end: one holding a NUL byte would reach the
// system cut short, as another name.
TEST_P(RenameRulesOnEveryVolume, RefusesANameHoldingANulByteAndTouchesNothing) {
    auto volume = std::make_unique<FakeVolume>(GetParam());
    FakeVolume& fake = *volume;
    fake.add_file("a", "a");
    fake.add_file("b", "b");
    const renamer::Directory directory("/fake", handing_over(std::move(volume)));
    directory.list();
    for (const auto& [from, to] :
         {std::pair{std::string("a\0x", 3), std::string("c")}, std::pair{std::string("a"), std::string("b\0c", 3)}}) {
        try {
            renamer::rename_entry(directory, from, to);
            ADD_FAILURE() << "reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(e.error_number(), EINVAL);
        }
    }
    EXPECT_EQ(fake.journal().size(), 1u) << journal_of(fake);  // the listing alone
    EXPECT_EQ(fake.names(), (std::vector<std::string>{"a", "b"}));
}

// With nothing in its way a rename to a free name succeeds on every volume,
// a change of case alone included (σ and ς alike, where the volume numbers
// each spelling as another inode); a volume that stores upper case alone
// cannot take a lower-case spelling.
TEST_P(RenameRulesOnEveryVolume, ARenameToAFreeNameSucceeds) {
    const VolumeKind& kind = GetParam();
    for (const Scenario& s : every_scenario()) {
        const bool taken = std::string(s.name) == "to_a_taken_name" ||
                           ((std::string(s.name) == "to_another_spelling_of_a_taken_name" ||
                             std::string(s.name) == "to_a_taken_name_after_three_in_its_letters") &&
                            kind.spelling != Spelling::exact);
        const bool case_only = renamer::name_in_case(s.from, renamer::LetterCase::upper) ==
                               renamer::name_in_case(s.to, renamer::LetterCase::upper);
        // A volume that keeps its own spelling of the new name refuses it.
        const bool spelling_refused = case_only && FakeVolume(kind).stored_spelling(s.to) != s.to;
        FakeVolume* fake = nullptr;
        std::unique_ptr<renamer::Directory> directory;
        const ToldSteps told;
        const Outcome outcome = run(Row{kind, &s}, fake, directory, told);
        EXPECT_EQ(outcome.renamed, !taken && !spelling_refused) << s.name << ": " << outcome.failure << "\n"
                                                                << journal_of(*fake);
    }
}

// A directory that cannot be read after the second step leaves the spelling
// unknown: the entry goes back, and the failure is the read's.
TEST_P(RenameRulesOnEveryVolume, AnUnreadableDirectoryAfterTheSecondStepPutsTheEntryBackWithTheReadsError) {
    if (GetParam().spelling == Spelling::exact) return;  // no second step there
    const Scenario& s = every_scenario()[1];             // case_only_to_upper
    Row row{GetParam(), &s};
    row.failing = Call::list;
    row.failing_nth = 1;
    row.error = EIO;
    FakeVolume* fake = nullptr;
    std::unique_ptr<renamer::Directory> directory;
    const ToldSteps told;
    const Outcome outcome = run(row, fake, directory, told);
    EXPECT_EQ(outcome.failure.rfind(std::strerror(EIO), 0), 0u) << outcome.failure;
    EXPECT_EQ(fake->names_by_label()[s.from], std::vector<std::string>{fake->stored_spelling(s.from)});
}

// The put-back after an unreadable directory cannot make its first move: the
// entry is under the new name, and the failure says so.
TEST(RenameRulesOnFatThroughFuse, APutBackThatCannotStartSaysTheEntryIsUnderTheNewName) {
    auto volume = std::make_unique<FakeVolume>(every_volume_kind()[4]);
    FakeVolume& fake = *volume;
    ASSERT_STREQ(every_volume_kind()[4].name, "fat_through_fuse");
    fake.add_file("Notatki.txt", "N");
    const renamer::Directory directory("/fake", handing_over(std::move(volume)));
    directory.list();
    fake.fail(Call::list, 2, EIO);    // the spelling check's read
    fake.fail(Call::rename, 3, EIO);  // away, there, and the put-back's first move
    try {
        renamer::rename_entry(directory, "Notatki.txt", "NOTATKI.TXT");
        ADD_FAILURE() << "reported as renamed";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(std::string(e.what()), "Input/output error: '/fake/Notatki.txt' -> '/fake/NOTATKI.TXT'; "
                                         "wpis pozostał pod nazwą: '/fake/NOTATKI.TXT'");
    }
    EXPECT_EQ(fake.names(), std::vector<std::string>{"NOTATKI.TXT"}) << journal_of(fake);
}

INSTANTIATE_TEST_SUITE_P(, RenameRulesOnEveryVolume, ::testing::ValuesIn(every_volume_kind()),
                         [](const ::testing::TestParamInfo<VolumeKind>& info) { return info.param.name; });

}  // namespace
