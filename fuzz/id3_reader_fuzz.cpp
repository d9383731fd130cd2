// The ID3 reader on hostile files, read from memory: it returns tags or
// refuses with Id3Error or FsError, never crashes or hangs, and every value it
// returns is well-formed text. Every input is parsed by TagLib too, and the
// two must agree where no row of the divergence table
// (tests/reference/taglib_reference.cpp) explains the difference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/fs/byte_source.hpp"
#include "core/fs/fs_error.hpp"
#include "core/id3/id3_reader.hpp"
#include "fuzz_checks.hpp"
#include "taglib_reference.hpp"

namespace {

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
    renamer::MemoryBytes file(bytes);
    try {
        const renamer::Id3Tags tags = reader.read(file, static_cast<off_t>(bytes.size()), "/fuzz/input.mp3");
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
