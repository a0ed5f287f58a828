/*
 * Holds the process-wide display revision counter, which starts at 1.
 */
#include "platform/display/Invalidation.h"

namespace pav {

namespace {
uint64_t g_revision = 1;
}

uint64_t displayRevision()
{
    return g_revision;
}
void invalidateDisplay()
{
    ++g_revision;
}

} // namespace pav
