/*
 * Builds the asset manifest, which maps each asset id to its path and kind, and exposes the maps
 * to dynamic code by name. initializeClass empties the statics and hands the asset library
 * callbacks that fill the manifest and read it.
 */
#include "shell/AssetData.h"

#include "platform/core/Error.h"

using namespace pav;

std::shared_ptr<StringMap<Dynamic>> AssetData::library;
std::shared_ptr<PathMap> AssetData::path;
std::shared_ptr<TypeMap> AssetData::type;
bool AssetData::initialized = false;

void AssetData::initialize()
{
    // Once the manifest is filled, later calls keep the existing maps, so a map written through
    // setStatic is not replaced.
    if (initialized)
        return;
    path = std::make_shared<PathMap>();
    type = std::make_shared<TypeMap>();
    library = std::make_shared<StringMap<Dynamic>>();
    path->set("assets/DroidSans.ttf", "assets/DroidSans.ttf");
    std::string kind = "font";
    // The kind name is upper-cased before it is looked up, so "font" is matched as "FONT".
    for (char& c : kind)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    type->set("assets/DroidSans.ttf", *assetTypeByName(kind));
    initialized = true;
}

const std::vector<std::string>& AssetData::staticNames()
{
    static const std::vector<std::string> names = {"library", "path", "type", "initialized", "initialize"};
    return names;
}

Dynamic AssetData::getStatic(const std::string& name)
{
    if (name == "library")
        return Dynamic(library);
    if (name == "path")
        return Dynamic(path);
    if (name == "type")
        return Dynamic(type);
    if (name == "initialized")
        return Dynamic(initialized);
    if (name == "initialize")
        return Dynamic(DynamicFunction([](const std::vector<Dynamic>&) {
            initialize();
            return Dynamic();
        }));
    throw Error("AssetData has no static named " + name);
}

void AssetData::setStatic(const std::string& name, const Dynamic& value)
{
    if (name == "library")
        library = value.toObject<StringMap<Dynamic>>();
    else if (name == "path")
        path = value.toObject<PathMap>();
    else if (name == "type")
        type = value.toObject<TypeMap>();
    else if (name == "initialized")
        initialized = value.toBool();
    else
        throw Error("AssetData." + name + " cannot be written");
}

void AssetData::initializeClass()
{
    library.reset();
    path.reset();
    type.reset();
    initialized = false;
    // The lambdas read path and type at each call, so the library sees maps created later by
    // initialize or replaced through setStatic.
    Assets::bindManifest({&AssetData::initialize, [] { return path; }, [] { return type; }});
}
