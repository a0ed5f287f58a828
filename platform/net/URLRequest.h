/*
 * The address a loader reads, held as plain text.
 */
#pragma once

#include <string>

namespace pav {

class URLRequest {
public:
    explicit URLRequest(std::string url = {}) : url(std::move(url)) { }

    std::string url;
};

} // namespace pav
