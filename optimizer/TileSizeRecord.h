#pragma once

#include "platform/image/Picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A tileset file remembers the tile size it was laid out at in one text entry, "Tile size",
// holding the size in decimal. Other programs ignore it, and a paint program may drop it.

// The size the first "Tile size" entry records: none without one, or when it holds anything but
// a whole number from 1 up.
std::optional<int32_t> recordedTileSize(const std::vector<pav::image::PictureText>& texts);
// The entries that record a size: one for a known size, none otherwise.
std::vector<pav::image::PictureText> tileSizeRecord(std::optional<int32_t> tileSize);
// The refusal of a job at `jobTileSize` on a tileset that records another size, named `tileset`.
std::optional<std::string> tileSizeMismatch(const std::string& tileset, std::optional<int32_t> recorded,
                                            int32_t jobTileSize);
