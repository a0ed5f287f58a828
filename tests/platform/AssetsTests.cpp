/*
 * Tests for Assets, the store that looks up fonts, bytes, sounds and pictures by id through a
 * bound manifest. The fixture binds a manifest whose initialize function copies a list of entries
 * into fresh path and type maps, inside a temporary working folder with an assets subfolder. The
 * tests check several things: the maps are filled once, on first use; files are read when looked
 * up; unknown ids, wrong kinds and missing or undecodable files give null and one trace line; and
 * pictures are cached per manifest. TearDown binds an empty manifest, so no test sees another's.
 */
#include "fixtures/StdoutCapture.h"
#include "fixtures/TestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/image/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using pav::Assets;
using pav::AssetType;

// A manifest the test fills; its initialize function fills the maps and counts its calls.
class AssetsTest : public ::testing::Test {
protected:
    // The temporary folder is declared first so that it exists when the next member makes it the
    // working folder; every relative "assets/..." path below resolves inside it.
    pav::test::TempDir dir;
    pav::test::ScopedWorkingDirectory inDir{dir.path()};
    std::shared_ptr<pav::PathMap> paths = std::make_shared<pav::PathMap>();
    std::shared_ptr<pav::TypeMap> types = std::make_shared<pav::TypeMap>();
    // Each entry is id, path and kind. The initialize function reads this list when it runs, not
    // when bound, so a test may change it and call bind again.
    std::vector<std::tuple<std::string, std::string, AssetType>> entries;
    int initializeCalls = 0;

    void SetUp() override
    {
        // "gone" names a file that no test writes. SetUp creates no asset files, and each test
        // writes the ones it looks up.
        entries = {
            {"font", "assets/DroidSans.ttf", AssetType::FONT}, {"data", "assets/data.bin", AssetType::BINARY},
            {"notes", "assets/notes.txt", AssetType::TEXT},    {"picture", "assets/picture.png", AssetType::IMAGE},
            {"tune", "assets/tune.ogg", AssetType::MUSIC},     {"beep", "assets/beep.wav", AssetType::SOUND},
            {"gone", "assets/missing.bin", AssetType::BINARY},
        };
        // Binding does not fill the maps; the first test shows initializeCalls still at 0 here.
        bind();
        std::filesystem::create_directory("assets");
    }

    // Unbinding drops the lambdas that capture this, which would otherwise outlive the fixture.
    void TearDown() override { Assets::bindManifest({}); }

    void bind()
    {
        // New maps on every bind, so a manifest bound again starts empty and keeps nothing from
        // the old one.
        paths = std::make_shared<pav::PathMap>();
        types = std::make_shared<pav::TypeMap>();
        // The manifest is three functions: initialize, then the getters of the path map and of the
        // type map.
        Assets::bindManifest({[this] {
                                  ++initializeCalls;
                                  for (const auto& [id, path, type] : entries) {
                                      paths->set(id, path);
                                      types->set(id, type);
                                  }
                              },
                              [this] { return paths; }, [this] { return types; }});
    }
};

std::string bytesText(const pav::ByteArray& bytes)
{
    return std::string(bytes.bytes().begin(), bytes.bytes().end());
}

TEST_F(AssetsTest, TheManifestIsFilledOnceAtTheFirstLookup)
{
    EXPECT_EQ(initializeCalls, 0);
    auto font = Assets::getFont("font");
    EXPECT_EQ(initializeCalls, 1);
    ASSERT_TRUE(font) << "the lookup ran before the manifest was filled";

    // The file is written so the bytes lookup finds it. None of the later lookups, of any kind or
    // of either map, runs initialize again.
    pav::test::writeFileText("assets/data.bin", "x");
    Assets::getBytes("data");
    Assets::getFont("font");
    Assets::path();
    Assets::type();
    EXPECT_EQ(initializeCalls, 1);

    // Rebinding alone does not fill; the next access fills the new manifest, bringing the count to
    // 2.
    bind();
    EXPECT_EQ(initializeCalls, 1);
    EXPECT_TRUE(Assets::type()->exists("font"));
    EXPECT_EQ(initializeCalls, 2);
}

TEST_F(AssetsTest, AccessToTheMapsFillsTheManifestToo)
{
    auto listed = Assets::path();
    EXPECT_EQ(initializeCalls, 1);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->get("picture"));
    EXPECT_EQ(*listed->get("picture"), "assets/picture.png");
    ASSERT_TRUE(Assets::type()->get("tune"));
    EXPECT_EQ(*Assets::type()->get("tune"), AssetType::MUSIC);
}

TEST_F(AssetsTest, AFontIsNamedByItsPath)
{
    auto font = Assets::getFont("font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName, "assets/DroidSans.ttf");
}

TEST_F(AssetsTest, BytesAreReadFromTheFile)
{
    // The explicit length keeps the leading zero byte, which would end a C string; nine bytes are
    // kept, up to "text".
    std::string binary("\x00\x01\xFF\x80 text\n", 9);
    pav::test::writeFileText("assets/data.bin", binary);
    pav::test::writeFileText("assets/notes.txt", "line one\nline two");
    for (const auto& [id, expected] :
         std::vector<std::pair<std::string, std::string>>{{"data", binary}, {"notes", "line one\nline two"}}) {
        SCOPED_TRACE(id);
        auto bytes = Assets::getBytes(id);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytesText(*bytes), expected);
        // A fresh byte array starts reading at its beginning.
        EXPECT_EQ(bytes->position, 0u);
    }
}

TEST_F(AssetsTest, SoundsHoldTheirFilesBytes)
{
    pav::test::writeFileText("assets/tune.ogg", "OggS tune");
    pav::test::writeFileText("assets/beep.wav", "RIFF beep");
    for (const auto& [id, expected] :
         std::vector<std::pair<std::string, std::string>>{{"tune", "OggS tune"}, {"beep", "RIFF beep"}}) {
        SCOPED_TRACE(id);
        auto sound = Assets::getSound(id);
        ASSERT_TRUE(sound);
        ASSERT_TRUE(sound->bytes);
        EXPECT_EQ(bytesText(*sound->bytes), expected);
    }
}

// name labels the case in the trace. lookupGivesNull runs one lookup and reports whether it gave
// null. id is the text the trace must quote.
struct MissingCase {
    std::string name;
    std::function<bool()> lookupGivesNull;
    std::string id;
};

TEST_F(AssetsTest, UnknownIdsAndWrongKindsGiveNullAndTraceALine)
{
    pav::test::writeFileText("assets/data.bin", "x");
    // An id listed with another kind fails like an unknown one, for example "data", a BINARY
    // entry, asked for as a font.
    std::vector<MissingCase> cases = {
        {"unknown font", [] { return !Assets::getFont("nope"); }, "nope"},
        {"binary as a font", [] { return !Assets::getFont("data"); }, "data"},
        {"font as bytes", [] { return !Assets::getBytes("font"); }, "font"},
        {"unknown bytes", [] { return !Assets::getBytes("unknown id"); }, "unknown id"},
        {"unknown picture", [] { return !Assets::getBitmapData("nothing"); }, "nothing"},
        {"bytes as a picture", [] { return !Assets::getBitmapData("data"); }, "data"},
        {"text as a sound", [] { return !Assets::getSound("notes"); }, "notes"},
        {"empty id", [] { return !Assets::getFont(""); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pav::test::StdoutCapture capture;
        bool gaveNull = c.lookupGivesNull();
        std::string traced = capture.finish();
        EXPECT_TRUE(gaveNull);
        // rfind at position 0 tests that the trace starts with "Assets:". It must be exactly one
        // line, ending in a line feed.
        EXPECT_EQ(traced.rfind("Assets:", 0), 0u) << traced;
        EXPECT_NE(traced.find("\"" + c.id + "\""), std::string::npos) << traced;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1) << traced;
        EXPECT_EQ(traced.back(), '\n');
    }
}

TEST_F(AssetsTest, TheTraceOfAMissingFontNamesTheKindAndTheId)
{
    pav::test::StdoutCapture capture;
    Assets::getFont("nope");
    std::string traced = capture.finish();
    EXPECT_NE(traced.find(": There is no Font asset with an ID of \"nope\"\n"), std::string::npos) << traced;
}

TEST_F(AssetsTest, AListedFileThatIsMissingGivesNullAndTracesWhy)
{
    pav::test::StdoutCapture capture;
    auto bytes = Assets::getBytes("gone");
    std::string traced = capture.finish();
    EXPECT_FALSE(bytes);
    EXPECT_NE(traced.find("Could not open file \"assets/missing.bin\""), std::string::npos) << traced;
}

TEST_F(AssetsTest, PicturesAreDecodedAndCachedPerManifest)
{
    // The second pixel's half alpha checks that the PNG round trip keeps partial transparency
    // exactly.
    pav::BitmapData first(2, 1, true, std::vector<uint32_t>{0xFF112233, 0x80445566});
    pav::image::writePngFile(first, "assets/picture.png");
    auto picture = Assets::getBitmapData("picture");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 2);
    ASSERT_EQ(picture->height(), 1);
    EXPECT_EQ(picture->getPixel32(0, 0), 0xFF112233u);
    EXPECT_EQ(picture->getPixel32(1, 0), 0x80445566u);

    // The same pointer on a second lookup shows the cache. Passing false bypasses it and decodes a
    // new object with the same pixels.
    EXPECT_EQ(Assets::getBitmapData("picture"), picture);
    auto fresh = Assets::getBitmapData("picture", false);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, picture);
    EXPECT_EQ(fresh->getPixel32(1, 0), 0x80445566u);

    // Another manifest's picture of the same id is not the old one.
    pav::BitmapData second(1, 1, true, 0xFF00FF00);
    pav::image::writePngFile(second, "assets/other.png");
    // A new entry list under the same id, bound again, must load the new file rather than reuse
    // the cached picture.
    entries = {{"picture", "assets/other.png", AssetType::IMAGE}};
    bind();
    auto other = Assets::getBitmapData("picture");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 1);
    EXPECT_EQ(other->getPixel32(0, 0), 0xFF00FF00u);
}

TEST_F(AssetsTest, AnUndecodablePictureGivesNull)
{
    pav::test::writeFileText("assets/picture.png", "not a picture");
    pav::test::StdoutCapture capture;
    EXPECT_FALSE(Assets::getBitmapData("picture"));
    EXPECT_NE(capture.finish().find("\"picture\""), std::string::npos);
}

TEST(AssetsWithoutMaps, LookupsGiveNull)
{
    int calls = 0;
    // With null map getters, every lookup gives null, yet initialize still runs once.
    Assets::bindManifest({[&] { ++calls; }, nullptr, nullptr});
    pav::test::StdoutCapture capture;
    EXPECT_FALSE(Assets::getFont("any"));
    EXPECT_FALSE(Assets::getBytes("any"));
    EXPECT_FALSE(Assets::path());
    capture.finish();
    EXPECT_EQ(calls, 1);
    Assets::bindManifest({});
}

TEST(AssetType, ValuesAndNamesInOrder)
{
    const std::vector<std::pair<AssetType, std::string>> kinds = {
        {AssetType::BINARY, "BINARY"}, {AssetType::FONT, "FONT"},   {AssetType::IMAGE, "IMAGE"},
        {AssetType::MUSIC, "MUSIC"},   {AssetType::SOUND, "SOUND"}, {AssetType::TEXT, "TEXT"},
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        const auto& [type, name] = kinds[i];
        SCOPED_TRACE(name);
        // Each kind's value equals its position in this list, 0 to 5.
        EXPECT_EQ(static_cast<int>(type), int(i));
        EXPECT_EQ(pav::assetTypeName(type), name);
        EXPECT_EQ(pav::assetTypeByName(name), type);
    }
    // Lookup by name is exact and case-sensitive: lower case, a plural or an empty name gives no
    // kind.
    EXPECT_EQ(pav::assetTypeByName("font"), std::nullopt);
    EXPECT_EQ(pav::assetTypeByName("FONTS"), std::nullopt);
    EXPECT_EQ(pav::assetTypeByName(""), std::nullopt);
}

} // namespace
