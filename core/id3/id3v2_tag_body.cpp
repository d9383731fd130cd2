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
    counted_ = {};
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

bool Id3v2TagBody::skip_decoded(DecodeState& state, std::size_t target) {
    while (state.decoded < target && state.stored < size_) {
        const std::string_view piece =
            file_->bytes(offset_ + static_cast<off_t>(state.stored), std::min(FileWindow::kStep, size_ - state.stored));
        if (piece.empty()) return false;
        std::size_t used = 0;
        for (; used < piece.size() && state.decoded < target; ++used) {
            const char c = piece[used];
            if (state.after_ff && c == '\0') {
                state.after_ff = false;
                continue;
            }
            ++state.decoded;
            state.after_ff = static_cast<unsigned char>(c) == 0xFF;
        }
        state.stored += used;
    }
    return true;
}

std::string_view Id3v2TagBody::decoded_bytes(std::size_t position, std::size_t length) {
    length = std::min(length, kMaxAsk);
    if (!unsynchronised_) {
        if (position >= size_) return {};
        return file_->bytes(offset_ + static_cast<off_t>(position), std::min(length, size_ - position));
    }
    const std::size_t decoded_end = decoded_start_ + decoded_.size();
    if (position <= decoded_end) {
        // Bytes before `position` are never asked for again.
        const std::size_t drop = position - std::min(position, decoded_start_);
        decoded_.erase(0, drop);
        decoded_start_ += drop;
    } else {
        // Nothing held is wanted: the bytes up to `position` are counted
        // through, from where holds() got to where that is nearer.
        DecodeState state{stored_next_, decoded_end, after_ff_};
        if (counted_.decoded > state.decoded && counted_.decoded <= position) state = counted_;
        decoded_.clear();
        if (!skip_decoded(state, position)) state.stored = size_;  // the file has shrunk
        stored_next_ = state.stored;
        decoded_start_ = state.decoded;
        after_ff_ = state.after_ff;
        if (decoded_start_ < position) return {};
    }
    decode_until(position + length);
    return std::string_view(decoded_).substr(0, length);
}

}  // namespace renamer

namespace renamer {

bool Id3v2TagBody::holds(std::size_t length) {
    if (!unsynchronised_) return length <= size_;
    DecodeState state{stored_next_, decoded_start_ + decoded_.size(), after_ff_};
    if (length <= state.decoded) return true;
    // Counted without being kept: the bytes between are never asked for.
    if (counted_.decoded > state.decoded && counted_.decoded <= length) state = counted_;
    if (!skip_decoded(state, length) || state.decoded < length) return false;
    counted_ = state;
    return true;
}

}  // namespace renamer
