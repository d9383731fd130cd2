#pragma once
// A volume made by a test, handed to the directory that opens it: the
// directory then owns it as it owns the program's own, while the test keeps
// a reference to it.
#include <memory>
#include <string>

#include "core/fs/directory.hpp"
#include "core/fs/volume.hpp"

// An opener whose one open gives `volume`; a second open gives none.
inline renamer::VolumeOpener handing_over(std::unique_ptr<renamer::Volume> volume) {
    auto held = std::make_shared<std::unique_ptr<renamer::Volume>>(std::move(volume));
    return [held](const std::string&) { return std::move(*held); };
}
