#pragma once
// What a listing said an entry was, as far as opening it for reading cares.
// Only an entry listed as a regular file is opened straight away (see
// RegularFileOpener); a link, or an entry of a kind the volume did not say,
// is located first.

namespace renamer {

enum class ListedKind : unsigned char { regular_file, other };

}  // namespace renamer
