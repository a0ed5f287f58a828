#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/events/EventDispatcher.h"
#include "platform/image/Picture.h"

#include <memory>

namespace pav {

class Loader;

// What a loader knows of its load; its completion and error events are dispatched here.
class LoaderInfo : public EventDispatcher {
public:
    // A record that belongs to the given loader, or to none.
    static std::shared_ptr<LoaderInfo> create(Loader* loader = nullptr);

    // The picture once loaded, a Bitmap; null before.
    DisplayObjectPtr content;
    // The text entries of the loaded picture's file; none before a load and after a failed one.
    std::vector<image::PictureText> pictureTexts;
    Loader* loader = nullptr;
    std::string url;
};

using LoaderInfoPtr = std::shared_ptr<LoaderInfo>;

} // namespace pav
