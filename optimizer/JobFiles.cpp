#include "optimizer/JobFiles.h"

#include "platform/display/Bitmap.h"
#include "platform/net/LoaderInfo.h"

bool hasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    for (const char* wanted : extensions) {
        if (extension == wanted)
            return true;
    }
    return false;
}

pav::BitmapDataPtr loadedPicture(pav::Event* event)
{
    auto* info = dynamic_cast<pav::LoaderInfo*>(event->target);
    auto bitmap = info ? std::dynamic_pointer_cast<pav::Bitmap>(info->content) : nullptr;
    return bitmap ? bitmap->bitmapData() : nullptr;
}
