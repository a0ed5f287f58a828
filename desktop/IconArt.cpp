/*
 * Draws the application icon by supersampling a picture given in unit-square coordinates. A blue
 * rounded plate with a vertical gradient carries a 3 × 3 grid of rounded coloured tiles. colorAt
 * answers for a single point, and drawIcon averages 8 × 8 points per pixel into an unpremultiplied
 * 0xAARRGGBB value. Coverage becomes alpha, so the edges come out smooth at every size.
 */
#include "IconArt.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pavrelle::icon {

namespace {

struct Color {
    double r, g, b;
};

struct RoundedSquare {
    double left, top, right, bottom, radius;

    bool contains(double x, double y) const
    {
        if (x < left || x > right || y < top || y > bottom)
            return false;
        // The distance past the inner rectangle, which is shrunk by the radius. For example, with
        // left 0 and radius 0.2, x 0.05 gives dx 0.15. Inside the straight edges this is 0, so
        // only the corners are rounded.
        const double dx = std::max({left + radius - x, x - (right - radius), 0.0});
        const double dy = std::max({top + radius - y, y - (bottom - radius), 0.0});
        return dx * dx + dy * dy <= radius * radius;
    }
};

// A plate carrying a 3 × 3 tileset in which some tiles repeat: the program keeps each
// distinct tile once.
constexpr RoundedSquare plate{0.03, 0.03, 0.97, 0.97, 0.2};
constexpr Color plateTop{0.23, 0.33, 0.56};
constexpr Color plateBottom{0.12, 0.18, 0.34};
constexpr Color grass{0.36, 0.77, 0.36};
constexpr Color water{0.31, 0.64, 0.88};
constexpr Color sand{0.91, 0.76, 0.35};
constexpr Color brick{0.91, 0.42, 0.35};
constexpr std::array<std::array<Color, 3>, 3> tiles{{
    {grass, grass, water},
    {sand, grass, sand},
    {water, sand, brick},
}};
constexpr double gridStart = 0.17, gridEnd = 0.83, gap = 0.045, tileRadius = 0.04;

// The colour under a point, or none where the icon is transparent.
bool colorAt(double x, double y, Color& color)
{
    if (!plate.contains(x, y))
        return false;
    // t runs from 0 at the plate's top to 1 at its bottom and blends plateTop into plateBottom.
    const double t = (y - plate.top) / (plate.bottom - plate.top);
    color = {plateTop.r + (plateBottom.r - plateTop.r) * t, plateTop.g + (plateBottom.g - plateTop.g) * t,
             plateTop.b + (plateBottom.b - plateTop.b) * t};
    // (0.83 − 0.17 − 2 × 0.045) / 3 = 0.19, the side of each tile.
    const double tile = (gridEnd - gridStart - 2 * gap) / 3;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double left = gridStart + column * (tile + gap), top = gridStart + row * (tile + gap);
            if (RoundedSquare{left, top, left + tile, top + tile, tileRadius}.contains(x, y)) {
                color = tiles[size_t(row)][size_t(column)];
                return true;
            }
        }
    }
    // A point on the plate but outside every tile keeps the gradient colour.
    return true;
}

uint32_t channel(double value)
{
    // Clamped to 0–1 before scaling, so rounding never leaves 0–255.
    return uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

std::vector<uint32_t> drawIcon(int size)
{
    // 8 × 8 = 64 sample points per pixel.
    constexpr int samples = 8; // per pixel and direction
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Color sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) / size, y = (py + (sy + 0.5) / samples) / size;
                    Color color;
                    if (colorAt(x, y, color)) {
                        sum = {sum.r + color.r, sum.g + color.g, sum.b + color.b};
                        ++covered;
                    }
                }
            }
            // A pixel with no covered sample stays 0, which is fully transparent.
            if (covered == 0)
                continue;
            // Alpha is the share of samples covered. The colour is averaged over the covered
            // samples only, so the unpremultiplied edges do not darken.
            const double alpha = double(covered) / (samples * samples);
            pixels[size_t(py) * size_t(size) + size_t(px)] = channel(alpha) << 24 | channel(sum.r / covered) << 16
                | channel(sum.g / covered) << 8 | channel(sum.b / covered);
        }
    }
    return pixels;
}

} // namespace pavrelle::icon
