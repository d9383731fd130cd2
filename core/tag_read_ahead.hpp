#pragma once
// Reads the tags of a run's MP3 files on a thread of its own, a bounded number
// of files ahead of the renames, and hands them over in the run's order. The
// renames themselves stay on the caller's thread, in order; the reading only
// overlaps them, so that a file's open and read no longer wait for the
// previous file's renames and log lines.
#include <chrono>
#include <condition_variable>
#include <cstddef>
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
    // How many bytes of tags and failure texts may wait, read, to be taken;
    // as many again may have been taken. A file's values are bounded (64 KiB
    // a frame, stored), so this holds a few dozen of the largest.
    static constexpr std::size_t kMaxWaitingBytes = 4 * 1024 * 1024;

    // `names` (kept by reference: they must outlive this) are read by `read`,
    // in order, ahead of their turn where `ahead`. Where not, or where no
    // thread can be started, each file is read when asked for.
    TagReadAhead(const std::vector<const std::string*>& names, Reader read, bool ahead = true);
    TagReadAhead(std::vector<const std::string*>&&, Reader, bool = true) = delete;  // would dangle
    // Stops the reading where it stands; files not asked for stay unread
    // beyond those already read ahead.
    ~TagReadAhead();
    TagReadAhead(const TagReadAhead&) = delete;
    TagReadAhead& operator=(const TagReadAhead&) = delete;

    // Whether next() has its result without waiting, after waiting at most
    // `timeout` for it; whatever is read by then is handed over. A caller
    // that must stay responsive asks this between other work until it holds.
    bool ready_within(std::chrono::milliseconds timeout);

    // The tags of the next name, as `read` gave them; throws what it threw.
    // Waits for the reading thread where ready_within() did not hold.
    Id3Tags next();

private:
    struct Result {
        std::optional<Id3Tags> tags;
        std::exception_ptr failure;
        std::size_t bytes = 0;  // what it holds, roughly, for the bound
    };
    static Result read_one(const Reader& read, const std::string& name);
    void read_all();
    bool reader_must_wait() const { return ready_.size() >= kDepth || waiting_bytes_ >= kMaxWaitingBytes; }
    // Takes what is read; waits for a batch first (for ever without a
    // timeout) where nothing is. False when nothing could be taken.
    bool take_ready(std::optional<std::chrono::milliseconds> timeout);

    const std::vector<const std::string*>& names_;
    const Reader read_;
    std::size_t handed_over_ = 0;

    std::mutex mutex_;
    std::condition_variable result_ready_;
    std::condition_variable room_made_;
    // Vectors that swap their storage back and forth: once each has held a
    // batch, handing results over allocates nothing.
    std::vector<Result> ready_;
    std::size_t waiting_bytes_ = 0;  // of ready_
    std::vector<Result> taken_;  // the caller's alone: taken from ready_, asked for up to taken_next_
    std::size_t taken_next_ = 0;
    bool nothing_taken() const { return taken_next_ == taken_.size(); }
    bool caller_waiting_ = false;
    bool reader_waiting_ = false;
    bool stop_ = false;
    bool reader_broke_ = false;  // the thread itself failed: no more results from it
    bool reader_done_ = false;   // every name has its result
    std::thread thread_;                // not joinable: reading when asked for
};

}  // namespace renamer
