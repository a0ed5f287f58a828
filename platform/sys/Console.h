#pragma once

namespace pav::sys {

// Connects the standard streams for a program started from a terminal: a stream that has no
// open file descriptor is reopened on the controlling terminal, if there is one, while a
// stream redirected to a file or a pipe stays as it is. Then all three are made unbuffered.
void connectStandardStreams();

} // namespace pav::sys
