/*
 * Keeps the single installed backend in a function-local static. Installing replaces the previous
 * backend and destroys it, and a lookup before any install raises Error.
 */
#include "platform/backend/Backend.h"

#include "platform/core/Error.h"

namespace pav {

namespace {
std::unique_ptr<Backend>& installed()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}
} // namespace

Backend& currentBackend()
{
    if (!installed())
        throw Error("Could not open a window: no backend");
    return *installed();
}

void installBackend(std::unique_ptr<Backend> backend)
{
    installed() = std::move(backend);
}

} // namespace pav
