#pragma once
// Reads the tags of a run's MP3 files on a thread of its own, a bounded number
// of files ahead of the renames, and hands them over in the run's order. The
// renames themselves stay on the caller's thread, in order; the reading only
// overlaps them, so that a file's open and read no longer wait for the
// previous file's renames and log lines.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/id3_reader.hpp"

namespace renamer {

class TagReadAhead {
public:
    using Reader = std::function<Id3Tags(const std::string& name)>;

    // How many files' tags may wait, read, for the caller to take them; as
    // many again may have been taken and not yet asked for.
    static constexpr std::size_t kDepth = 128;
    // A thread that waits for the other is woken only once this many files
    // can be taken or read (or the reading is over): one wake-up per batch,
    // not per file.
    static constexpr std::size_t kBatch = kDepth / 8;

    // `names` (kept by reference: they must outlive this) are read by `read`,
    // in order. Where no thread can be started, each file is read when asked
    // for.
    TagReadAhead(const std::vector<const std::string*>& names, Reader read);
    TagReadAhead(std::vector<const std::string*>&&, Reader) = delete;  // would dangle
    // Stops the reading where it stands; files not asked for stay unread
    // beyond those already read ahead.
    ~TagReadAhead();
    TagReadAhead(const TagReadAhead&) = delete;
    TagReadAhead& operator=(const TagReadAhead&) = delete;

    // The tags of the next name, as `read` gave them; throws what it threw.
    Id3Tags next();

private:
    struct Result {
        std::optional<Id3Tags> tags;
        std::exception_ptr failure;
    };
    static Result read_one(const Reader& read, const std::string& name);
    void read_all();
    void take_ready();

    const std::vector<const std::string*>& names_;
    const Reader read_;
    std::size_t handed_over_ = 0;

    std::mutex mutex_;
    std::condition_variable result_ready_;
    std::condition_variable room_made_;
    std::deque<Result> ready_;
    std::deque<Result> taken_;  // the caller's alone: taken from ready_, not yet asked for
    bool caller_waiting_ = false;
    bool reader_waiting_ = false;
    bool stop_ = false;
    bool reader_broke_ = false;  // the thread itself failed: no more results from it
    bool reader_done_ = false;   // every name has its result
    std::thread thread_;                // not joinable: reading when asked for
};

}  // namespace renamer
