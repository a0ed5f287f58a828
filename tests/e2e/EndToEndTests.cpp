// The whole workflow in the real program's window, driven by real pointer and keyboard
// input from outside: select maps, append their tiles, save the tileset, write the maps,
// then convert the maps to a reordered tileset with a double click. Skipped without DISPLAY.

#include "fixtures/ProgramProcess.h"
#include "fixtures/TestSupport.h"
#include "fixtures/XSession.h"
#include "fixtures/e2e/ControlLayout.h"
#include "fixtures/e2e/MapPictures.h"
#include "fixtures/e2e/TileCheck.h"
#include "fixtures/e2e/WindowDriver.h"
#include "platform/image/PngFile.h"
#include "platform/sys/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pav::test {
namespace {

constexpr int ts = mapTileSize;
constexpr uint32_t selectedLineColor = 0xF040F0;
constexpr uint32_t buttonColor = 0x00C000;

struct MapFile {
    std::string name; // as the file list shows it
    std::string mapName; // the map file the export writes for it
    BitmapDataPtr decoded; // what the program's decoder reads from the file
};

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

fs::path screenshotFolder()
{
    fs::path folder = PAVRELLE_E2E_SCREENSHOT_DIR;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png")
            fs::remove(entry.path());
    }
    return folder;
}

// One run of the program in the folder, with its window and the layout of its controls.
class ProgramWindow {
public:
    ProgramWindow(XSession& x, const fs::path& folder, const fs::path& log)
        : m_x(x),
          m_folder(folder),
          m_log(log),
          m_process({(folder / "pavrelle").string(), folder.string(), log.string(), {}})
    {
        std::optional<XWindowId> found;
        waitUntil(
            [&] { return (found = x.findWindow("Pavrelle", m_process.pid())).has_value() || !m_process.running(); },
            30s);
        if (!found)
            throw std::runtime_error("the program's window did not appear; its output: " + readFileText(log.string()));
        m_driver = std::make_unique<WindowDriver>(x, *found);
        // The program lists its folder at start-up and shows that list until it changes folder.
        m_input.fontFile = (folder / "assets" / "DroidSans.ttf").string();
        m_input.listing = sys::listFolder(folder.string());
        auto geometry = x.geometry(*found);
        m_input.stageWidth = geometry.width;
        m_input.stageHeight = geometry.height;
    }

    WindowDriver& driver() { return *m_driver; }
    LayoutInput& input() { return m_input; }
    ControlLayout layout() const { return layOutControls(m_input); }

    // Waits until the progress line shows the text (and so is laid out for it).
    bool waitForProgress(const std::string& text)
    {
        m_input.progressText = text;
        const auto expected = drawProgressLine(m_input.fontFile, text);
        const Box where = layout().progressLine;
        return waitUntil([&] { return showsAt(*m_driver->capture(), *expected, int(where.x), int(where.y)); }, 60s);
    }

    void clickEntry(const std::string& name) { m_driver->click(10, layout().entryLine(m_input, name).centerY()); }

    // Replaces the tile-size field's text by typing, as a person does; false when the
    // field does not come to show the text.
    bool typeTileSize(const std::string& text)
    {
        m_driver->click(layout().tileSizeField);
        m_driver->pressKeys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        m_driver->type(text);
        m_input.tileSizeText = text;
        const auto expected = drawFocusedField(m_input.fontFile, text);
        const Box where = layout().tileSizeField;
        return waitUntil([&] { return showsAt(*m_driver->capture(), *expected, int(where.x), int(where.y)); }, 20s);
    }

    // Asks the window to close, as its close button does, and gives the exit status.
    std::optional<int> close()
    {
        m_x.requestClose(m_driver->window());
        return m_process.waitForExit(20s);
    }

    std::string log() const { return readFileText(m_log.string()); }

private:
    XSession& m_x;
    fs::path m_folder, m_log;
    ProgramProcess m_process;
    std::unique_ptr<WindowDriver> m_driver;
    LayoutInput m_input;
};

// Whether the window's tileset view shows the tiles in their cells: the view is fitted to
// the tileset by the smaller of its two scale factors, from the view's top-left corner.
::testing::AssertionResult viewShowsTiles(const BitmapData& shot, const ControlLayout& layout,
                                          const BitmapData& tileset, const std::vector<BitmapDataPtr>& tiles)
{
    const Box view = layout.tilesetView;
    const double scale = std::min(view.width / tileset.width(), view.height / tileset.height());
    const int columns = tileset.width() / ts;
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (int block = 0; block < 4; ++block) {
            // The middle of each flat 8 × 8 block: far from every edge the scaling rounds.
            const double bx = block % 2 * 8 + 4, by = block / 2 * 8 + 4;
            const double sx = double(i % size_t(columns)) * ts + bx, sy = double(i / size_t(columns)) * ts + by;
            const int x = int(view.x + sx * scale), y = int(sy * scale);
            const uint32_t shown = shot.getPixel32(x, y) & 0xFFFFFF,
                           wanted = tiles[i]->getPixel32(int(bx), int(by)) & 0xFFFFFF;
            if (shown != wanted)
                return ::testing::AssertionFailure() << "tile " << i << " block " << block << " at " << x << "," << y
                                                     << " shows " << std::hex << shown << " instead of " << wanted;
        }
    }
    return ::testing::AssertionSuccess();
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "no DISPLAY: the program's window needs an X server (run under xvfb-run -a)";
        ASSERT_EQ(std::system("command -v xdotool > /dev/null"), 0) << "xdotool is needed to drive the window";
        m_folder = m_root.path() / "Pavrelle";
        fs::create_directories(m_folder / "assets");
        const fs::path built = PAVRELLE_EXECUTABLE;
        fs::copy_file(built, m_folder / "pavrelle");
        fs::copy(built.parent_path() / "assets", m_folder / "assets", fs::copy_options::recursive);
        m_shots = screenshotFolder();
        std::cout << "screenshots of each step: " << m_shots.string() << std::endl;
    }

    // The three maps share tile kinds, so appending them keeps shared tiles once; the GIF one
    // has a strip of less than a tile at its right and bottom that no job takes.
    void makeMaps()
    {
        auto meadow = drawMap({20, 12, {0, 7, 14, 21, 100, 215, 300, 431, 55, 66}, 1});
        auto harbour = drawMap({16, 10, {0, 7, 14, 21, 500, 501}, 2});
        auto caves = drawMap({18, 11, {0, 7, 100, 215, 300, 431, 800, 900, 1000}, 3, 5, 3});
        image::writePngFile(*meadow, file("meadow.png"));
        writeJpegFile(*harbour, file("harbour.jpg"));
        // The jobs take maps by the names png, jpg and bmp, and the decoder goes by the
        // file's signature, so a GIF map is given a png name.
        writeGifFile(*caves, file("caves-gif.png"));
        for (const char* name : {"meadow.png", "harbour.jpg", "caves-gif.png"}) {
            std::string mapName = name;
            mapName = mapName.substr(0, mapName.rfind('.')) + ".txt";
            auto decoded = decodePictureFile(file(name));
            ASSERT_TRUE(decoded) << name;
            m_maps.push_back({name, mapName, decoded});
        }
    }

    std::string file(const std::string& name) const { return (m_folder / name).string(); }
    fs::path log(const std::string& name) const { return m_root.path() / name; }

    std::vector<BitmapDataPtr> decodedMaps() const
    {
        std::vector<BitmapDataPtr> pictures;
        for (const auto& map : m_maps)
            pictures.push_back(map.decoded);
        return pictures;
    }

    TempDir m_root;
    fs::path m_folder, m_shots;
    std::vector<MapFile> m_maps;
};

TEST_F(EndToEnd, AppendSaveExportAndConvertThroughTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(makeMaps());
    XSession x;
    const auto expectedTiles = distinctTiles(decodedMaps(), ts);
    ASSERT_LT(expectedTiles.size(), 1000u / ts) << "the maps' tiles fit in one row of the tileset";

    std::map<std::string, std::string> exported;
    {
        SCOPED_TRACE("first run, without a tileset");
        ProgramWindow program(x, m_folder, log("first-run.log"));
        WindowDriver& window = program.driver();
        EXPECT_EQ(x.windowClass(window.window()), "Pavrelle/Pavrelle");
        ASSERT_TRUE(program.waitForProgress("Error: Could not open file \"optimizedTileset.png\""))
            << "the start-up error is not shown where the layout puts the progress line";
        auto shot = window.screenshot(m_shots, "01-started-without-tileset");
        EXPECT_GT(shareOfColor(*shot, program.layout().appendButton, buttonColor), 0.5) << "no append button there";
        EXPECT_GT(shareOfColor(*shot, program.layout().convertButton, buttonColor), 0.5) << "no convert button there";

        for (const auto& map : m_maps)
            program.clickEntry(map.name);
        ASSERT_TRUE(waitUntil(
            [&] {
                auto picture = window.capture();
                for (const auto& map : m_maps) {
                    if (shareOfColor(*picture, program.layout().entryLine(program.input(), map.name), selectedLineColor)
                        < 0.3)
                        return false;
                }
                return true;
            },
            20s))
            << "the three maps are not shown selected";
        shot = window.screenshot(m_shots, "02-maps-selected");
        EXPECT_EQ(shareOfColor(*shot, program.layout().entryLine(program.input(), "assets"), selectedLineColor), 0.0);

        ASSERT_TRUE(program.typeTileSize("16")) << "the tile-size field does not show the typed size";
        window.screenshot(m_shots, "03-tile-size-typed");

        window.click(program.layout().appendButton);
        const std::string done = "Processing Done: " + std::to_string(expectedTiles.size()) + " tiles.";
        ASSERT_TRUE(program.waitForProgress(done)) << "no \"" << done << "\" on the progress line; output:\n"
                                                   << program.log();
        shot = window.screenshot(m_shots, "04-tiles-appended");
        const auto shownTileset = std::make_shared<BitmapData>(int(expectedTiles.size()) * ts, ts, true, 0);
        EXPECT_TRUE(viewShowsTiles(*shot, program.layout(), *shownTileset, expectedTiles));

        window.click(program.layout().saveButton);
        ASSERT_TRUE(program.waitForProgress("Saved optimized tiles"));
        window.screenshot(m_shots, "05-tileset-saved");
        auto saved = decodePictureFile(file("optimizedTileset.png"));
        ASSERT_TRUE(saved) << "the saved tileset does not decode";
        EXPECT_EQ(saved->width(), int(expectedTiles.size()) * ts);
        EXPECT_EQ(saved->height(), ts);
        const auto savedTiles = cutTiles(*saved, ts);
        ASSERT_EQ(savedTiles.size(), expectedTiles.size());
        for (size_t i = 0; i < savedTiles.size(); ++i)
            EXPECT_TRUE(sameTile(*savedTiles[i], *expectedTiles[i])) << "tile " << i << " of the saved tileset";

        window.click(program.layout().saveCsvButton);
        ASSERT_TRUE(program.waitForProgress("Done writing CSV Files.")) << program.log();
        window.screenshot(m_shots, "06-maps-exported");
        for (const auto& map : m_maps) {
            SCOPED_TRACE(map.mapName);
            ASSERT_TRUE(sys::exists(file(map.mapName)));
            exported[map.mapName] = readFileText(file(map.mapName));
            EXPECT_TRUE(mapMatchesPicture(exported[map.mapName], *map.decoded, savedTiles, ts));
        }
        EXPECT_EQ(program.close(), std::optional<int>(0)) << program.log();
    }

    // The next tileset holds the same tiles in another order, behind a tile no map uses, in
    // rows of eight.
    fs::copy_file(file("optimizedTileset.png"), file("oldTileset.png"));
    auto oldTiles = cutTiles(*decodePictureFile(file("oldTileset.png")), ts);
    std::vector<BitmapDataPtr> reordered{drawTile(1295)};
    reordered.insert(reordered.end(), oldTiles.rbegin(), oldTiles.rend());
    const int columns = 8, rows = int((reordered.size() + columns - 1) / columns);
    auto nextTileset = std::make_shared<BitmapData>(columns * ts, rows * ts, true, 0);
    for (size_t i = 0; i < reordered.size(); ++i)
        nextTileset->copyPixels(*reordered[i], reordered[i]->rect(),
                                Point{double(i % columns * ts), double(i / columns * ts)}, nullptr, nullptr, false);
    image::writePngFile(*nextTileset, file("optimizedTileset.png"));

    {
        SCOPED_TRACE("second run, converting the maps to the reordered tileset");
        ProgramWindow program(x, m_folder, log("second-run.log"));
        WindowDriver& window = program.driver();
        ASSERT_TRUE(program.waitForProgress("")) << program.log();
        ASSERT_TRUE(waitUntil(
            [&] { return viewShowsTiles(*window.capture(), program.layout(), *nextTileset, reordered); }, 20s))
            << viewShowsTiles(*window.capture(), program.layout(), *nextTileset, reordered).message();
        window.screenshot(m_shots, "07-restarted-with-reordered-tileset");

        std::vector<std::string> selection{"oldTileset.png"};
        for (const auto& map : m_maps)
            selection.push_back(map.mapName);
        for (const auto& name : selection)
            program.clickEntry(name);
        ASSERT_TRUE(waitUntil(
            [&] {
                auto picture = window.capture();
                for (const auto& name : selection) {
                    if (shareOfColor(*picture, program.layout().entryLine(program.input(), name), selectedLineColor)
                        < 0.3)
                        return false;
                }
                return true;
            },
            20s))
            << "the old tileset and the maps are not shown selected";
        window.screenshot(m_shots, "08-old-tileset-and-maps-selected");

        // The field starts at 40 again; the old copy records the 16 it was saved with.
        window.click(program.layout().convertButton);
        ASSERT_TRUE(program.waitForProgress("Error: oldTileset.png holds 16-pixel tiles; set Tile size to 16"))
            << program.log();
        for (const auto& map : m_maps)
            EXPECT_EQ(readFileText(file(map.mapName)), exported[map.mapName]) << "a map changed at the wrong size";
        ASSERT_TRUE(program.typeTileSize("16")) << "the tile-size field does not show the typed size";

        // A double click: the second click finds the maps converted and out of the selection.
        window.doubleClick(program.layout().convertButton);
        ASSERT_TRUE(program.waitForProgress("Done converting CSV files: 3 converted")) << program.log();
        EXPECT_TRUE(waitUntil(
            [&] {
                auto picture = window.capture();
                const auto shareOn = [&](const std::string& name) {
                    return shareOfColor(*picture, program.layout().entryLine(program.input(), name), selectedLineColor);
                };
                for (const auto& map : m_maps) {
                    if (shareOn(map.mapName) > 0.0)
                        return false;
                }
                return shareOn("oldTileset.png") > 0.3;
            },
            20s))
            << "the converted maps still show selected, or the old tileset does not";
        window.screenshot(m_shots, "09-maps-converted");
        const auto nextTiles = cutTiles(*nextTileset, ts);
        for (const auto& map : m_maps) {
            SCOPED_TRACE(map.mapName);
            const std::string converted = readFileText(file(map.mapName));
            EXPECT_NE(converted, exported[map.mapName]);
            EXPECT_TRUE(mapMatchesPicture(converted, *map.decoded, nextTiles, ts));
        }
        EXPECT_EQ(program.close(), std::optional<int>(0)) << program.log();
    }
}

} // namespace
} // namespace pav::test
