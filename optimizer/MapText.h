#pragma once

#include <string>
#include <vector>

// Reads a map file's text into rows of cells. Lines end in "\n" or "\r\n"; the piece after a
// line's last "," counts as a cell only if it holds something other than white space, and a
// final empty line (a text that ends with a line break) is no row, so an empty text has none.
std::vector<std::vector<std::string>> splitMapText(const std::string& text);
