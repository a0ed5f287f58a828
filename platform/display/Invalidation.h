#pragma once

#include <cstdint>

namespace pav {

// Every change that can alter what the window shows bumps this counter; the backends redraw
// only when it moved since their last frame.
uint64_t displayRevision();
void invalidateDisplay();

} // namespace pav
