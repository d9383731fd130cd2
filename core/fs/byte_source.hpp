#pragma once
// The bytes of an opened file, read at offsets: what the ID3 reader reads
// beneath the window it moves along a file. The program reads a file through
// its descriptor; a volume in memory, or a fuzz input, is read where it lies.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/fs/file_descriptor.hpp"

namespace renamer {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `length` bytes at `offset` into `buffer` and sets `got` to
    // how many there were: fewer where the bytes end (the file has shrunk
    // since it was measured), none where they cannot be read at an offset or
    // would block (a FIFO put in the file's place). Answers 0 or the
    // system's error number; never throws.
    virtual int read_at(char* buffer, std::size_t length, off_t offset, std::size_t& got) = 0;
};

// A file read through its descriptor, which it owns: one pread per read,
// more only where the system returns fewer bytes than asked.
class DescriptorBytes final : public ByteSource {
public:
    DescriptorBytes() = default;
    explicit DescriptorBytes(FileDescriptor file) : file_(std::move(file)) {}
    DescriptorBytes& operator=(FileDescriptor file) {
        file_ = std::move(file);
        return *this;
    }
    bool is_open() const { return file_.is_open(); }
    int read_at(char* buffer, std::size_t length, off_t offset, std::size_t& got) override;

private:
    FileDescriptor file_;
};

// Bytes in memory, kept alive by `owner` where one is given.
class MemoryBytes final : public ByteSource {
public:
    MemoryBytes() = default;
    explicit MemoryBytes(std::string_view bytes, std::shared_ptr<const void> owner = nullptr)
        : bytes_(bytes), owner_(std::move(owner)) {}
    int read_at(char* buffer, std::size_t length, off_t offset, std::size_t& got) override;

private:
    std::string_view bytes_;
    std::shared_ptr<const void> owner_;
};

// An entry opened for reading by a volume (Volume::open_for_reading): a
// file of the system, or bytes the volume serves otherwise (from memory);
// unopened where the entry is no regular file.
class OpenedFile {
public:
    void open(FileDescriptor file) { file_ = std::move(file); }
    void open(std::shared_ptr<ByteSource> bytes) { other_ = std::move(bytes); }
    bool is_open() const { return other_ != nullptr || file_.is_open(); }
    ByteSource& bytes() {
        if (other_ != nullptr) return *other_;
        return file_;
    }

private:
    DescriptorBytes file_;
    std::shared_ptr<ByteSource> other_;
};

}  // namespace renamer
