#pragma once

#include "platform/core/ByteArray.h"
#include "platform/core/Dynamic.h"
#include "platform/display/BitmapData.h"
#include "platform/text/Font.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pav {

// The kinds of asset, in this order.
enum class AssetType { BINARY = 0, FONT = 1, IMAGE = 2, MUSIC = 3, SOUND = 4, TEXT = 5 };

// The kind with the given name in capitals ("FONT"), if there is one.
std::optional<AssetType> assetTypeByName(const std::string& name);
std::string assetTypeName(AssetType type);

// Sound data from the asset library; the program only hands it on, nothing here plays it.
class Sound : public Object {
public:
    explicit Sound(ByteArrayPtr bytes) : bytes(std::move(bytes)) { }

    ByteArrayPtr bytes;
};

using PathMap = StringMap<std::string>;
using TypeMap = StringMap<AssetType>;

// How the asset library reaches the application's manifest: the function that fills it and
// the two maps it fills.
struct AssetManifest {
    std::function<void()> initialize;
    std::function<std::shared_ptr<PathMap>()> path;
    std::function<std::shared_ptr<TypeMap>()> type;
};

// The asset library. Before its first lookup, or first access to the manifest's maps, it
// fills the manifest once through its initialize function.
class Assets {
public:
    static void bindManifest(AssetManifest manifest);

    static std::shared_ptr<PathMap> path();
    static std::shared_ptr<TypeMap> type();

    // Each lookup gives its asset when the manifest lists the id with a kind it serves;
    // otherwise it writes a trace line naming the id and gives null.
    static FontPtr getFont(const std::string& id);
    static ByteArrayPtr getBytes(const std::string& id);
    static BitmapDataPtr getBitmapData(const std::string& id, bool useCache = true);
    static std::shared_ptr<Sound> getSound(const std::string& id);

private:
    static void ensureInitialized();
};

} // namespace pav
