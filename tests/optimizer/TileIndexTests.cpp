#include "fixtures/AppHarness.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/TilePictures.h"
#include "optimizer/TileIndex.h"
#include "platform/display/LargeAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pav::test {
namespace {

using TileList = std::vector<BitmapDataPtr>;

// The search the jobs did before the index: every entry in turn, the first equal one wins.
std::optional<size_t> linearSearch(Main& main, const TileList& list, const BitmapData& tile)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (main.CompareBitmapData(tile, *list[i]) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> indexSearch(Main& main, const TileIndex& index, const TileList& list, const BitmapData& tile)
{
    return index.find(tile, [&](size_t position) { return main.CompareBitmapData(tile, *list[position]) == 0; });
}

std::string describe(std::optional<size_t> position)
{
    return position ? std::to_string(*position) : "none";
}

// Tiles made to sit right at the edge of what tile equality looks at.
class TileMaker {
public:
    TileMaker(uint32_t seed, int tileSize, int colours) : m_random(seed), m_tileSize(tileSize), m_colours(colours) { }

    enum class Kind {
        Fresh, // new pixels
        Copy, // the same pixels
        OnePixel, // one pixel anywhere changed
        LastColumn, // only the last column changed, its top pixel for sure
        LastRow, // only the last row changed, its first pixel for sure
        CornerPixel, // only the bottom-right pixel changed
        InvisibleColours, // other colour bits under every alpha-0 pixel
        FullyTransparent, // nothing visible, colour bits of all sorts
        OtherSize, // one column or one row more, same pixels otherwise
    };
    static constexpr int kindCount = 9;

    BitmapDataPtr fresh()
    {
        auto tile = std::make_shared<BitmapData>(m_tileSize, m_tileSize, true, 0);
        for (int y = 0; y < m_tileSize; ++y)
            for (int x = 0; x < m_tileSize; ++x)
                tile->setPixel32(x, y, pixel());
        return tile;
    }

    BitmapDataPtr variant(const BitmapData& base, Kind kind)
    {
        const int w = base.width(), h = base.height();
        auto tile = base.clone();
        switch (kind) {
        case Kind::Fresh:
            return fresh();
        case Kind::Copy:
            break;
        case Kind::OnePixel:
            changePixel(*tile, pick(w), pick(h));
            break;
        case Kind::LastColumn:
            for (int y = 1; y < h; ++y)
                tile->setPixel32(w - 1, y, pixel());
            changePixel(*tile, w - 1, 0);
            break;
        case Kind::LastRow:
            for (int x = 1; x < w; ++x)
                tile->setPixel32(x, h - 1, pixel());
            changePixel(*tile, 0, h - 1);
            break;
        case Kind::CornerPixel:
            changePixel(*tile, w - 1, h - 1);
            break;
        case Kind::InvisibleColours:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((tile->getPixel32(x, y) & 0xFF000000u) == 0)
                        tile->setPixel32(x, y, uint32_t(m_random()) & 0x00FFFFFFu);
            break;
        case Kind::FullyTransparent:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    tile->setPixel32(x, y, uint32_t(m_random()) & 0x00FFFFFFu);
            break;
        case Kind::OtherSize: {
            const bool wider = m_random() % 2 == 0;
            auto larger = std::make_shared<BitmapData>(w + (wider ? 1 : 0), h + (wider ? 0 : 1), true, 0);
            larger->copyPixels(base, base.rect(), Point{0, 0});
            return larger;
        }
        }
        return tile;
    }

    Kind anyKind() { return Kind(pick(kindCount)); }
    int pick(int count) { return int(m_random() % uint32_t(count)); }

private:
    // Visible and different from what was there, whatever that was.
    static void changePixel(BitmapData& tile, int x, int y)
    {
        tile.setPixel32(x, y, (tile.getPixel32(x, y) | 0xFF000000u) ^ 1u);
    }

    // A few opaque colours, so that equal tiles come about by chance too; a third of the
    // pixels invisible with stray colour bits.
    uint32_t pixel()
    {
        if (m_random() % 3 == 0)
            return uint32_t(m_random()) & 0x00FFFFFFu;
        return cellColour(pick(m_colours));
    }

    std::mt19937 m_random;
    int m_tileSize;
    int m_colours;
};

struct Scenario {
    const char* name;
    uint32_t seed;
    int tileSize;
    int colours;
    int listLength;
    int probes;
};

const std::vector<Scenario> scenarios = {
    {"empty list", 1, 4, 3, 0, 50},          {"tiles of size 1", 2, 1, 3, 40, 100},
    {"tiles of size 2", 3, 2, 2, 60, 300},   {"small tiles, two colours", 4, 3, 2, 300, 1000},
    {"16-pixel tiles", 5, 16, 4, 500, 1000}, {"long list of 8-pixel tiles", 6, 8, 3, 3000, 2000},
    {"odd tile size", 7, 5, 2, 400, 1000},
};

class TileIndexAgainstLinearSearch : public ::testing::Test {
protected:
    TempDir dir;
    AppHarness app{dir.path()};
    Main& main = app.main();
};

// Builds a list where every later entry is likely a near relative of an earlier one.
TileList relatedTiles(TileMaker& maker, int length)
{
    TileList list;
    for (int i = 0; i < length; ++i) {
        if (list.empty() || maker.pick(5) == 0)
            list.push_back(maker.fresh());
        else
            list.push_back(maker.variant(*list[size_t(maker.pick(int(list.size())))], maker.anyKind()));
    }
    return list;
}

TEST_F(TileIndexAgainstLinearSearch, GivesTheSamePositionForEveryTile)
{
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        TileMaker maker(s.seed, s.tileSize, s.colours);
        const TileList list = relatedTiles(maker, s.listLength);
        TileIndex index;
        for (const auto& tile : list)
            index.add(tile);
        ASSERT_EQ(index.count(), list.size());

        int found = 0, missing = 0;
        for (int p = 0; p < s.probes; ++p) {
            BitmapDataPtr probe = list.empty() || maker.pick(8) == 0
                ? maker.fresh()
                : maker.variant(*list[size_t(maker.pick(int(list.size())))], maker.anyKind());
            const auto expected = linearSearch(main, list, *probe);
            const auto actual = indexSearch(main, index, list, *probe);
            ASSERT_EQ(describe(actual), describe(expected)) << "probe " << p;
            (expected ? found : missing) += 1;
        }
        // Both answers must have come up, or the scenario proves little.
        if (!list.empty()) {
            EXPECT_GT(found, 0);
            EXPECT_GT(missing, 0);
        }
    }
}

TEST_F(TileIndexAgainstLinearSearch, LowestOfEqualEntriesWinsAndEveryHitIsConfirmed)
{
    TileMaker maker(11, 4, 3);
    const auto a = maker.fresh();
    const auto b = maker.variant(*a, TileMaker::Kind::OnePixel);
    // Positions 2 and 3 equal a; the others differ from it in one edge of the tile.
    const TileList list = {
        b,         maker.variant(*a, TileMaker::Kind::LastColumn), maker.variant(*a, TileMaker::Kind::InvisibleColours),
        a,         maker.variant(*a, TileMaker::Kind::LastRow),    maker.variant(*a, TileMaker::Kind::CornerPixel),
        b->clone()};
    TileIndex index;
    for (const auto& tile : list)
        index.add(tile);

    EXPECT_EQ(describe(indexSearch(main, index, list, *a)), "2");
    EXPECT_EQ(describe(indexSearch(main, index, list, *b)), "0");
    for (const size_t edge : {1, 4, 5})
        EXPECT_EQ(describe(indexSearch(main, index, list, *list[edge])), std::to_string(edge));

    // The index only proposes; a position the confirmation refuses is passed over, as a
    // colliding tile would be, and the next equal one is taken.
    std::vector<size_t> asked;
    const auto position = index.find(*a, [&](size_t p) {
        asked.push_back(p);
        return p != 2;
    });
    EXPECT_EQ(describe(position), "3");
    EXPECT_EQ(asked, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(describe(index.find(*a, [](size_t) { return false; })), "none");
}

TEST_F(TileIndexAgainstLinearSearch, FollowsTheListAsItChanges)
{
    TileMaker maker(21, 3, 2);
    auto list = std::make_shared<TileList>(relatedTiles(maker, 200));
    TileIndex index;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"first look", [] {}},
        {"tiles added at the end",
         [&] {
             for (int i = 0; i < 50; ++i)
                 list->push_back(maker.variant(*(*list)[size_t(maker.pick(int(list->size())))], maker.anyKind()));
         }},
        {"list shortened", [&] { list->resize(120); }},
        {"grown again, past its longest",
         [&] {
             for (int i = 0; i < 400; ++i)
                 list->push_back(maker.variant(*(*list)[size_t(maker.pick(int(list->size())))], maker.anyKind()));
         }},
        {"last tile swapped", [&] { list->back() = maker.fresh(); }},
        {"another list", [&] { list = std::make_shared<TileList>(relatedTiles(maker, 80)); }},
        {"emptied", [&] { list->clear(); }},
        {"filled again", [&] { *list = relatedTiles(maker, 90); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        index.follow(*list);
        ASSERT_EQ(index.count(), list->size());
        for (int p = 0; p < 300; ++p) {
            const auto probe = list->empty() || maker.pick(6) == 0
                ? maker.fresh()
                : maker.variant(*(*list)[size_t(maker.pick(int(list->size())))], maker.anyKind());
            ASSERT_EQ(describe(indexSearch(main, index, *list, *probe)), describe(linearSearch(main, *list, *probe)))
                << "probe " << p;
        }
    }
}

// Between two follows the list is cut back by a few tiles and grown by a few new ones, often
// one off and one on, so that a new tile may be made where a tile just cut off lay in memory:
// after every follow the index answers as the plain search over the list does.
TEST_F(TileIndexAgainstLinearSearch, FollowsCutBacksAndAddsBetweenFollows)
{
    TileMaker maker(41, 2, 3);
    TileList list = relatedTiles(maker, 40);
    TileIndex index;
    index.follow(list);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TileList cutOff;
        for (int cut = maker.pick(3); cut > 0 && !list.empty(); --cut) {
            cutOff.push_back(list.back());
            list.pop_back();
        }
        // Only the list held the tiles cut off: their memory is free for the new ones.
        cutOff.clear();
        for (int add = maker.pick(3); add > 0; --add)
            list.push_back(maker.fresh());
        index.follow(list);
        ASSERT_EQ(index.count(), list.size());
        for (int p = 0; p < 4; ++p) {
            const auto probe = list.empty() || p == 3
                ? maker.fresh()
                : list[list.size() - 1 - size_t(maker.pick(int(std::min<size_t>(list.size(), 4))))];
            ASSERT_EQ(describe(indexSearch(main, index, list, *probe)), describe(linearSearch(main, list, *probe)))
                << "probe " << p << " of a list of " << list.size();
        }
    }
}

// Every allocation an add makes fails in turn: the add raises std::bad_alloc and the index is
// as before it, as long and answering as the plain search over the tiles added; the same add
// then works. A follow whose adds run out of memory keeps the tiles it indexed, and the next
// follow goes on from there.
TEST_F(TileIndexAgainstLinearSearch, AnAddThatRunsOutOfMemoryLeavesTheIndexAsItWas)
{
    TileMaker maker(51, 2, 3);
    const TileList list = relatedTiles(maker, 700);
    auto answersAsThePlainSearch = [&](const TileIndex& index, size_t length) {
        const TileList prefix(list.begin(), list.begin() + std::ptrdiff_t(length));
        for (size_t p = 0; p < std::min<size_t>(length + 1, list.size()); ++p) {
            if (describe(indexSearch(main, index, prefix, *list[p])) != describe(linearSearch(main, prefix, *list[p])))
                return ::testing::AssertionFailure() << "tile " << p << " of " << length;
        }
        return ::testing::AssertionSuccess();
    };
    struct NoInjectedFailure {
        ~NoInjectedFailure() { failLargeAllocationForTests(-1); }
    } disarm;

    TileIndex index;
    int failures = 0, failuresAfterAnAllocation = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        for (int successes = 0;; ++successes) {
            failLargeAllocationForTests(successes);
            try {
                index.add(list[i]);
                failLargeAllocationForTests(-1);
                break;
            } catch (const std::bad_alloc&) {
                failLargeAllocationForTests(-1);
            }
            ++failures;
            failuresAfterAnAllocation += successes > 0 ? 1 : 0;
            ASSERT_EQ(index.count(), i) << "the add that failed left a part of itself";
            ASSERT_TRUE(answersAsThePlainSearch(index, i));
        }
    }
    ASSERT_EQ(index.count(), list.size());
    EXPECT_TRUE(answersAsThePlainSearch(index, list.size()));
    // Tables grew, and some adds failed after one of their allocations had worked.
    EXPECT_GT(failures, 10);
    EXPECT_GT(failuresAfterAnAllocation, 5);

    TileIndex followed;
    failLargeAllocationForTests(5);
    EXPECT_THROW(followed.follow(list), std::bad_alloc);
    failLargeAllocationForTests(-1);
    ASSERT_LT(followed.count(), list.size());
    EXPECT_TRUE(answersAsThePlainSearch(followed, followed.count()));
    followed.follow(list);
    ASSERT_EQ(followed.count(), list.size());
    EXPECT_TRUE(answersAsThePlainSearch(followed, list.size()));
}

// The three jobs on a tileset and a map full of near relatives give what the plain search
// over the list gives.
TEST(TileIndexInTheJobs, AppendExportAndConvertMatchThePlainSearch)
{
    constexpr int ts = 4;
    TileMaker maker(31, ts, 2);
    // Tileset: duplicates, edge variants and two transparent tiles with different colour bits.
    TileList tilesetTiles = relatedTiles(maker, 24);
    tilesetTiles.push_back(maker.variant(*tilesetTiles[3], TileMaker::Kind::FullyTransparent));
    tilesetTiles.push_back(tilesetTiles[5]->clone());
    tilesetTiles.push_back(maker.variant(*tilesetTiles[7], TileMaker::Kind::FullyTransparent));
    const int tilesetCols = 9;
    auto tileset = std::make_shared<BitmapData>(tilesetCols * ts, 3 * ts, true, 0);
    for (size_t i = 0; i < tilesetTiles.size(); ++i)
        tileset->copyPixels(*tilesetTiles[i], tilesetTiles[i]->rect(),
                            Point{double(int(i) % tilesetCols * ts), double(int(i) / tilesetCols * ts)});

    // The map: 12 x 10 cells, each a relative of a tileset tile or of an earlier map cell.
    const int mapCols = 12, mapRows = 10;
    auto map = std::make_shared<BitmapData>(mapCols * ts, mapRows * ts, true, 0);
    TileList cells;
    for (int c = 0; c < mapCols * mapRows; ++c) {
        const TileList& from = cells.empty() || maker.pick(2) == 0 ? tilesetTiles : cells;
        auto kind = maker.anyKind();
        if (kind == TileMaker::Kind::OtherSize)
            kind = TileMaker::Kind::Copy;
        cells.push_back(maker.variant(*from[size_t(maker.pick(int(from.size())))], kind));
        map->copyPixels(*cells.back(), cells.back()->rect(), Point{double(c % mapCols * ts), double(c / mapCols * ts)});
    }

    MapSession session;
    session.writePicture("optimizedTileset.png", *tileset);
    session.writePicture("map.png", *map);
    session.writeText("old.txt", "");
    session.start();
    session.setTileSize("4");
    session.setTilesetWidth("36");
    Main& main = session.main();

    // Append: the list as cut, then every cell searched from the first entry, as before.
    session.select({"map.png"});
    session.clickAppend();
    ASSERT_NE(main.m_uniqueTilesArray, nullptr);
    ASSERT_NE(main.m_processTiles_bmp, nullptr);
    TileList expectedList = *main.m_uniqueTilesArray;
    const auto loadedMap = main.m_processTiles_bmp->clone();
    std::vector<BitmapDataPtr> loadedCells;
    for (int c = 0; c < mapCols * mapRows; ++c) {
        auto cell = std::make_shared<BitmapData>(ts, ts, true, 0);
        cell->copyPixels(*loadedMap, Rectangle{double(c % mapCols * ts), double(c / mapCols * ts), ts, ts},
                         Point{0, 0});
        loadedCells.push_back(cell);
        bool found = false;
        for (const auto& entry : expectedList)
            found = found || main.CompareBitmapData(*entry, *cell) == 0;
        if (!found)
            expectedList.push_back(cell);
    }
    session.runJob();
    ASSERT_TRUE(session.idle());
    const TileList list = *main.m_uniqueTilesArray;
    ASSERT_EQ(list.size(), expectedList.size());
    ASSERT_GT(list.size(), tilesetTiles.size() - 3) << "the map adds tiles";
    const auto shown = session.shownTileset();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width(), 36);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(pixelsOf(*list[i]), pixelsOf(*expectedList[i])) << "list entry " << i;
        EXPECT_EQ(squareOf(*shown, int(i) % 9 * ts, int(i) / 9 * ts, ts), pixelsOf(*expectedList[i]))
            << "tileset cell " << i;
    }

    // Export: each cell names the lowest equal entry.
    std::string expectedCsv;
    for (int c = 0; c < mapCols * mapRows; ++c) {
        const auto position = linearSearch(main, list, *loadedCells[size_t(c)]);
        ASSERT_TRUE(position.has_value());
        // Every cell is followed by ",", every row by a line feed; the last two go.
        expectedCsv += std::to_string(*position) + (c % mapCols == mapCols - 1 ? ",\n" : ",");
    }
    expectedCsv.resize(expectedCsv.size() - 2);
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("map.txt"), expectedCsv);

    // Convert, with the map picture as the old tileset: the old indices count its cells as the
    // cut lists them (only the first fully transparent one), and each becomes the lowest equal
    // entry of the list the export cut from the shown tileset.
    const TileList cutList = *main.m_uniqueTilesArray;
    std::string oldCsv, expectedConverted;
    const BitmapData transparent(ts, ts, true, 0);
    bool transparentListed = false;
    int oldIndex = 0;
    for (int c = 0; c < mapCols * mapRows; ++c) {
        const BitmapData& cell = *loadedCells[size_t(c)];
        if (main.CompareBitmapData(cell, transparent) == 0) {
            if (transparentListed)
                continue;
            transparentListed = true;
        }
        oldCsv += std::to_string(oldIndex++) + ",";
        expectedConverted += std::to_string(*linearSearch(main, cutList, cell)) + ",";
    }
    ASSERT_LT(oldIndex, mapCols * mapRows) << "the map holds several fully transparent cells";
    session.writeText("old.txt", oldCsv.substr(0, oldCsv.size() - 1));
    expectedConverted.pop_back();
    session.select({"old.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), "Done converting CSV files: 1 converted");
    EXPECT_EQ(session.readText("old.txt"), expectedConverted);
}

// A cut refills the same list object; lookups after it must see the new tiles, even when the
// new list is as long as the old one.
TEST(TileIndexInTheJobs, ExportAfterAnotherCutUsesTheNewList)
{
    MapSession session;
    session.writeTileset({0, 1, 2, 3});
    session.writePicture("map.png", *gridPicture({{3, 1}, {0, 2}}, 40));
    session.start();
    Main& main = session.main();
    session.select({"map.png"});
    session.clickExport();
    session.runJob();
    ASSERT_EQ(session.readText("map.txt"), "3,1,\n0,2");

    main.m_uniqueTilesBmp->setBitmapData(tilesetPicture({2, 3, 0, 1}, 40));
    main.LoadUniqueTilesIntoProcessTiles();
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("map.txt"), "1,3,\n2,0");
}

} // namespace
} // namespace pav::test
