/*
 * Reads and writes the decimal "Tile size" text entry of a tileset, and words the refusal when
 * that size disagrees with a job's.
 */
#include "optimizer/TileSizeRecord.h"

#include "platform/core/NumberText.h"

#include <algorithm>

using pav::image::PictureText;

namespace {

const char* const keyword = "Tile size";

} // namespace

std::optional<int32_t> recordedTileSize(const std::vector<PictureText>& texts)
{
    const auto entry
        = std::find_if(texts.begin(), texts.end(), [](const PictureText& t) { return t.keyword == keyword; });
    if (entry == texts.end() || entry->text.empty())
        return std::nullopt;
    int64_t size = 0;
    // Digits only: a sign, a space or a decimal point gives none. Leading zeros are read, so "064"
    // gives 64, while "0" gives none.
    for (const char c : entry->text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (c - '0');
        // Checked after each digit in 64 bits, so the value cannot wrap before it is refused.
        if (size > INT32_MAX)
            return std::nullopt;
    }
    if (size < 1)
        return std::nullopt;
    return int32_t(size);
}

std::vector<PictureText> tileSizeRecord(std::optional<int32_t> tileSize)
{
    if (!tileSize)
        return {};
    return {{keyword, pav::numberToText(int64_t(*tileSize))}};
}

std::optional<std::string> tileSizeMismatch(const std::string& tileset, std::optional<int32_t> recorded,
                                            int32_t jobTileSize)
{
    if (!recorded || *recorded == jobTileSize)
        return std::nullopt;
    const std::string size = pav::numberToText(int64_t(*recorded));
    return tileset + " holds " + size + "-pixel tiles; set Tile size to " + size;
}
