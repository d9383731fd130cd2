#include "core/tag_read_ahead.hpp"

#include <stdexcept>
#include <system_error>

namespace renamer {

TagReadAhead::TagReadAhead(const std::vector<const std::string*>& names, Reader read)
    : names_(names), read_(std::move(read)) {
    if (names_.empty()) return;
    try {
        thread_ = std::thread(&TagReadAhead::read_all, this);
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): read when asked.
    }
}

TagReadAhead::~TagReadAhead() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_made_.notify_one();
    thread_.join();
}

TagReadAhead::Result TagReadAhead::read_one(const Reader& read, const std::string& name) {
    try {
        return {read(name), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

void TagReadAhead::read_all() {
    try {
        for (const std::string* const& name : names_) {
            {
                std::unique_lock lock(mutex_);
                if (ready_.size() >= kDepth) {
                    // Woken only once the caller has left a batch to go, so
                    // that the two threads seldom wake each other.
                    reader_waiting_ = true;
                    room_made_.wait(lock, [this] { return stop_ || ready_.size() <= kBatch; });
                    reader_waiting_ = false;
                }
                if (stop_) return;
            }
            Result result = read_one(read_, *name);
            const std::lock_guard lock(mutex_);
            ready_.push_back(std::move(result));
            if (&name == &names_.back()) reader_done_ = true;
            if (caller_waiting_ && (reader_done_ || ready_.size() >= kBatch)) result_ready_.notify_one();
        }
    } catch (...) {
        // Only the hand-over itself can get here (out of memory): the caller
        // reads the files that have no result yet itself.
        const std::lock_guard lock(mutex_);
        reader_broke_ = true;
        if (caller_waiting_) result_ready_.notify_one();
    }
}

Id3Tags TagReadAhead::next() {
    if (handed_over_ >= names_.size()) throw std::logic_error("no more files to read the tags of");
    const std::string& name = *names_[handed_over_++];
    if (!thread_.joinable()) return read_(name);

    if (taken_.empty()) take_ready();
    if (taken_.empty()) return read_(name);  // the reader broke before this file
    Result result = std::move(taken_.front());
    taken_.pop_front();
    if (result.failure) std::rethrow_exception(result.failure);
    return std::move(*result.tags);
}

// Everything read so far at once: the lock is taken once per batch, not once
// per file, so that the reader seldom finds it held.
void TagReadAhead::take_ready() {
    std::unique_lock lock(mutex_);
    if (ready_.empty() && !reader_broke_) {
        caller_waiting_ = true;
        result_ready_.wait(lock, [this] { return ready_.size() >= kBatch || reader_done_ || reader_broke_; });
        caller_waiting_ = false;
    }
    taken_.swap(ready_);
    if (reader_waiting_) room_made_.notify_one();
}

}  // namespace renamer
