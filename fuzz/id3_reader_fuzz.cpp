// The ID3 reader on hostile files: it returns tags or refuses with Id3Error or
// FsError, never crashes or hangs, never changes the file, and every value it
// returns is well-formed text. Every file it reads is parsed by TagLib too,
// and the two must agree where no row of the divergence table
// (tests/reference/taglib_reference.cpp) explains the difference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/fs/fs_error.hpp"
#include "core/id3/id3_reader.hpp"
#include "fuzz_checks.hpp"
#include "taglib_reference.hpp"

namespace {

std::string scratch_directory;
std::string scratch_path;

void remove_scratch() {
    unlink(scratch_path.c_str());
    rmdir(scratch_directory.c_str());
}

// One MP3-named file in a private directory, rewritten for every input and
// removed when the fuzzer exits.
const std::string& scratch_file() {
    if (scratch_path.empty()) {
        scratch_directory = "/tmp/renamer-fuzz-id3-XXXXXX";
        fuzz::require(mkdtemp(scratch_directory.data()) != nullptr, "a scratch directory can be made");
        scratch_path = scratch_directory + "/fuzz.mp3";
        std::atexit(remove_scratch);
    }
    return scratch_path;
}

void write_file(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz::require(fd >= 0, "the scratch file can be written");
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        fuzz::require(n > 0, "the scratch file takes the input");
        done += static_cast<size_t>(n);
    }
    close(fd);
}

std::string read_file(const std::string& path) {
    std::string content;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    fuzz::require(fd >= 0, "the scratch file can be read back");
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<size_t>(n));
    close(fd);
    return content;
}

// Well-formed UTF-16: ICU's strict conversion to UTF-8 refuses a lone surrogate.
bool is_well_formed(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.getBuffer(), text.length(), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

void check_values(const renamer::Id3Tags& tags) {
    for (const renamer::Id3Tags::FirstValue* frame : {tags.performer(), tags.title()}) {
        if (frame != nullptr && *frame) fuzz::require(is_well_formed(**frame), "every frame value is well-formed text");
    }
}

void compare_with_taglib(const std::string& path, std::string_view bytes) {
    static renamer::Id3Reader reader;
    taglib_reference::Reading ours;
    std::string refusal;
    if (!taglib_reference::read_with_reader(reader, path, ours, refusal)) return;
    const std::string difference = taglib_reference::unexplained_difference_in_file(path, bytes, ours);
    if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
    fuzz::require(difference.empty(), "the reader and TagLib agree, or the divergence table says why not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    const std::string& path = scratch_file();
    write_file(path, bytes);
    // One reader for all inputs, as a run keeps one: what one file leaves in
    // its buffers must not change the next file's result.
    static renamer::Id3Reader reader;
    const std::size_t slash = path.rfind('/');
    try {
        const renamer::Id3Tags tags =
            reader.read(renamer::Directory(path.substr(0, slash), renamer::open_descriptor_volume),
                        path.substr(slash + 1));
        check_values(tags);
        compare_with_taglib(path, bytes);
    } catch (const renamer::Id3Error&) {
    } catch (const renamer::FsError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected %s\n", e.what());
        fuzz::require(false, "the reader refuses only with Id3Error or FsError");
    }
    fuzz::require(read_file(path) == bytes, "the reader leaves the file's content as it was");
    return 0;
}
