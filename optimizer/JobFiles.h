#pragma once

#include "platform/display/BitmapData.h"
#include "platform/events/Event.h"

#include <deque>
#include <optional>
#include <string>

// Whether the jobs take a name for a picture ("png", "jpg", "bmp") or for a map file ("txt",
// "csv"): the text after its last "." is exactly one of these, case included.
bool isPictureName(const std::string& name);
bool isMapFileName(const std::string& name);
// The map file beside an image: the image's extension replaced by ".txt". A "." in a folder
// name is no extension.
std::string mapFileName(const std::string& imageName);
// "A and B both write M" for the first two pictures that would write the same map file.
std::optional<std::string> sharedMapFile(const std::deque<std::string>& pictures);

// The picture of a completed image load: the bitmap data of the loader's content.
pav::BitmapDataPtr loadedPicture(pav::Event* event);
