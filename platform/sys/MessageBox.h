#pragma once

#include <string>

namespace pav::sys {

// Shows a message box with one OK button and waits until the user closes it; where no
// display can be opened the caption and text go to standard error instead.
void showMessageBox(const std::string& caption, const std::string& text);

} // namespace pav::sys
