/*
 * Tests ApplicationMain's asset lookup and its table of named statics. getAsset is reached two
 * ways: directly with a string, and through the function value that getStatic publishes, which
 * takes a Dynamic. An id the manifest lacks throws a plain std::string rather than a pav::Error.
 * AssetKinds registers one temporary file per asset kind in AssetData's path and type tables, then
 * checks which object each kind comes back as. ShellStatics covers the published names and their
 * order, the start values, and how writes are coerced or refused. Every fixture re-runs
 * initializeClasses before each test, so statics and the manifest start over.
 */
#include "shell/ApplicationMain.h"

#include "fixtures/TestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/image/PngFile.h"
#include "shell/AssetData.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using pav::AssetType;
using pav::Dynamic;

// The text a call throws as a plain text value; a thrown Error or no throw fails the test.
std::optional<std::string> thrownText(const std::function<void()>& call)
{
    // Only a thrown std::string counts as a pass. Any exception type other than these two escapes
    // the helper and is reported by gtest as an uncaught exception.
    try {
        call();
    } catch (const pav::Error& error) {
        ADD_FAILURE() << "threw an Error instead of a text: " << error.message;
        return std::nullopt;
    } catch (const std::string& text) {
        return text;
    }
    // Reached only when the call returned normally.
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

class AssetLookup : public ::testing::Test {
protected:
    // initializeClasses leaves AssetData's tables null, so any manifest content a test sees comes
    // from its own lookups or writes.
    void SetUp() override { ApplicationMain::initializeClasses(); }

    static Dynamic getAssetByName(const Dynamic& argument)
    {
        // Calls the published function value with a single argument, the way a script caller
        // would. Because it takes a Dynamic, non-text ids can be tested too.
        return ApplicationMain::getStatic("getAsset").call({argument});
    }
};

TEST_F(AssetLookup, FindsTheFontByItsFullId)
{
    auto direct = ApplicationMain::getAsset("assets/DroidSans.ttf").toObject<pav::Font>();
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->fontName, "assets/DroidSans.ttf");
    // The same font must come back through the function value as through the direct string call.
    auto byName = getAssetByName(Dynamic("assets/DroidSans.ttf")).toObject<pav::Font>();
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->fontName, "assets/DroidSans.ttf");
    // The lookup filled the manifest on its way.
    EXPECT_TRUE(AssetData::initialized);
}

TEST_F(AssetLookup, AnIdTheManifestLacksThrowsPlainText)
{
    // Manifest keys are full ids, so the bare file name misses. An empty id still throws, and the
    // message then ends right after the colon and space.
    EXPECT_EQ(thrownText([] { ApplicationMain::getAsset("DroidSans.ttf"); }), "Asset does not exist: DroidSans.ttf");
    EXPECT_EQ(thrownText([] { ApplicationMain::getAsset(""); }), "Asset does not exist: ");
}

TEST_F(AssetLookup, ThroughItsFunctionValueTheArgumentBecomesText)
{
    struct Case {
        Dynamic argument;
        const char* expected;
    };
    // A non-text argument is turned into text for the message: 5 gives "5", 2.5 gives "2.5", true
    // gives "true" and a null Dynamic gives "null".
    const std::vector<Case> cases = {
        {Dynamic(5), "Asset does not exist: 5"},
        {Dynamic(2.5), "Asset does not exist: 2.5"},
        {Dynamic(true), "Asset does not exist: true"},
        {Dynamic(), "Asset does not exist: null"},
        {Dynamic("DroidSans.ttf"), "Asset does not exist: DroidSans.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(thrownText([&] { getAssetByName(c.argument); }), c.expected);
    }
}

// Manifest entries of every kind, each pointing at a file of its own.
class AssetKinds : public AssetLookup {
protected:
    // Runs the base SetUp first, so statics and the manifest are reset before the files and
    // entries are added.
    void SetUp() override
    {
        AssetLookup::SetUp();
        pav::test::writeFileBytes(m_dir.file("data.bin"), {1, 2, 3});
        pav::test::writeFileText(m_dir.file("notes.txt"), "hello");
        pav::test::writeFileBytes(m_dir.file("tune.ogg"), {9, 8});
        pav::test::writeFileBytes(m_dir.file("beep.wav"), {7});
        // A 3x2 bitmap filled with one colour. The test reads it back at pixel (2, 1), the
        // bottom-right corner, so the whole image must survive the PNG round trip.
        pav::BitmapData picture(3, 2, true, 0xFF336699);
        pav::image::writePngFile(picture, m_dir.file("picture.png"));
        // add writes straight into AssetData::path and AssetData::type, which are null right after
        // initializeClasses. This lookup comes before any add and must yield a table.
        auto types = pav::Assets::type();
        ASSERT_NE(types, nullptr);
        add("data", "data.bin", AssetType::BINARY);
        add("notes", "notes.txt", AssetType::TEXT);
        add("tune", "tune.ogg", AssetType::MUSIC);
        add("beep", "beep.wav", AssetType::SOUND);
        add("picture", "picture.png", AssetType::IMAGE);
    }

    void add(const std::string& id, const std::string& file, AssetType kind)
    {
        // The path maps the id to an absolute file in the temporary folder. The type entry decides
        // which loader getAsset uses for it.
        AssetData::path->set(id, m_dir.file(file));
        AssetData::type->set(id, kind);
    }

    pav::test::TempDir m_dir;
};

TEST_F(AssetKinds, EachKindIsFetchedByItsOwnLookup)
{
    struct BytesCase {
        const char* id;
        std::vector<uint8_t> bytes;
    };
    // BINARY and TEXT both come back as a ByteArray of the raw file bytes. "hello" is read as five
    // bytes, not as a string.
    for (const auto& c : std::vector<BytesCase>{{"data", {1, 2, 3}}, {"notes", {'h', 'e', 'l', 'l', 'o'}}}) {
        SCOPED_TRACE(c.id);
        auto bytes = ApplicationMain::getAsset(c.id).toObject<pav::ByteArray>();
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->bytes(), c.bytes);
    }
    // MUSIC and SOUND both give a Sound whose bytes hold the file contents unchanged.
    for (const auto& c : std::vector<BytesCase>{{"tune", {9, 8}}, {"beep", {7}}}) {
        SCOPED_TRACE(c.id);
        auto sound = ApplicationMain::getAsset(c.id).toObject<pav::Sound>();
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->bytes, nullptr);
        EXPECT_EQ(sound->bytes->bytes(), c.bytes);
    }
    auto bitmap = ApplicationMain::getAsset("picture").toObject<pav::BitmapData>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_EQ(bitmap->height(), 2);
    EXPECT_EQ(bitmap->getPixel32(2, 1), 0xFF336699u);
}

TEST_F(AssetKinds, PicturesAreReadAfreshEachTime)
{
    auto first = ApplicationMain::getAsset("picture").toObject<pav::BitmapData>();
    auto second = ApplicationMain::getAsset("picture").toObject<pav::BitmapData>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // This compares shared pointers, so two lookups must return two distinct bitmaps rather than
    // one cached object.
    EXPECT_NE(first, second);
}

TEST_F(AssetKinds, ALookupThatFindsNothingGivesNull)
{
    // Listed with a kind but without a path: the library's lookup yields null and getAsset
    // hands that on rather than throwing.
    AssetData::type->set("orphan", AssetType::FONT);
    EXPECT_TRUE(ApplicationMain::getAsset("orphan").isNull());
    // A file that cannot be read gives null bytes, also without a throw.
    AssetData::path->set("gone", m_dir.file("missing.bin"));
    AssetData::type->set("gone", AssetType::BINARY);
    EXPECT_TRUE(ApplicationMain::getAsset("gone").isNull());
}

TEST_F(AssetKinds, AKindOutsideTheKnownSixThrowsLikeAMissingId)
{
    AssetData::path->set("odd", m_dir.file("data.bin"));
    // Both path and type are set, yet a kind that none of the handled cases match gives the same
    // text as an id that is absent.
    AssetData::type->set("odd", static_cast<AssetType>(6));
    EXPECT_EQ(thrownText([] { ApplicationMain::getAsset("odd"); }), "Asset does not exist: odd");
}

class ShellStatics : public ::testing::Test {
protected:
    void SetUp() override { ApplicationMain::initializeClasses(); }
};

TEST_F(ShellStatics, PublishesItsStaticsInOrder)
{
    const std::vector<std::string> expected
        = {"barA", "barB", "container", "forceHeight", "forceWidth", "main", "applyScale", "getAsset"};
    EXPECT_EQ(ApplicationMain::staticNames(), expected);
    for (const auto& name : expected) {
        SCOPED_TRACE(name);
        // Only these three names report isFunction. The five variables must not.
        const bool isFunction = name == "main" || name == "applyScale" || name == "getAsset";
        EXPECT_EQ(ApplicationMain::getStatic(name).isFunction(), isFunction);
    }
}

TEST_F(ShellStatics, StartValuesAreZeroAndNull)
{
    // These values are written before a second initializeClasses. The checks below therefore show
    // that it resets values each time it runs, not only on first use.
    ApplicationMain::setStatic("forceWidth", Dynamic(5));
    ApplicationMain::setStatic("barA", Dynamic(std::make_shared<pav::Sprite>()));
    ApplicationMain::initializeClasses();
    for (const char* name : {"barA", "barB", "container"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ApplicationMain::getStatic(name).isNull());
    }
    for (const char* name : {"forceWidth", "forceHeight"}) {
        SCOPED_TRACE(name);
        const Dynamic value = ApplicationMain::getStatic(name);
        // The start value must be stored as an int32_t, not as null or a double.
        ASSERT_TRUE(std::holds_alternative<int32_t>(value.value()));
        EXPECT_EQ(value.toInt(), 0);
    }
}

TEST_F(ShellStatics, WritingASizeTakesTheIntegerValue)
{
    struct Case {
        const char* label;
        Dynamic value;
        int32_t expected;
    };
    // Writes are coerced to an integer. "640" becomes 640, and fractions are truncated toward
    // zero: 12.9 gives 12 and -3.7 gives -3. true becomes 1, while null, non-numeric text and
    // objects become 0.
    const std::vector<Case> cases = {
        {"integer", Dynamic(800), 800},  {"null", Dynamic(), 0},
        {"text", Dynamic("640"), 640},   {"fraction", Dynamic(12.9), 12},
        {"negative", Dynamic(-3.7), -3}, {"not a number", Dynamic("wide"), 0},
        {"Boolean", Dynamic(true), 1},   {"object", Dynamic(std::make_shared<pav::Sprite>()), 0},
    };
    for (const char* name : {"forceWidth", "forceHeight"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " from " + c.label);
            // Writing 77 first means a case that expects 0 cannot pass on a value left over from
            // an earlier case.
            ApplicationMain::setStatic(name, Dynamic(77));
            ApplicationMain::setStatic(name, c.value);
            EXPECT_EQ(ApplicationMain::getStatic(name).toInt(), c.expected);
        }
    }
    // Each name writes its own variable.
    ApplicationMain::setStatic("forceWidth", Dynamic(320));
    ApplicationMain::setStatic("forceHeight", Dynamic(240));
    // Reading the C++ members directly shows that setStatic wrote the real variables behind each
    // name.
    EXPECT_EQ(ApplicationMain::forceWidth, 320);
    EXPECT_EQ(ApplicationMain::forceHeight, 240);
}

TEST_F(ShellStatics, WritingASpriteKeepsOnlySprites)
{
    auto sprite = std::make_shared<pav::Sprite>();
    auto clip = std::make_shared<pav::MovieClip>();
    struct Case {
        const char* label;
        Dynamic value;
        pav::SpritePtr expected;
    };
    // A MovieClip is kept, since it converts to SpritePtr. A Bitmap, a Font, a number, text and
    // null all store a null sprite.
    const std::vector<Case> cases = {
        {"sprite", Dynamic(sprite), sprite},
        {"movie clip", Dynamic(clip), clip},
        {"bitmap", Dynamic(std::make_shared<pav::Bitmap>()), nullptr},
        {"font", Dynamic(std::make_shared<pav::Font>("f")), nullptr},
        {"number", Dynamic(5), nullptr},
        {"text", Dynamic("barA"), nullptr},
        {"null", Dynamic(), nullptr},
    };
    for (const char* name : {"barA", "barB", "container"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " from " + c.label);
            // A fresh sprite goes in first, so an expected null shows the second write replaced
            // the value instead of leaving it alone.
            ApplicationMain::setStatic(name, Dynamic(std::make_shared<pav::Sprite>()));
            ApplicationMain::setStatic(name, c.value);
            EXPECT_EQ(ApplicationMain::getStatic(name).toObject<pav::Sprite>(), c.expected);
        }
    }
    ApplicationMain::setStatic("barA", Dynamic(sprite));
    ApplicationMain::setStatic("barB", Dynamic(clip));
    ApplicationMain::setStatic("container", Dynamic());
    EXPECT_EQ(ApplicationMain::barA, sprite);
    EXPECT_EQ(ApplicationMain::barB, clip);
    EXPECT_EQ(ApplicationMain::container, nullptr);
}

TEST_F(ShellStatics, FunctionsAndUnknownNamesCannotBeWritten)
{
    // The function names, an unknown name and the empty name all throw a pav::Error. Asset lookup,
    // by contrast, throws plain text.
    for (const char* name : {"main", "applyScale", "getAsset", "noSuchStatic", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ApplicationMain::setStatic(name, Dynamic(1)), pav::Error);
    }
    // The refused writes changed nothing.
    EXPECT_TRUE(ApplicationMain::getStatic("getAsset").isFunction());
    EXPECT_EQ(ApplicationMain::forceWidth, 0);
}

TEST_F(ShellStatics, ReadingAnUnknownNameRaises)
{
    // The lookup is case-sensitive ("ForceWidth" fails), and "initialize" is not among the
    // published names.
    for (const char* name : {"noSuchStatic", "ForceWidth", "initialize", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ApplicationMain::getStatic(name), pav::Error);
    }
}

} // namespace
