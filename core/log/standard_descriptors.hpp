#pragma once
// Descriptors 0, 1 and 2 that the program was started without.

namespace renamer {

// A descriptor among 0, 1 and 2 that is closed would be handed out by the next
// open (the display connection, a file being read), and the log would then be
// written into it. Parks /dev/null on each closed one: read-only on 0,
// write-only on 1 and 2.
void reserve_standard_descriptors();

}  // namespace renamer
