#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reads a map file's text into rows of cells. Lines end in "\n" or "\r\n"; the piece after a
// line's last "," counts as a cell only if it holds something other than white space, and a
// final empty line (a text that ends with a line break) is no row, so an empty text has none.
std::vector<std::vector<std::string>> splitMapText(std::string_view text);
// The UTF-8 byte order mark that some editors put at the start of a text, when the text starts
// with one; an empty text otherwise. It belongs to no cell.
std::string_view leadingByteOrderMark(std::string_view text);

// Writes a map file's text as the export and the conversion build it: every cell followed by
// ",", every row by "\n", and at the end the last two characters (the last row's "," and "\n")
// left out.
void appendMapCell(std::string& text, const std::string& cell);
void endMapRow(std::string& text);
// A text of two characters or fewer has no two to spare: it is one or two rows without cells
// (no cell is empty), which the export writes as the empty map and the conversion keeps.
enum class ShortMapText { Emptied, Kept };
std::string finishedMapText(std::string text, ShortMapText shortText);
