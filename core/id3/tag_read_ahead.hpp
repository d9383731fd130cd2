#pragma once
// Reads the tags of a run's MP3 files on a thread of its own, a bounded number
// of files ahead of the renames, and hands them over in the run's order. The
// renames themselves stay on the caller's thread, in order; the reading only
// overlaps them, so that a file's open and read no longer wait for the
// previous file's renames and log lines. Where files must not be read ahead
// (their change times cannot tell a rewrite), each is still read on that
// thread, but only once the caller asks for it: a slow volume's read then
// keeps the caller waiting in ready_within(), where it can stay responsive,
// not blocked in the read itself.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace renamer {

// What is read for one file is a `Tags`, for which `held_bytes(const Tags&)`
// tells roughly how many bytes of storage it holds beyond its own size.
template <typename Tags>
class ReadAhead {
public:
    using Reader = std::function<Tags(const std::string& name)>;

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
    // in order, on a thread of their own: ahead of their turn where `ahead`,
    // otherwise each at its turn, once ready_within() or next() asks for it.
    // Where no thread can be started, each file is read in next().
    ReadAhead(const std::vector<const std::string*>& names, Reader read, bool ahead = true);
    ReadAhead(std::vector<const std::string*>&&, Reader, bool = true) = delete;  // would dangle
    // Stops the reading where it stands; files not asked for stay unread
    // beyond those already read ahead.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether next() has its result without waiting, after waiting at most
    // `timeout` for it; whatever is read by then is handed over. A caller
    // that must stay responsive asks this between other work until it holds.
    // Read at its turn, the next file's read starts here.
    bool ready_within(std::chrono::milliseconds timeout);

    // Whether each file is read at its turn, so that what next() gives is
    // as the file is now.
    bool reads_at_turn() const { return at_turn_; }

    // The tags of the next name, as `read` gave them; throws what it threw.
    // Waits for the reading thread where ready_within() did not hold.
    Tags next();

private:
    struct Result {
        std::optional<Tags> tags;
        std::exception_ptr failure;
        std::size_t bytes = 0;  // what it holds, roughly, for the bound
    };
    static Result read_one(const Reader& read, const std::string& name);
    void read_all();
    // Whether the reader must wait before it reads the file at `index`.
    bool reader_must_wait(std::size_t index) const {
        if (at_turn_) return index >= asked_for_;
        return ready_.size() >= kDepth || waiting_bytes_ >= kMaxWaitingBytes;
    }
    // Takes what is read; waits for a batch first (for ever without a
    // timeout) where nothing is, the file at `wanted` asked for where read
    // at its turn. False when nothing could be taken.
    bool take_ready(std::optional<std::chrono::milliseconds> timeout, std::size_t wanted);

    const std::vector<const std::string*>& names_;
    const Reader read_;
    const bool at_turn_;
    std::size_t handed_over_ = 0;

    std::mutex mutex_;
    std::condition_variable result_ready_;
    std::condition_variable room_made_;
    // Vectors that swap their storage back and forth: once each has held a
    // batch, handing results over allocates nothing.
    std::vector<Result> ready_;
    std::size_t waiting_bytes_ = 0;  // of ready_
    std::size_t asked_for_ = 0;      // read at its turn: the files the caller asked for
    std::vector<Result> taken_;      // the caller's alone: taken from ready_, asked for up to taken_next_
    std::size_t taken_next_ = 0;
    bool nothing_taken() const { return taken_next_ == taken_.size(); }
    bool caller_waiting_ = false;
    bool reader_waiting_ = false;
    bool stop_ = false;
    bool reader_broke_ = false;  // the thread itself failed: no more results from it
    bool reader_done_ = false;   // every name has its result
    std::thread thread_;         // not joinable: reading when asked for
};

template <typename Tags>
ReadAhead<Tags>::ReadAhead(const std::vector<const std::string*>& names, Reader read, bool ahead)
    : names_(names), read_(std::move(read)), at_turn_(!ahead) {
    if (names_.empty()) return;
    try {
        thread_ = std::thread(&ReadAhead::read_all, this);
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): read when asked.
    }
}

template <typename Tags>
ReadAhead<Tags>::~ReadAhead() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_made_.notify_one();
    thread_.join();
}

template <typename Tags>
typename ReadAhead<Tags>::Result ReadAhead<Tags>::read_one(const Reader& read, const std::string& name) {
    // What a result holds besides its values: the entry itself.
    constexpr std::size_t kOverhead = sizeof(Result);
    try {
        Tags tags = read(name);
        const std::size_t bytes = kOverhead + held_bytes(tags);
        return {std::move(tags), nullptr, bytes};
    } catch (const std::exception& e) {
        return {std::nullopt, std::current_exception(), kOverhead + std::char_traits<char>::length(e.what())};
    } catch (...) {
        return {std::nullopt, std::current_exception(), kOverhead};
    }
}

template <typename Tags>
void ReadAhead<Tags>::read_all() {
    try {
        for (std::size_t index = 0; index < names_.size(); ++index) {
            {
                std::unique_lock lock(mutex_);
                if (reader_must_wait(index)) {
                    // Woken only once the caller has taken what waits, so
                    // that the two threads seldom wake each other.
                    reader_waiting_ = true;
                    room_made_.wait(lock, [this, index] { return stop_ || !reader_must_wait(index); });
                    reader_waiting_ = false;
                }
                if (stop_) return;
            }
            Result result = read_one(read_, *names_[index]);
            const std::lock_guard lock(mutex_);
            waiting_bytes_ += result.bytes;
            ready_.push_back(std::move(result));
            if (index + 1 == names_.size()) reader_done_ = true;
            if (caller_waiting_ && (reader_done_ || ready_.size() >= kBatch || at_turn_)) result_ready_.notify_one();
        }
    } catch (...) {
        // Only the hand-over itself can get here (out of memory): the caller
        // reads the files that have no result yet itself.
        const std::lock_guard lock(mutex_);
        reader_broke_ = true;
        if (caller_waiting_) result_ready_.notify_one();
    }
}

template <typename Tags>
Tags ReadAhead<Tags>::next() {
    if (handed_over_ >= names_.size()) throw std::logic_error("no more files to read the tags of");
    const std::string& name = *names_[handed_over_++];
    if (!thread_.joinable()) return read_(name);

    if (nothing_taken()) take_ready(std::nullopt, handed_over_ - 1);
    if (nothing_taken()) return read_(name);  // the reader broke before this file
    Result& result = taken_[taken_next_++];
    if (result.failure) std::rethrow_exception(std::move(result.failure));
    return std::move(*result.tags);
}

template <typename Tags>
bool ReadAhead<Tags>::ready_within(std::chrono::milliseconds timeout) {
    if (!thread_.joinable() || !nothing_taken() || handed_over_ >= names_.size()) return true;
    return take_ready(timeout, handed_over_);
}

// Everything read so far at once: the lock is taken once per batch, not once
// per file, so that the reader seldom finds it held.
template <typename Tags>
bool ReadAhead<Tags>::take_ready(std::optional<std::chrono::milliseconds> timeout, std::size_t wanted) {
    std::unique_lock lock(mutex_);
    if (at_turn_ && asked_for_ <= wanted) {
        asked_for_ = wanted + 1;
        if (reader_waiting_) room_made_.notify_one();
    }
    if (ready_.empty() && !reader_broke_) {
        caller_waiting_ = true;
        const auto batch_or_end = [this] {
            return ready_.size() >= kBatch || reader_done_ || reader_broke_ || (at_turn_ && !ready_.empty());
        };
        if (timeout)
            result_ready_.wait_for(lock, *timeout, batch_or_end);
        else
            result_ready_.wait(lock, batch_or_end);
        caller_waiting_ = false;
    }
    // A thread that broke has no more results: the caller reads the rest.
    if (ready_.empty()) return reader_broke_;
    taken_.clear();  // all asked for
    taken_next_ = 0;
    taken_.swap(ready_);
    waiting_bytes_ = 0;
    if (reader_waiting_) room_made_.notify_one();
    return true;
}

}  // namespace renamer
