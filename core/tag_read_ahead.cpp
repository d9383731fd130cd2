#include "core/tag_read_ahead.hpp"

#include <string>
#include <stdexcept>
#include <system_error>

namespace renamer {

TagReadAhead::TagReadAhead(const std::vector<const std::string*>& names, Reader read, bool ahead)
    : names_(names), read_(std::move(read)) {
    if (names_.empty() || !ahead) return;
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

namespace {

std::size_t bytes_of(const Id3Tags::FirstValue* frame) {
    return frame != nullptr && *frame ? static_cast<std::size_t>((*frame)->length()) * sizeof(char16_t) : 0;
}

}  // namespace

TagReadAhead::Result TagReadAhead::read_one(const Reader& read, const std::string& name) {
    // What a result holds besides its values: the entry itself and the
    // strings' own storage.
    constexpr std::size_t kOverhead = sizeof(Result) + 2 * sizeof(icu::UnicodeString);
    try {
        Id3Tags tags = read(name);
        const std::size_t bytes = kOverhead + bytes_of(tags.performer()) + bytes_of(tags.title());
        return {std::move(tags), nullptr, bytes};
    } catch (const std::exception& e) {
        return {std::nullopt, std::current_exception(), kOverhead + std::char_traits<char>::length(e.what())};
    } catch (...) {
        return {std::nullopt, std::current_exception(), kOverhead};
    }
}

void TagReadAhead::read_all() {
    try {
        for (const std::string* const& name : names_) {
            {
                std::unique_lock lock(mutex_);
                if (reader_must_wait()) {
                    // Woken only once the caller has taken what waits, so
                    // that the two threads seldom wake each other.
                    reader_waiting_ = true;
                    room_made_.wait(lock, [this] { return stop_ || !reader_must_wait(); });
                    reader_waiting_ = false;
                }
                if (stop_) return;
            }
            Result result = read_one(read_, *name);
            const std::lock_guard lock(mutex_);
            waiting_bytes_ += result.bytes;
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

    if (nothing_taken()) take_ready(std::nullopt);
    if (nothing_taken()) return read_(name);  // the reader broke before this file
    Result& result = taken_[taken_next_++];
    if (result.failure) std::rethrow_exception(std::move(result.failure));
    return std::move(*result.tags);
}

bool TagReadAhead::ready_within(std::chrono::milliseconds timeout) {
    if (!thread_.joinable() || !nothing_taken() || handed_over_ >= names_.size()) return true;
    return take_ready(timeout);
}

// Everything read so far at once: the lock is taken once per batch, not once
// per file, so that the reader seldom finds it held.
bool TagReadAhead::take_ready(std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock lock(mutex_);
    if (ready_.empty() && !reader_broke_) {
        caller_waiting_ = true;
        const auto batch_or_end = [this] { return ready_.size() >= kBatch || reader_done_ || reader_broke_; };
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
