#pragma once
// The field bytes of a text frame (its encoding byte and text), as TagLib's
// frame parse takes them from the frame: undoing the frame's own
// unsynchronisation (v2.4), skipping a data length indicator, and inflating a
// compressed frame, which is the only work here that may grow: it is bounded.
#include <memory>
#include <string_view>

#include "core/id3v2_frames.hpp"

namespace renamer {

class Id3v2FrameContent {
public:
    // The most a compressed frame may inflate to, or declare it does.
    static constexpr std::size_t kMaxInflated = 64 * 1024;

    struct Fields {
        std::string_view bytes;  // empty when a compressed frame does not inflate
        bool too_large = false;  // the frame inflates, or says it does, beyond kMaxInflated
    };

    Id3v2FrameContent();
    ~Id3v2FrameContent();
    Id3v2FrameContent(const Id3v2FrameContent&) = delete;
    Id3v2FrameContent& operator=(const Id3v2FrameContent&) = delete;

    // The fields of `frame` in a tag of major version `version`, whose header
    // marks it unsynchronised as a whole or not; `headers` reads a frame
    // header again where TagLib does. The bytes stay valid until the next call.
    Fields fields_of(const Id3v2Frame& frame, unsigned version, bool tag_unsynchronised, Id3v2FrameHeaders& headers);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;  // kept from frame to frame
};

}  // namespace renamer
