#pragma once

#include "platform/core/Object.h"

#include <memory>
#include <string>

namespace pav {

// A font known by name. For an embedded font the name is the path of its file, relative to
// the working directory; the file is opened only when text is drawn with it.
class Font : public Object {
public:
    explicit Font(std::string fontName) : fontName(std::move(fontName)) { }

    std::string fontName;
};

using FontPtr = std::shared_ptr<Font>;

} // namespace pav
