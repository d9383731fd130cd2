#pragma once
// The field bytes of a text frame (its encoding byte and text) from the
// frame's stored bytes: undoing the frame's own unsynchronisation (v2.4),
// stepping over a group byte and a data length indicator, and inflating a
// compressed frame, which is the only work here that may grow: it is bounded.
#include <memory>
#include <string_view>

#include "core/id3/id3v2_frames.hpp"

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

    // The fields of `frame` in the tag `tag`. The bytes stay valid until the
    // next call and while the frame's own do.
    Fields fields_of(const Id3v2Frame& frame, const Id3v2Header& tag);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;  // kept from frame to frame
};

}  // namespace renamer
