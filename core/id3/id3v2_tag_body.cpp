#include "core/id3/id3v2_tag_body.hpp"

#include <algorithm>

namespace renamer {

void Id3v2TagBody::start(FileWindow& file, off_t offset, std::size_t size, bool unsynchronised) {
    file_ = &file;
    offset_ = offset;
    size_ = size;
    unsynchronised_ = unsynchronised;
    decoded_.clear();
    decoded_start_ = 0;
    stored_next_ = 0;
    after_ff_ = false;
}

void Id3v2TagBody::decode_until(std::size_t end) {
    while (decoded_start_ + decoded_.size() < end && stored_next_ < size_) {
        const std::size_t piece = std::min(FileWindow::kStep, size_ - stored_next_);
        const std::string_view stored = file_->bytes(offset_ + static_cast<off_t>(stored_next_), piece);
        if (stored.empty()) {
            stored_next_ = size_;  // the file has shrunk
            return;
        }
        for (const char c : stored) {
            // The zero byte that follows 0xFF was put there only to break a
            // false sync; the byte after it is read as it is.
            if (after_ff_ && c == '\0') {
                after_ff_ = false;
                continue;
            }
            decoded_.push_back(c);
            after_ff_ = static_cast<unsigned char>(c) == 0xFF;
        }
        stored_next_ += stored.size();
    }
}

std::string_view Id3v2TagBody::decoded_bytes(std::size_t position, std::size_t length) {
    length = std::min(length, kMaxAsk);
    if (!unsynchronised_) {
        if (position >= size_) return {};
        return file_->bytes(offset_ + static_cast<off_t>(position), std::min(length, size_ - position));
    }
    // Bytes before `position` are never asked for again.
    const std::size_t drop = std::min(decoded_.size(), position - std::min(position, decoded_start_));
    decoded_.erase(0, drop);
    decoded_start_ += drop;
    while (decoded_start_ < position && stored_next_ < size_) {
        decode_until(position);
        const std::size_t more = std::min(decoded_.size(), position - decoded_start_);
        decoded_.erase(0, more);
        decoded_start_ += more;
    }
    if (decoded_start_ < position) return {};
    decode_until(position + length);
    return std::string_view(decoded_).substr(0, length);
}

}  // namespace renamer

namespace renamer {

bool Id3v2TagBody::holds(std::size_t length) {
    if (!unsynchronised_ || length <= decoded_start_ + decoded_.size()) {
        return unsynchronised_ || length <= size_;
    }
    // Counted without being kept: the bytes between are never asked for.
    std::size_t decoded = decoded_start_ + decoded_.size();
    bool after_ff = after_ff_;
    for (std::size_t stored = stored_next_; stored < size_ && decoded < length;) {
        const std::string_view piece =
            file_->bytes(offset_ + static_cast<off_t>(stored), std::min(FileWindow::kStep, size_ - stored));
        if (piece.empty()) return false;
        for (const char c : piece) {
            if (after_ff && c == '\0') {
                after_ff = false;
                continue;
            }
            ++decoded;
            after_ff = static_cast<unsigned char>(c) == 0xFF;
        }
        stored += piece.size();
    }
    return decoded >= length;
}

}  // namespace renamer
