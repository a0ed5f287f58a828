#pragma once

#include "platform/events/EventDispatcher.h"
#include "platform/net/URLRequest.h"

#include <string>

namespace pav {

// Loads a whole file as text. A local load ends inside load(): data is set and
// Event.COMPLETE dispatched, or "ioError" with "Could not open file " and the quoted name.
class URLLoader : public EventDispatcher {
public:
    URLLoader() = default;

    void load(const URLRequest& request);

    std::string data;
    std::string dataFormat = "text";
};

using URLLoaderPtr = std::shared_ptr<URLLoader>;

} // namespace pav
