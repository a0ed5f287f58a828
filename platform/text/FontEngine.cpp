/*
 * Turns font names and pixel sizes into SDL_ttf fonts for measuring and drawing single lines of
 * UTF-8 text. openFont initialises SDL_ttf once through ttfReady, then keeps every font it opens,
 * keyed by name and size, for the whole program. A failed open is kept too. fontMetrics, textWidth
 * and characterOffsets measure through that font, and fall back to fixed boxes when no font opens
 * at all. renderLine draws a line into an ARGB BitmapData and keeps the result in a cache that
 * drops its least recently used lines.
 */
#include "platform/text/FontEngine.h"

#include "platform/core/Trace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>

namespace pav::text {

namespace {

// Fonts tried when the named one cannot be opened.
const char* const fallbackFonts[] = {
    "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// Used when no font at all can be opened.
constexpr int boxWidth = 7;
constexpr int boxLineHeight = 16;

// TTF_Init runs once, on the first call. If it fails, every later call returns false, so every
// openFont gives null for the rest of the run.
bool ttfReady()
{
    static bool ready = [] {
        if (TTF_Init() != 0) {
            PAV_TRACE(std::string("Text rendering unavailable: ") + TTF_GetError());
            return false;
        }
        return true;
    }();
    return ready;
}

// The fonts opened so far, by name and size, kept for the program's life and closed at its end.
struct OpenFonts {
    std::map<std::pair<std::string, int>, TTF_Font*> byKey;

    // Runs at program exit. Every font is closed before TTF_Quit, and TTF_Quit is called only if
    // the library was initialised.
    ~OpenFonts()
    {
        for (auto& entry : byKey) {
            if (entry.second)
                TTF_CloseFont(entry.second);
        }
        if (TTF_WasInit())
            TTF_Quit();
    }
};

TTF_Font* openFont(const std::string& name, int size)
{
    static OpenFonts openFonts;
    auto& fonts = openFonts.byKey;
    auto key = std::make_pair(name, size);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    TTF_Font* font = nullptr;
    if (ttfReady()) {
        font = TTF_OpenFont(name.c_str(), size);
        if (!font) {
            PAV_TRACE("Could not open font \"" + name + "\": " + TTF_GetError());
            for (const char* fallback : fallbackFonts) {
                if ((font = TTF_OpenFont(fallback, size)))
                    break;
            }
        }
        if (font)
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A null result is cached as well, so a name and size that failed are neither retried nor
    // traced again.
    fonts[key] = font;
    return font;
}

// Reads the byte count from a UTF-8 lead byte: 0xC3 >> 5 is 0x6, so 2. A continuation byte or an
// invalid lead counts as 1, so a walk over the bytes always moves forward.
int utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

// No window shows more of one line than this; drawing the rest of a line of millions of
// characters (a garbage map cell quoted in an error) would take gigabytes.
constexpr int maxDrawnLineWidth = 16384;
// What the cache of drawn lines may hold, in bytes of pixels and keys.
constexpr size_t cacheByteLimit = size_t(64) << 20;
constexpr size_t cacheEntryLimit = 2048;

// The start of the line that covers its first maxDrawnLineWidth pixels.
std::string drawnPart(TTF_Font* font, const std::string& line)
{
    int extent = 0, count = 0;
    // count is the number of whole characters that fit in maxDrawnLineWidth pixels. If measuring
    // fails, the whole line is drawn.
    if (TTF_MeasureUTF8(font, line.c_str(), maxDrawnLineWidth, &extent, &count) != 0)
        return line;
    // One character more than fits whole, for the one cut by the edge.
    size_t end = 0;
    // The loop steps over count + 1 characters. When 3 fit in "abcdé", end stops after "abcd". It
    // also stops at the end of the string.
    for (int character = 0; character <= count && end < line.size(); ++character)
        end += size_t(utf8Length(static_cast<unsigned char>(line[end])));
    // The min keeps a multi-byte sequence cut off at the end of the line from pushing end past the
    // line's size.
    return line.substr(0, std::min(end, line.size()));
}

struct RenderKey {
    std::string font;
    int size;
    uint32_t color;
    std::string line;
    bool operator==(const RenderKey&) const = default;
};

struct RenderKeyHash {
    size_t operator()(const RenderKey& key) const
    {
        // Equal keys give equal hashes, because every field that operator== compares goes into the
        // hash.
        return std::hash<std::string>()(key.line) ^ (std::hash<std::string>()(key.font) << 1) ^ (size_t(key.size) << 7)
            ^ key.color;
    }
};

} // namespace

FontMetrics fontMetrics(const std::string& fontName, int size)
{
    TTF_Font* font = openFont(fontName, size);
    // Without a font, a line is 16 pixels high with an ascent of 12.
    if (!font)
        return {boxLineHeight, boxLineHeight - 4};
    return {TTF_FontLineSkip(font), TTF_FontAscent(font)};
}

int textWidth(const std::string& fontName, int size, const std::string& line)
{
    if (line.empty())
        return 0;
    TTF_Font* font = openFont(fontName, size);
    if (!font) {
        // Counts characters, not bytes. "é!" is 3 bytes and 2 characters, so it is 14 pixels wide.
        int characters = 0;
        for (size_t i = 0; i < line.size(); i += size_t(utf8Length(static_cast<unsigned char>(line[i]))))
            ++characters;
        return characters * boxWidth;
    }
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &width, &height) != 0)
        return 0;
    return width;
}

std::vector<int> characterOffsets(const std::string& fontName, int size, const std::string& line)
{
    // Every byte of a character gets that character's starting x. For "aé", offsets are {0,
    // w("a"), w("a"), w("aé")}. Each prefix is measured again, so the cost grows with the square
    // of the line's length.
    std::vector<int> offsets(line.size() + 1, 0);
    size_t i = 0;
    while (i < line.size()) {
        size_t next = std::min(line.size(), i + size_t(utf8Length(static_cast<unsigned char>(line[i]))));
        int start = textWidth(fontName, size, line.substr(0, i));
        for (size_t j = i; j < next; ++j)
            offsets[j] = start;
        i = next;
    }
    offsets[line.size()] = textWidth(fontName, size, line);
    return offsets;
}

BitmapDataPtr renderLine(const std::string& fontName, int size, uint32_t color, const std::string& line)
{
    if (line.empty())
        return nullptr;
    TTF_Font* font = openFont(fontName, size);
    if (!font)
        return nullptr;

    // order runs from most to least recently used. The map keeps each key's position in that list,
    // so a hit moves it to the front with splice, and no iterator becomes invalid.
    static std::list<RenderKey> order;
    static std::unordered_map<RenderKey, std::pair<BitmapDataPtr, std::list<RenderKey>::iterator>, RenderKeyHash> cache;
    RenderKey key{fontName, size, color, line};
    auto found = cache.find(key);
    if (found != cache.end()) {
        order.splice(order.begin(), order, found->second.second);
        return found->second.first;
    }

    // color is read as 0xRRGGBB with full opacity. Its top byte is ignored.
    SDL_Color sdlColor{Uint8(color >> 16), Uint8(color >> 8), Uint8(color), 255};
    // The cache key holds the whole line, but only its drawnPart is rendered.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, drawnPart(font, line).c_str(), sdlColor);
    if (!rendered)
        return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb)
        return nullptr;
    BitmapDataPtr bitmap;
    // A surface with no pixels caches a null bitmap, so the line is not drawn a second time.
    if (argb->w > 0 && argb->h > 0) {
        std::vector<uint32_t> pixels(size_t(argb->w) * size_t(argb->h));
        for (int y = 0; y < argb->h; ++y) {
            // Rows are copied one at a time because the surface's pitch may be wider than w * 4
            // bytes.
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            std::copy_n(row, argb->w, &pixels[size_t(y) * size_t(argb->w)]);
        }
        bitmap = std::make_shared<BitmapData>(argb->w, argb->h, true, std::move(pixels));
    }
    SDL_FreeSurface(argb);

    static size_t cachedBytes = 0;
    // Counts the line's bytes plus 4 per pixel. A 30-byte line drawn 200 × 16 costs 12830 bytes.
    auto bytesOf = [](const RenderKey& entry, const BitmapDataPtr& drawn) {
        return entry.line.size() + (drawn ? size_t(drawn->width()) * size_t(drawn->height()) * 4 : 0);
    };
    order.push_front(key);
    cache.emplace(key, std::make_pair(bitmap, order.begin()));
    cachedBytes += bytesOf(key, bitmap);
    // The newest line stays even when it alone is over the limit.
    while (order.size() > 1 && (order.size() > cacheEntryLimit || cachedBytes > cacheByteLimit)) {
        // The entry evicted is the one at the back of order, the one used longest ago.
        auto oldest = cache.find(order.back());
        cachedBytes -= bytesOf(oldest->first, oldest->second.first);
        cache.erase(oldest);
        order.pop_back();
    }
    return bitmap;
}

} // namespace pav::text
