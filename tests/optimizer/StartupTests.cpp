/*
 * Builds the application with AppHarness in a fresh temporary directory and checks what its
 * constructor leaves behind. The tests cover loading the tileset or reporting why it failed, the
 * twelve controls and their display order, the settings shared by every text field, reaching the
 * stage before the object has a parent, and a click on the tileset view that changes nothing. Each
 * test owns its TempDir and harness, so no state crosses tests.
 */
#include "fixtures/AppHarness.h"
#include "fixtures/Pixels.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/WindowFixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace pav::test {
namespace {

// None writes no tileset, Picture writes a solid 100 x 50 picture, and NoPicture writes text under
// the tileset's name.
enum class TilesetFile { None, Picture, NoPicture };

struct StartupCase {
    const char* name;
    TilesetFile file;
    // The exact text expected on the progress line; empty means nothing was reported.
    const char* progress;
    const char* failure; // the trace's failure text, or null for no trace
};

void putTileset(const TempDir& dir, TilesetFile file)
{
    if (file == TilesetFile::Picture)
        writePicture(dir.file("optimizedTileset.png"), 100, 50, 0xFF3366CC);
    else if (file == TilesetFile::NoPicture)
        writeFileText(dir.file("optimizedTileset.png"), "this is no picture");
}

TEST(Startup, LoadsTheTilesetOrReportsWhyNot)
{
    // The "no picture" case expects an empty failure text, which still requires a trace; only
    // nullptr means no trace at all.
    const StartupCase cases[] = {
        {"valid picture", TilesetFile::Picture, "", nullptr},
        {"missing", TilesetFile::None, "Error: Could not open file \"optimizedTileset.png\"",
         "Could not open file \"optimizedTileset.png\""},
        {"no picture", TilesetFile::NoPicture, "Error: ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        putTileset(dir, c.file);
        // The capture starts before the harness, so anything the constructor prints is caught, and
        // finish ends it.
        StdoutCapture output;
        AppHarness app(dir.path());
        const std::string traced = output.finish();
        Main& main = app.main();

        EXPECT_EQ(app.progress(), c.progress);
        if (c.failure)
            EXPECT_TRUE(isErrorTrace(traced, c.failure));
        else
            EXPECT_EQ(traced, "");
        EXPECT_TRUE(main.m_loadingFiles.empty());
        EXPECT_TRUE(main.m_selectedFiles.empty());
        // No frame listener remains, so startup leaves no job stepping.
        EXPECT_FALSE(app.stage()->hasEventListener(Event::ENTER_FRAME));
        EXPECT_TRUE(app.backend().escapedErrors().empty());

        const double viewX = main.m_uniqueTiles->x();
        auto shot = app.backend().screenshot();
        // A pixel well inside the view's frame, in its top-left corner.
        const uint32_t inside = shot->getPixel(int(viewX) + 5, 5);
        if (c.file == TilesetFile::Picture) {
            ASSERT_NE(main.m_uniqueTilesBmp, nullptr);
            EXPECT_EQ(main.m_uniqueTilesBmp->parent(), main.m_uniqueTiles.get());
            EXPECT_EQ(main.m_uniqueTilesBmp->bitmapData()->width(), 100);
            EXPECT_EQ(main.m_uniqueTilesBmp->bitmapData()->height(), 50);
            // Fitted by the first layout: the smaller of the two factors, in both directions.
            const double fit = std::min((800 - viewX) / 100.0, 600 / 50.0);
            EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleX(), fit);
            EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleY(), fit);
            EXPECT_EQ(inside, 0x3366CCu) << hexColor(inside);
            // The fitted picture ends where the view's width ends (the width limits here).
            EXPECT_EQ(shot->getPixel(797, int(50 * fit) - 3), 0x3366CCu);
            EXPECT_EQ(shot->getPixel(int(viewX) + 5, int(50 * fit) + 3), 0xFFFFFFu);
        } else {
            EXPECT_EQ(main.m_uniqueTilesBmp, nullptr);
            EXPECT_EQ(main.m_uniqueTiles->numChildren(), 0);
            EXPECT_EQ(inside, 0xFFFFFFu) << hexColor(inside);
            // The empty view is an outline only: nothing inside the frame but white.
            int nonWhite = 0;
            // The bounds leave a two-pixel margin inside the stage, so the frame's outline is not
            // counted.
            for (int y = 2; y < 598; ++y)
                for (int x = int(viewX) + 2; x < 798; ++x)
                    nonWhite += shot->getPixel(x, y) != 0xFFFFFF;
            EXPECT_EQ(nonWhite, 0);
        }
    }
}

// Returns placeholder text instead of failing, so a wrong control shows up in the EXPECT_EQ
// message.
std::string labelOf(const DisplayObject& button)
{
    auto* sprite = dynamic_cast<const Sprite*>(&button);
    if (!sprite || sprite->numChildren() != 1)
        return "<not a button with one label>";
    auto field = std::dynamic_pointer_cast<TextField>(sprite->getChildAt(0));
    return field ? field->text() : "<no text field>";
}

TEST(Startup, BuildsTheTwelveControlsInDisplayOrder)
{
    TempDir dir;
    AppHarness app(dir.path());
    Main& main = app.main();

    const std::vector<DisplayObject*> order = {
        main.m_inputFilesSelection.get(), main.m_inputFiles.get(),        main.m_addUniqueTilesButton.get(),
        main.m_uniqueTiles.get(),         main.m_tileSizeLabel.get(),     main.m_tileSizeField.get(),
        main.m_tileWidthLabel.get(),      main.m_tileSetWidthField.get(), main.m_progressLabel.get(),
        main.m_saveButton.get(),          main.m_saveCSVButton.get(),     main.m_convertCSVButton.get(),
    };
    // Checked first, since getChildAt is called for all twelve positions.
    ASSERT_EQ(main.numChildren(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(main.getChildAt(i).get(), order[i]) << "display list position " << i;

    EXPECT_EQ(main.m_tileSizeLabel->text(), "Tile size");
    EXPECT_EQ(main.m_tileSizeField->text(), "40");
    EXPECT_EQ(main.m_tileWidthLabel->text(), "Tileset Width");
    EXPECT_EQ(main.m_tileSetWidthField->text(), "1000");
    // The append label is not in the display list itself; it is the append button's child.
    EXPECT_EQ(main.m_appendTilesLabel->text(), "Append unique tiles");
    EXPECT_EQ(main.m_appendTilesLabel->parent(), main.m_addUniqueTilesButton.get());
    EXPECT_EQ(labelOf(*main.m_addUniqueTilesButton), "Append unique tiles");
    EXPECT_EQ(labelOf(*main.m_saveButton), "Save unique tiles");
    EXPECT_EQ(labelOf(*main.m_saveCSVButton), "Create csv for maps");
    EXPECT_EQ(labelOf(*main.m_convertCSVButton), "Convert csv between tilesets");
    // The file list opens with the parent directory entry.
    EXPECT_EQ(main.m_inputFiles->getLineText(0), "..\n");
    EXPECT_EQ(main.m_currentFilePath, std::filesystem::current_path().string());

    for (Sprite* button : {main.m_inputFilesSelection.get(), main.m_addUniqueTilesButton.get(), main.m_saveButton.get(),
                           main.m_saveCSVButton.get(), main.m_convertCSVButton.get()}) {
        EXPECT_TRUE(button->buttonMode());
        EXPECT_TRUE(button->useHandCursor());
    }
    // The view takes clicks through its listener but is not shown as a button.
    EXPECT_FALSE(main.m_uniqueTiles->buttonMode());
    for (Sprite* button : {main.m_addUniqueTilesButton.get(), main.m_saveButton.get(), main.m_saveCSVButton.get(),
                           main.m_convertCSVButton.get()}) {
        EXPECT_TRUE(button->hasEventListener(MouseEvent::CLICK));
        // Each label ignores the mouse, so a click on the text reaches the button sprite.
        EXPECT_FALSE(std::static_pointer_cast<InteractiveObject>(button->getChildAt(0))->mouseEnabled());
    }
    EXPECT_TRUE(main.m_inputFiles->hasEventListener(MouseEvent::CLICK));
    EXPECT_TRUE(main.m_uniqueTiles->hasEventListener(MouseEvent::CLICK));
}

TEST(Startup, EveryTextFieldHasTheCommonSettings)
{
    TempDir dir;
    AppHarness app(dir.path());
    Main& main = app.main();
    struct FieldCase {
        const char* name;
        TextField* field;
        bool border;
        bool input;
    };
    const FieldCase fields[] = {
        {"file list", main.m_inputFiles.get(), true, false},
        {"append label", main.m_appendTilesLabel.get(), false, false},
        {"tile size label", main.m_tileSizeLabel.get(), false, false},
        {"tile size field", main.m_tileSizeField.get(), true, true},
        {"tileset width label", main.m_tileWidthLabel.get(), false, false},
        {"tileset width field", main.m_tileSetWidthField.get(), true, true},
        {"progress line", main.m_progressLabel.get(), false, false},
        {"save label", dynamic_cast<TextField*>(main.m_saveButton->getChildAt(0).get()), false, false},
        {"csv label", dynamic_cast<TextField*>(main.m_saveCSVButton->getChildAt(0).get()), false, false},
        {"convert label", dynamic_cast<TextField*>(main.m_convertCSVButton->getChildAt(0).get()), false, false},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        ASSERT_NE(f.field, nullptr);
        const TextField& field = *f.field;
        EXPECT_TRUE(field.embedFonts);
        EXPECT_TRUE(field.multiline);
        EXPECT_FALSE(field.background);
        EXPECT_EQ(field.backgroundColor, 0xFFFFFFFFu);
        EXPECT_EQ(field.autoSize(), TextFieldAutoSize::LEFT);
        EXPECT_FALSE(field.wordWrap);
        EXPECT_EQ(field.antiAliasType, AntiAliasType::ADVANCED);
        EXPECT_EQ(field.border(), f.border);
        // Only the two input fields can be selected; every label and the file list are dynamic.
        EXPECT_EQ(field.selectable, f.input);
        EXPECT_EQ(field.type(), f.input ? TextFieldType::INPUT : TextFieldType::DYNAMIC);
        EXPECT_EQ(field.defaultTextFormat().font, std::optional<std::string>("assets/DroidSans.ttf"));
        EXPECT_EQ(field.defaultTextFormat().size, std::optional<double>(12));
        EXPECT_EQ(field.defaultTextFormat().color, std::optional<uint32_t>(0xFF000000u));
        EXPECT_EQ(field.defaultTextFormat().bold, std::optional<bool>(false));
        EXPECT_EQ(field.defaultTextFormat().leading, std::optional<double>(0));
    }
}

TEST(Startup, TheDocumentSeesTheApplicationStageBeforeItHasAParent)
{
    TempDir dir;
    AppHarness app(dir.path());
    EXPECT_EQ(app.main().stage(), app.stage());
    // The constructor registered the layout on the window's stage and drew the frame to the
    // stage's size: both need the stage while the object had no parent yet.
    EXPECT_TRUE(app.stage()->hasEventListener(Event::RESIZE));
    const auto& frame = app.main().m_uniqueTiles->graphics().commands();
    ASSERT_EQ(frame.size(), 1u);
    // The frame spans from the view's x to the 800-pixel stage width and the full 600 pixels of
    // height.
    EXPECT_DOUBLE_EQ(frame[0].rect.width, 800 - app.main().m_uniqueTiles->x());
    EXPECT_DOUBLE_EQ(frame[0].rect.height, 600);

    // Constructed without the harness or a parent, yet it finds the application's stage and draws
    // its frame to it.
    auto orphan = std::make_shared<DocumentClass>();
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(orphan->stage(), app.stage());
    EXPECT_EQ(orphan->get_stage(), app.stage());
    ASSERT_EQ(orphan->m_uniqueTiles->graphics().commands().size(), 1u);
    EXPECT_DOUBLE_EQ(orphan->m_uniqueTiles->graphics().commands()[0].rect.height, 600);
    // Removes the resize listener that the orphan's constructor put on the shared stage, so the
    // stage keeps none for an object destroyed at the end of the test.
    app.stage()->removeEventListener(Event::RESIZE, Listener(static_cast<Main*>(orphan.get()), &Main::OnResize));
}

TEST(Startup, AClickOnTheTilesetViewChangesNothing)
{
    TempDir dir;
    writePicture(dir.file("optimizedTileset.png"), 100, 50, 0xFF3366CC);
    writePicture(dir.file("a.png"), 8, 8);
    AppHarness app(dir.path());
    Main& main = app.main();
    // A selection is made first, so the test can show that the clicks keep it.
    app.clickListEntry("a.png");
    ASSERT_EQ(main.m_selectedFiles, std::vector<std::string>{"a.png"});

    const auto before = app.backend().screenshot();
    const std::string list = main.m_inputFiles->text(), path = main.m_currentFilePath;
    const double scale = main.m_uniqueTilesBmp->scaleX();
    // On the picture, and on the empty part of the view below it.
    app.backend().click(main.m_uniqueTiles->x() + 20, 10);
    app.backend().click(main.m_uniqueTiles->x() + 20, 590);

    // The before and after screenshots must match pixel for pixel.
    EXPECT_TRUE(samePixels(*app.backend().screenshot(), *before, "tileset-view-click"));
    EXPECT_EQ(app.progress(), "");
    EXPECT_EQ(main.m_selectedFiles, std::vector<std::string>{"a.png"});
    EXPECT_TRUE(main.m_loadingFiles.empty());
    EXPECT_EQ(main.m_inputFiles->text(), list);
    EXPECT_EQ(main.m_currentFilePath, path);
    EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleX(), scale);
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

} // namespace
} // namespace pav::test
