#pragma once

#include "platform/assets/Assets.h"
#include "platform/core/Dynamic.h"

#include <memory>
#include <string>
#include <vector>

// The program's asset manifest: each asset's path and kind by its id.
class AssetData {
public:
    static std::shared_ptr<pav::StringMap<pav::Dynamic>> library;
    static std::shared_ptr<pav::PathMap> path;
    static std::shared_ptr<pav::TypeMap> type;
    static bool initialized;
    // Fills the manifest unless it is filled already.
    static void initialize();

    // The statics published by name: library, path, type, initialized, initialize.
    static const std::vector<std::string>& staticNames();
    // Raises Error for a name the class does not publish.
    static pav::Dynamic getStatic(const std::string& name);
    // Writes library, path and type (a value that is no such map gives null) and initialized;
    // raises Error for the function and for a name the class does not publish.
    static void setStatic(const std::string& name, const pav::Dynamic& value);

    // Static initialisation at start-up: the manifest not yet filled, and the asset library
    // bound to it.
    static void initializeClass();
};
