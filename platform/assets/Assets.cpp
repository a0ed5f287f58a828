/*
 * Looks up assets by id in one bound manifest and loads them from disk. Every getter asks the
 * manifest's path and type maps through pathOf, which first runs the manifest's initialize once.
 * Failures are traced and answered with null. Pictures may be kept by id in a cache that binding
 * another manifest empties.
 */
#include "platform/assets/Assets.h"

#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/image/PictureDecoder.h"
#include "platform/sys/FileSystem.h"

#include <array>
#include <map>

namespace pav {

namespace {

// The order must follow AssetType's values: assetTypeByName returns an index as the type, and
// assetTypeName reads the name at the type's value.
const std::array<const char*, 6> typeNames = {"BINARY", "FONT", "IMAGE", "MUSIC", "SOUND", "TEXT"};

AssetManifest& manifest()
{
    static AssetManifest bound;
    return bound;
}

bool& initialized()
{
    static bool done = false;
    return done;
}

// Pictures by id; they belong to the bound manifest.
std::map<std::string, BitmapDataPtr>& bitmapCache()
{
    static std::map<std::string, BitmapDataPtr> cache;
    return cache;
}

// The path of an id when the manifest lists it with one of the kinds; empty otherwise.
std::optional<std::string> pathOf(const std::string& id, std::initializer_list<AssetType> kinds)
{
    auto types = Assets::type();
    auto paths = Assets::path();
    // A manifest without a type or path function, or an id missing from either map, gives none.
    const AssetType* kind = types ? types->get(id) : nullptr;
    const std::string* path = paths ? paths->get(id) : nullptr;
    if (kind && path) {
        for (AssetType wanted : kinds) {
            if (*kind == wanted)
                return *path;
        }
    }
    return std::nullopt;
}

ByteArrayPtr readBytes(const std::string& path)
{
    auto bytes = std::make_shared<ByteArray>();
    try {
        auto contents = sys::readFile(path);
        bytes->writeBytes(contents.data(), contents.size());
        // Rewound so that readers start at the first byte.
        bytes->position = 0;
    } catch (const Error& error) {
        PAV_TRACE(error.message);
        return nullptr;
    }
    return bytes;
}

} // namespace

std::optional<AssetType> assetTypeByName(const std::string& name)
{
    for (size_t i = 0; i < typeNames.size(); ++i) {
        if (name == typeNames[i])
            return static_cast<AssetType>(i);
    }
    return std::nullopt;
}

std::string assetTypeName(AssetType type)
{
    // at() raises std::out_of_range for a value outside the six names.
    return typeNames.at(static_cast<size_t>(type));
}

void Assets::bindManifest(AssetManifest bound)
{
    manifest() = std::move(bound);
    initialized() = false;
    // Resetting the flag lets the new manifest's initialize run at the next lookup.
    bitmapCache().clear();
}

void Assets::ensureInitialized()
{
    if (initialized())
        return;
    // The flag is set before initialize runs, so a lookup from within initialize does not run it
    // again, and a failing initialize is not retried.
    initialized() = true;
    if (manifest().initialize)
        manifest().initialize();
}

std::shared_ptr<PathMap> Assets::path()
{
    ensureInitialized();
    return manifest().path ? manifest().path() : nullptr;
}

std::shared_ptr<TypeMap> Assets::type()
{
    ensureInitialized();
    return manifest().type ? manifest().type() : nullptr;
}

FontPtr Assets::getFont(const std::string& id)
{
    auto path = pathOf(id, {AssetType::FONT});
    if (!path) {
        PAV_TRACE("There is no Font asset with an ID of \"" + id + "\"");
        return nullptr;
    }
    return std::make_shared<Font>(*path);
}

ByteArrayPtr Assets::getBytes(const std::string& id)
{
    auto path = pathOf(id, {AssetType::BINARY, AssetType::TEXT});
    if (!path) {
        PAV_TRACE("There is no String or ByteArray asset with an ID of \"" + id + "\"");
        return nullptr;
    }
    return readBytes(*path);
}

BitmapDataPtr Assets::getBitmapData(const std::string& id, bool useCache)
{
    auto& cache = bitmapCache();
    // The manifest is consulted even for a cached id, so an id it does not list as IMAGE gives
    // null.
    auto path = pathOf(id, {AssetType::IMAGE});
    if (!path) {
        PAV_TRACE("There is no BitmapData asset with an ID of \"" + id + "\"");
        return nullptr;
    }
    // With useCache false the cache is neither read nor written, so each call decodes a new
    // bitmap.
    if (useCache) {
        auto found = cache.find(id);
        if (found != cache.end())
            return found->second;
    }
    auto bytes = readBytes(*path);
    auto picture = bytes ? image::decodePicture(bytes->bytes()) : std::nullopt;
    if (!picture) {
        PAV_TRACE("Could not decode the image asset \"" + id + "\"");
        return nullptr;
    }
    auto bitmap = std::make_shared<BitmapData>(picture->width, picture->height, true, std::move(picture->argb));
    if (useCache)
        cache[id] = bitmap;
    return bitmap;
}

std::shared_ptr<Sound> Assets::getSound(const std::string& id)
{
    auto path = pathOf(id, {AssetType::MUSIC, AssetType::SOUND});
    if (!path) {
        PAV_TRACE("There is no Sound asset with an ID of \"" + id + "\"");
        return nullptr;
    }
    auto bytes = readBytes(*path);
    return bytes ? std::make_shared<Sound>(bytes) : nullptr;
}

} // namespace pav
