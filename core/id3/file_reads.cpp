/*
 * Answers requests for a file's bytes from one buffer that holds a single unbroken stretch of it.
 * A call to start sets the file and fills the buffer from offset 0. A request beyond the held
 * stretch moves the window there, keeping the overlap and reading the rest.
 */
#include "core/id3/file_reads.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"

namespace renamer {

[[gnu::always_inline]] inline std::size_t FileWindow::read_at(char* buffer, std::size_t length, off_t offset) {
    std::size_t got = 0;
    if (const int error = file_->read_at(buffer, length, offset, got)) throw_fs_error(error, path_.joined());
    return got;
}

std::string PathForMessages::joined() const { return join_path(directory, name); }

void FileWindow::start(ByteSource& file, off_t size, std::size_t first_read, PathForMessages path) {
    file_ = &file;
    size_ = size;
    path_ = path;
    if (buffer_.size() < kCapacity) buffer_.resize(kCapacity);
    start_ = 0;
    // Emptied before the read, so that one that throws leaves nothing of the previous file held.
    held_ = 0;
    short_read_ = false;
    const std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(size, static_cast<off_t>(first_read)));
    held_ = read_at(buffer_.data(), wanted, 0);
    short_read_ = held_ < wanted;
}

std::string_view FileWindow::bytes_read_on(off_t offset, std::size_t length) {
    length = std::min(length, kCapacity);
    if (offset < 0 || offset >= size_) return {};
    // Cut to the file's end, so the read below never asks past the size given to start.
    length = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(length), size_ - offset));
    const off_t held_end = start_ + static_cast<off_t>(held_);
    if (offset >= start_ && offset + static_cast<off_t>(length) <= held_end)
        return {buffer_.data() + (offset - start_), length};
    // What the file held at the last read is all it holds.
    if (short_read_ && offset >= start_ && offset <= held_end)
        return {buffer_.data() + (offset - start_), static_cast<std::size_t>(held_end - offset)};
    // Bytes already held from `offset` on move to the front; the rest is read.
    std::size_t kept = 0;
    // With bytes 0 to 4095 held, 200 asked at 4000 keep 96; a long file is then read from 4096 for
    // 32672 more, filling kStep.
    if (offset >= start_ && offset < held_end) {
        kept = static_cast<std::size_t>(held_end - offset);
        std::memmove(buffer_.data(), buffer_.data() + (offset - start_), kept);
    }
    start_ = offset;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(std::max(length, kStep)), size_ - offset));
    // Never a negative count: a request that reaches here ends past the held bytes, so wanted
    // exceeds kept.
    const std::size_t got = read_at(buffer_.data() + kept, wanted - kept, offset + static_cast<off_t>(kept));
    held_ = kept + got;
    short_read_ = got < wanted - kept;
    return {buffer_.data(), std::min(length, held_)};
}

}  // namespace renamer
