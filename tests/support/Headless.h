#pragma once

#include "platform/app/Lib.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace pav::test {

// Forgets any earlier application and installs a fresh headless backend, so that the next
// Lib::create starts anew. The backend stays owned by the framework.
inline HeadlessBackend& installHeadless()
{
    Lib::resetForTesting();
    return HeadlessBackend::install();
}

} // namespace pav::test
