// The read-ahead hands every file the tags read for it, in order, and reads
// no further ahead than its depth.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/names/entry_name.hpp"
#include "core/id3/id3_reader.hpp"
#include "core/id3/tag_read_ahead.hpp"
#include "hang_watchdog.hpp"
#include "name_values.hpp"
#include "thread_state.hpp"

namespace renamer {

// Found by the read-ahead for the reader's own tags, as the modes' is for theirs.
inline std::size_t held_bytes(const Id3Tags& tags) {
    const auto bytes_of = [](const Id3Tags::FirstValue* frame) {
        return frame != nullptr && *frame ? static_cast<std::size_t>((*frame)->length()) * sizeof(char16_t) : 0;
    };
    return 2 * sizeof(icu::UnicodeString) + bytes_of(tags.performer()) + bytes_of(tags.title());
}

}  // namespace renamer

namespace {

using renamer::Id3Error;
using renamer::Id3Tags;
// The reader's own tags, read ahead as they are.
using TagReadAhead = renamer::ReadAhead<Id3Tags>;

std::vector<std::string> numbered_names(size_t count) {
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(std::to_string(i) + ".mp3");
    return names;
}

std::vector<const std::string*> pointers_to(const std::vector<std::string>& names) {
    std::vector<const std::string*> pointers;
    for (const std::string& name : names) pointers.push_back(&name);
    return pointers;
}

// Tags that say which file they were read from; every seventh file fails.
Id3Tags tags_naming(const std::string& name) {
    if (std::stoul(name) % 7 == 3) throw Id3Error("nie do odczytania: " + name);
    return Id3Tags(Id3Tags::FirstValue{renamer::decode_name(name)}, std::nullopt);
}

TEST(TagReadAhead, HandsEveryFileItsOwnTagsOrFailureInOrder) {
    const HangWatchdog watchdog("the read-ahead's hand-over");
    // Many times its depth, so that the reading thread waits for room and is
    // woken again many times over.
    const std::vector<std::string> names = numbered_names(TagReadAhead::kDepth * 40 + 5);
    const std::vector<const std::string*> pointers = pointers_to(names);
    std::vector<std::atomic<int>> reads(names.size());
    TagReadAhead ahead(pointers, [&](const std::string& name) {
        ++reads[std::stoul(name)];
        return tags_naming(name);
    });
    for (size_t i = 0; i < names.size(); ++i) {
        if (i % 7 == 3) {
            try {
                ahead.next();
                ADD_FAILURE() << names[i] << " was handed tags instead of its failure";
            } catch (const Id3Error& e) {
                EXPECT_EQ(std::string(e.what()), "nie do odczytania: " + names[i]);
            }
            continue;
        }
        const Id3Tags tags = ahead.next();
        ASSERT_NE(tags.performer(), nullptr) << names[i];
        EXPECT_EQ(renamer::encode_name(**tags.performer()), names[i]);
        EXPECT_EQ(tags.title(), nullptr);
    }
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(reads[i].load(), 1) << names[i];
    EXPECT_THROW(ahead.next(), std::logic_error);
}


TEST(TagReadAhead, ReadsNoFurtherAheadThanItsDepthAndStopsWhenDestroyed) {
    const std::vector<std::string> names = numbered_names(TagReadAhead::kDepth * 100);
    const std::vector<const std::string*> pointers = pointers_to(names);
    std::atomic<size_t> reads{0};
    std::atomic<pid_t> reader{0};
    auto ahead = std::make_unique<TagReadAhead>(pointers, [&](const std::string& name) {
        reader = gettid();
        Id3Tags tags(Id3Tags::FirstValue{renamer::decode_name(name)}, std::nullopt);
        ++reads;
        return tags;
    });
    // Nothing is taken: the reader fills its room and must then wait there.
    // Once it has read its depth and sleeps, it can only be waiting for
    // room: a reader that went on past its depth would still be reading, or
    // done with every name. The time limit only ends a broken run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto waits_at_its_depth = [&] { return reads.load() == TagReadAhead::kDepth && thread_sleeps(reader.load()); };
    while (reads.load() <= TagReadAhead::kDepth && !waits_at_its_depth() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(reads.load(), TagReadAhead::kDepth);
    ASSERT_TRUE(thread_sleeps(reader.load())) << "the reader never waited";
    ahead.reset();  // returns although the reader is waiting for room
    EXPECT_EQ(reads.load(), TagReadAhead::kDepth);
}

// Values as large as a frame may make them: the bytes waiting, not their
// count, stop the reading.
TEST(TagReadAhead, ReadsNoFurtherAheadThanItsByteBound) {
    const HangWatchdog watchdog("the read-ahead's hand-over");
    const std::vector<std::string> names = numbered_names(TagReadAhead::kDepth);
    const std::vector<const std::string*> pointers = pointers_to(names);
    const icu::UnicodeString large(65536, U'x', 65536);
    const std::size_t bound = TagReadAhead::kMaxWaitingBytes / (65536 * sizeof(char16_t));
    ASSERT_LT(bound, TagReadAhead::kDepth);
    std::atomic<size_t> reads{0};
    TagReadAhead ahead(pointers, [&](const std::string&) {
        ++reads;
        return Id3Tags(Id3Tags::FirstValue{large}, std::nullopt);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (reads.load() < bound && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Time for a reader that ignored the bound to go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reads.load(), bound);
    // Taking them makes room again.
    ASSERT_TRUE(ahead.ready_within(std::chrono::seconds(30)));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ((*ahead.next().performer())->length(), 65536);
}

// A file whose read takes long (or never ends) keeps back neither the files
// read before it nor the caller, which is told to come back.
TEST(TagReadAhead, HandsOverWhatIsReadWhileALaterReadWaits) {
    const HangWatchdog watchdog("the read-ahead's hand-over");
    const std::vector<std::string> names = numbered_names(3);
    const std::vector<const std::string*> pointers = pointers_to(names);
    std::mutex gate;
    std::unique_lock closed(gate);
    TagReadAhead ahead(pointers, [&](const std::string& name) {
        if (name == "2.mp3") const std::lock_guard wait_for_the_gate(gate);
        return Id3Tags(Id3Tags::FirstValue{renamer::decode_name(name)}, std::nullopt);
    });
    for (const char* name : {"0.mp3", "1.mp3"}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ahead.ready_within(std::chrono::milliseconds(10)) && std::chrono::steady_clock::now() < deadline) {
        }
        EXPECT_EQ(renamer::encode_name(**ahead.next().performer()), name);
    }
    EXPECT_FALSE(ahead.ready_within(std::chrono::milliseconds(10)));
    closed.unlock();
    EXPECT_TRUE(ahead.ready_within(std::chrono::seconds(30)));
    EXPECT_EQ(renamer::encode_name(**ahead.next().performer()), "2.mp3");
}

// Not read ahead: no file is read before the caller asks for it, and each
// is read on the reading thread, so that a slow read leaves the caller free
// to wait in ready_within() rather than in the read.
TEST(TagReadAhead, ReadsEachFileAtItsTurnOffTheCallersThreadWhereNotToReadAhead) {
    const HangWatchdog watchdog("the read-ahead's hand-over");
    const std::vector<std::string> names = numbered_names(3);
    const std::vector<const std::string*> pointers = pointers_to(names);
    std::atomic<size_t> reads{0};
    std::atomic<bool> read_on_callers_thread{false};
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex gate;
    std::unique_lock closed(gate);
    TagReadAhead ahead(
        pointers,
        [&](const std::string& name) {
            if (std::this_thread::get_id() == caller) read_on_callers_thread = true;
            if (name == "1.mp3") const std::lock_guard wait_for_the_gate(gate);
            ++reads;
            return Id3Tags(Id3Tags::FirstValue{renamer::decode_name(name)}, std::nullopt);
        },
        false);
    EXPECT_TRUE(ahead.reads_at_turn());
    for (size_t i = 0; i < names.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time to read ahead, were it to
        EXPECT_EQ(reads.load(), i) << "read before its turn";
        if (i == 1) {
            // A read that does not end keeps the caller waiting no longer than it asks.
            EXPECT_FALSE(ahead.ready_within(std::chrono::milliseconds(20)));
            closed.unlock();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ahead.ready_within(std::chrono::milliseconds(10)) && std::chrono::steady_clock::now() < deadline) {
        }
        EXPECT_EQ(reads.load(), i + 1);
        EXPECT_EQ(renamer::encode_name(**ahead.next().performer()), names[i]);
    }
    EXPECT_FALSE(read_on_callers_thread);
}

// Tags whose move fails on the reading thread, at the hand-over of the file
// named `breaking` (its second move there, the first being into its
// result), as an allocation that fails there would.
std::string breaking;
std::thread::id caller_thread;

struct BreakingTags {
    explicit BreakingTags(std::string n) : name(std::move(n)) {}
    BreakingTags(BreakingTags&& other) : name(std::move(other.name)), moves(other.moves + 1) {
        if (name == breaking && moves == 2 && std::this_thread::get_id() != caller_thread) throw std::bad_alloc();
    }
    std::string name;
    int moves = 0;
};

std::size_t held_bytes(const BreakingTags&) { return 0; }

// The reading thread fails while the caller waits for the first file: the
// caller is woken, reads that file and every later one itself, in order,
// and is told at once that each is ready.
TEST(TagReadAhead, ReadsTheRestItselfOnceTheReadingThreadHasFailed) {
    const HangWatchdog watchdog("a caller waiting for a reading thread that failed");
    const std::vector<std::string> names = numbered_names(5);
    const std::vector<const std::string*> pointers = pointers_to(names);
    breaking = "0.mp3";
    caller_thread = std::this_thread::get_id();
    const pid_t caller = gettid();
    std::atomic<int> read_by_caller{0};
    renamer::ReadAhead<BreakingTags> ahead(pointers, [&](const std::string& name) {
        if (std::this_thread::get_id() == caller_thread) {
            ++read_by_caller;
            return BreakingTags(name);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (name == breaking)  // until the caller waits for it
            while (!thread_sleeps(caller) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return BreakingTags(name);
    });
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            EXPECT_TRUE(ahead.ready_within(std::chrono::seconds(1))) << names[i];
        }
        EXPECT_EQ(ahead.next().name, names[i]);
    }
    EXPECT_EQ(read_by_caller.load(), static_cast<int>(names.size()));
}

TEST(TagReadAhead, NoNamesStartsNothingAndHandsNothingOver) {
    const std::vector<const std::string*> none;
    bool read = false;
    TagReadAhead ahead(none, [&](const std::string&) {
        read = true;
        return Id3Tags();
    });
    EXPECT_THROW(ahead.next(), std::logic_error);
    EXPECT_FALSE(read);
}

}  // namespace
