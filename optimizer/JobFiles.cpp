/*
 * Sorts file names into pictures and map files by their last extension, derives the ".txt" map
 * name an image job writes, and finds two queued pictures that would write the same map.
 * loadedPicture takes the LoaderInfo a completed image load was dispatched from and hands back the
 * bitmap data of its content.
 */
#include "optimizer/JobFiles.h"

#include "platform/display/Bitmap.h"
#include "platform/net/LoaderInfo.h"

#include <initializer_list>
#include <unordered_map>

namespace {

bool hasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
    // Only the last "." counts, so "a.b.png" has the extension "png" and a name without any "."
    // matches nothing.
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

} // namespace

bool isPictureName(const std::string& name)
{
    return hasExtension(name, {"png", "jpg", "bmp"});
}

bool isMapFileName(const std::string& name)
{
    return hasExtension(name, {"txt", "csv"});
}

std::string mapFileName(const std::string& imageName)
{
    size_t dot = imageName.rfind('.');
    size_t separator = imageName.rfind('/');
    // A "." before the last "/" is in a folder name: "maps.v1/level" gives "maps.v1/level.txt",
    // while "maps/level.png" gives "maps/level.txt".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return imageName + ".txt";
    return imageName.substr(0, dot) + ".txt";
}

std::optional<std::string> sharedMapFile(const std::deque<std::string>& pictures)
{
    std::unordered_map<std::string, const std::string*> writers;
    for (const auto& picture : pictures) {
        const std::string map = mapFileName(picture);
        // emplace keeps the first picture for a map name, so the message names the earlier picture
        // before the later one; the stored pointers stay valid because the deque is not changed
        // during the loop.
        const auto [first, added] = writers.emplace(map, &picture);
        if (!added)
            return *first->second + " and " + picture + " both write " + map;
    }
    return std::nullopt;
}

pav::BitmapDataPtr loadedPicture(pav::Event* event)
{
    // A target that is no LoaderInfo, or content that is no Bitmap, gives nullptr.
    auto* info = dynamic_cast<pav::LoaderInfo*>(event->target);
    auto bitmap = info ? std::dynamic_pointer_cast<pav::Bitmap>(info->content) : nullptr;
    return bitmap ? bitmap->bitmapData() : nullptr;
}
