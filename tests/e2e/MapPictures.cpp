#include "e2e/MapPictures.h"
#include "support/JpegBytes.h"
#include "support/TestSupport.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pav::test {

namespace {

constexpr uint32_t palette[] = { 0xFF2E7D32, 0xFF81C784, 0xFF1565C0, 0xFFFFD54F, 0xFF8D6E63, 0xFFECEFF1 };
constexpr int paletteSize = int(sizeof palette / sizeof palette[0]);

void fillBlock(BitmapData& picture, int left, int top, uint32_t color)
{
    for (int y = top; y < top + 8; ++y) {
        for (int x = left; x < left + 8; ++x)
            picture.setPixel32(x, y, color);
    }
}

} // namespace

BitmapDataPtr drawTile(int kind)
{
    auto tile = std::make_shared<BitmapData>(mapTileSize, mapTileSize, true, 0);
    for (int block = 0; block < 4; ++block) {
        fillBlock(*tile, block % 2 * 8, block / 2 * 8, palette[kind % paletteSize]);
        kind /= paletteSize;
    }
    return tile;
}

BitmapDataPtr drawMap(const MapPlan& plan)
{
    const int width = plan.columns * mapTileSize + plan.extraWidth, height = plan.rows * mapTileSize + plan.extraHeight;
    auto picture = std::make_shared<BitmapData>(width, height, true, palette[5]);
    unsigned state = plan.seed;
    for (int row = 0; row < plan.rows; ++row) {
        for (int column = 0; column < plan.columns; ++column) {
            state = state * 1103515245u + 12345u;
            auto tile = drawTile(plan.kinds[(state >> 16) % plan.kinds.size()]);
            picture->copyPixels(*tile, tile->rect(), Point { double(column * mapTileSize), double(row * mapTileSize) },
                nullptr, nullptr, false);
        }
    }
    return picture;
}

void writeJpegFile(const BitmapData& picture, const std::string& path)
{
    writeFileBytes(path, jpegBytes(picture, true));
}

void writeGifFile(const BitmapData& picture, const std::string& path)
{
    std::vector<uint32_t> colors;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t pixel = picture.getPixel32(x, y) & 0xFFFFFF;
            if (std::find(colors.begin(), colors.end(), pixel) == colors.end())
                colors.push_back(pixel);
        }
    }
    if (colors.size() > 256)
        throw std::runtime_error("a GIF holds at most 256 colours");
    colors.resize(256, 0);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map)
        throw std::runtime_error("could not make a GIF palette");
    for (size_t i = 0; i < colors.size(); ++i)
        map->Colors[i] = { GifByteType(colors[i] >> 16), GifByteType(colors[i] >> 8), GifByteType(colors[i]) };

    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        throw std::runtime_error("could not create " + path);
    }
    bool written = EGifPutScreenDesc(gif, picture.width(), picture.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(picture.width()));
    for (int y = 0; written && y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t pixel = picture.getPixel32(x, y) & 0xFFFFFF;
            line[size_t(x)] = GifPixelType(std::find(colors.begin(), colors.end(), pixel) - colors.begin());
        }
        written = EGifPutLine(gif, line.data(), picture.width()) == GIF_OK;
    }
    written = EGifCloseFile(gif, &error) == GIF_OK && written;
    GifFreeMapObject(map);
    if (!written)
        throw std::runtime_error("could not write " + path);
}

} // namespace pav::test
