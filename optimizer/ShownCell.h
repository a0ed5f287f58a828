#pragma once

#include <string>

// A map cell as an error message quotes it: at most its first 40 characters (UTF-8 sequences
// kept whole), then "…" when there was more; control characters are shown as escapes ("\t",
// "\r", "\n", "\xHH"), so the message stays one short line however odd the cell.
std::string shownCell(const std::string& cell);
