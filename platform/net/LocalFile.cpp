/*
 * Reads local files for the loaders and builds their failure text.
 */
#include "platform/net/LocalFile.h"

#include "platform/core/Error.h"
#include "platform/sys/FileSystem.h"

namespace pav {

std::optional<std::vector<unsigned char>> readLocalFile(const std::string& name)
{
    try {
        return sys::readFile(name);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string couldNotOpen(const std::string& name)
{
    return "Could not open file \"" + name + "\"";
}

} // namespace pav
