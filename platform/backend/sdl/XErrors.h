#pragma once

namespace pav {

// SDL wakes its event wait with a message that a second connection to the X server sends to
// the window without waiting for the answer. When the window is closed just then, the server
// answers that the window is gone, and Xlib's default handler would end the program with
// status 1 after a clean close. Makes that one answer harmless; every other X error is handled
// as before. Does nothing where SDL does not draw through X.
void tolerateWakeupsToAClosedWindow();

} // namespace pav
