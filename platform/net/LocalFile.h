#pragma once

#include <optional>
#include <string>
#include <vector>

// What the loaders share: reading a local file and the text they report when it cannot be read.
namespace pav {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<unsigned char>> readLocalFile(const std::string& name);
// "Could not open file " and the quoted name.
std::string couldNotOpen(const std::string& name);

} // namespace pav
