#pragma once

#include "platform/display/BitmapData.h"
#include "platform/events/Event.h"

#include <initializer_list>
#include <string>

// Whether the text after the name's last "." is exactly one of the extensions (case counts).
bool hasExtension(const std::string& name, std::initializer_list<const char*> extensions);

// The picture of a completed image load: the bitmap data of the loader's content.
pav::BitmapDataPtr loadedPicture(pav::Event* event);
