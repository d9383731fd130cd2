#include "core/id3_reader.hpp"

#include <cerrno>

#include "core/fs_error.hpp"

namespace renamer {

std::vector<std::string> Id3Tags::frame_values(std::string_view id, std::vector<std::string> fallback) const {
    const auto found = frames_.find(id);
    return found == frames_.end() ? fallback : found->second;
}

// Placeholder until the TagLib reader lands: refuses every file.
Id3Tags read_id3_tags(const std::string& path) {
    throw Id3Error("czytnik tagów ID3 nie jest jeszcze dostępny: '" + path + "'");
}

}  // namespace renamer
