/*
 * Reads a whole local file into URLLoader::data and reports completion or failure by events on the
 * loader itself.
 */
#include "platform/net/URLLoader.h"

#include "platform/net/LocalFile.h"

namespace pav {

void URLLoader::load(const URLRequest& request)
{
    // Holds the loader alive through the handlers; it stays empty when no shared_ptr owns the
    // loader.
    auto keepAlive = std::static_pointer_cast<URLLoader>(weak_from_this().lock());
    auto bytes = readLocalFile(request.url);
    if (!bytes) {
        IOErrorEvent failure(couldNotOpen(request.url));
        dispatchEvent(failure);
        return;
    }
    data.assign(bytes->begin(), bytes->end());
    Event complete(Event::COMPLETE);
    dispatchEvent(complete);
}

} // namespace pav
