// The ID3 reader on hostile files, read from memory: it returns tags or
// refuses with Id3Error or FsError, never crashes or hangs, and every value it
// returns is well-formed text. Every input is parsed by TagLib too, and the
// two must agree where no row of the divergence table
// (tests/reference/taglib_reference.cpp) explains the difference.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "core/fs/byte_source.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "core/fs/volume.hpp"
#include "core/id3/id3_reader.hpp"
#include "fuzz_checks.hpp"
#include "taglib_reference.hpp"

namespace {

// A directory in memory holding the input as its one MP3 file, which the
// reader reads through the directory and its volume as a run reads a file.
class InputVolume final : public renamer::Volume {
public:
    static constexpr const char* kName = "input.mp3";

    explicit InputVolume(std::string_view bytes) : bytes_(bytes) {}

    int list(std::vector<std::string>& names, const std::string*, std::vector<renamer::ListedKind>* kinds) override {
        names.emplace_back(kName);
        if (kinds != nullptr) kinds->push_back(renamer::ListedKind::regular_file);
        return 0;
    }
    int status(const char* name, struct stat& info, renamer::Links) override {
        if (std::string_view(name) != kName) return ENOENT;
        describe(info);
        return 0;
    }
    // Nothing changes the input.
    int rename_no_replace(const char*, const char*) override { return EROFS; }
    int rename(const char*, const char*) override { return EROFS; }
    int link(const char*, const char*) override { return EROFS; }
    int unlink(const char*) override { return EROFS; }
    int open_for_reading(const char* name, renamer::ListedKind, renamer::OpenedFile& opened, struct stat& info) override {
        if (std::string_view(name) != kName) return ENOENT;
        describe(info);
        opened.open(std::make_shared<renamer::MemoryBytes>(bytes_));
        return 0;
    }
    bool change_times_tell_rewrites() override { return true; }

private:
    void describe(struct stat& info) const {
        info = {};
        info.st_mode = S_IFREG | 0444;
        info.st_size = static_cast<off_t>(bytes_.size());
        info.st_nlink = 1;
    }

    std::string_view bytes_;
};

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

void compare_with_taglib(std::string_view bytes, const taglib_reference::Reading& ours) {
    const std::string difference = taglib_reference::unexplained_difference_in_bytes(bytes, ours);
    if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
    fuzz::require(difference.empty(), "the reader and TagLib agree, or the divergence table says why not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    // One reader for all inputs, as a run keeps one: what one file leaves in
    // its buffers must not change the next file's result.
    static renamer::Id3Reader reader;
    try {
        const renamer::Directory directory("/fuzz",
                                           [bytes](const std::string&) { return std::make_unique<InputVolume>(bytes); });
        const renamer::Id3Tags tags = reader.read(directory, InputVolume::kName);
        check_values(tags);
        compare_with_taglib(bytes, taglib_reference::reading_of(tags));
    } catch (const renamer::Id3Error&) {
    } catch (const renamer::FsError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected %s\n", e.what());
        fuzz::require(false, "the reader refuses only with Id3Error or FsError");
    }
    return 0;
}
