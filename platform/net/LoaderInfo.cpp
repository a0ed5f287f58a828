/*
 * Builds a LoaderInfo that points back at its loader, or at none.
 */
#include "platform/net/LoaderInfo.h"

namespace pav {

LoaderInfoPtr LoaderInfo::create(Loader* loader)
{
    auto info = std::make_shared<LoaderInfo>();
    info->loader = loader;
    return info;
}

} // namespace pav
