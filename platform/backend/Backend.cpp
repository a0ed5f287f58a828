#include "platform/backend/Backend.h"

#include "platform/backend/sdl/SdlBackend.h"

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
        installed() = std::make_unique<SdlBackend>();
    return *installed();
}

void installBackend(std::unique_ptr<Backend> backend)
{
    installed() = std::move(backend);
}

} // namespace pav
