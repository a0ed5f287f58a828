/*
 * Drives Main::LoadImage and Main::LoadText inside a job that looks already started. A failed load
 * must leave an error trace on standard output and the error on the progress line, and must empty
 * the queued names and drop both frame-step listeners. An admitted file must call the completion
 * handler before the load returns and leave the job as it was. The fixture queues the names and
 * registers the listeners, load writes the case's file and picks the loader, and completionRan
 * reads the progress text that OnSaveTilesClick leaves.
 */
#include "fixtures/AppHarness.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/WindowFixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace pav::test {
namespace {

enum class Via { Image, Text };
// This is what load writes under the case's file name beforehand: nothing, a 10 x 10 picture, or
// plain text that is no picture.
enum class Content { None, Picture, Junk };

struct LoadCase {
    const char* name;
    Via via;
    const char* file;
    Content content;
    std::optional<std::string> failure; // the event's text, or none when the load succeeds
};

// A running job as the load finds it: two names queued, both frame steps registered. The
// completion handler is OnSaveTilesClick, so whether it ran shows on the progress line (the
// error handler lays the window out again, so the layout cannot tell).
class Loading : public ::testing::Test {
protected:
    Loading() : app(prepared())
    {
        Main& main = app.main();
        main.m_loadingFiles = {"first.png", "second.png"};
        app.stage()->addEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessTiles));
        app.stage()->addEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessCSVCreation));
    }
    // Failure cases have already cleared both listeners, but success cases leave them registered,
    // so they are taken off here.
    ~Loading() override
    {
        Main& main = app.main();
        app.stage()->removeEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessTiles));
        app.stage()->removeEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessCSVCreation));
    }

    // This runs in the initialiser list while app is being constructed. dir is declared before
    // app, so the directory exists and holds the tileset before the harness starts.
    const std::filesystem::path& prepared()
    {
        writePicture(dir.file("optimizedTileset.png"), 100, 50);
        return dir.path();
    }

    void load(const LoadCase& c)
    {
        if (c.content == Content::Picture)
            writePicture(dir.file(c.file), 10, 10);
        else if (c.content == Content::Junk)
            writeFileText(dir.file(c.file), "no picture, just text");
        if (c.via == Via::Image)
            EXPECT_NO_THROW(app.main().LoadImage(c.file, &Main::OnSaveTilesClick, &Main::OnError));
        else
            EXPECT_NO_THROW(app.main().LoadText(c.file, &Main::OnSaveTilesClick, &Main::OnError));
    }

    bool completionRan() { return app.progress() == "Saved optimized tiles"; }

    TempDir dir;
    AppHarness app;
};

TEST_F(Loading, EveryFailureEndsInOnErrorAndStopsTheJob)
{
    // The junk file's expected event text is empty, so the progress line must read "Error: " with
    // nothing after it. Capital .PNG passes the extension check and fails only on opening, unlike
    // .bmp or a name whose only dot comes first.
    const LoadCase cases[] = {
        {"missing picture", Via::Image, "gone.png", Content::None, "Could not open file \"gone.png\""},
        {"no picture", Via::Image, "junk.png", Content::Junk, ""},
        {"refused extension", Via::Image, "map.bmp", Content::Picture, "Unrecognized file map.bmp"},
        {"name without a dot", Via::Image, "tileset", Content::Picture, "Unrecognized file tileset"},
        {"only dot first", Via::Image, ".png", Content::Picture, "Unrecognized file .png"},
        {"capital extension, missing", Via::Image, "GONE.PNG", Content::None, "Could not open file \"GONE.PNG\""},
        {"missing map file", Via::Text, "map.txt", Content::None, "Could not open file \"map.txt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the running job again.
        Main& main = app.main();
        // OnError in the previous case emptied the queue and removed the listeners, so they are
        // put back. The progress text is reset so that the error must be written again.
        main.m_loadingFiles = {c.file, "second.png"};
        app.stage()->addEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessTiles));
        app.stage()->addEventListener(Event::ENTER_FRAME, Listener(&main, &Main::OnProcessCSVCreation));
        main.m_progressLabel->setText("Processing 0%");

        StdoutCapture output;
        load(c);
        EXPECT_TRUE(isErrorTrace(output.finish(), *c.failure));
        EXPECT_EQ(app.progress(), "Error: " + *c.failure);
        EXPECT_TRUE(main.m_loadingFiles.empty());
        EXPECT_FALSE(app.stage()->hasEventListener(Event::ENTER_FRAME));
        EXPECT_FALSE(completionRan());
    }
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

TEST_F(Loading, AdmittedFilesReachTheCompletionHandlerInsideTheCall)
{
    // A success leaves the queue at two names and the listeners in place, so no reset between
    // cases is needed. Junk text still counts as a loaded map file.
    const LoadCase cases[] = {
        {"png", Via::Image, "tiles.png", Content::Picture, std::nullopt},
        {"capital extension", Via::Image, "tiles.PNG", Content::Picture, std::nullopt},
        {"map file", Via::Text, "map.txt", Content::Junk, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.main().m_progressLabel->setText("");
        StdoutCapture output;
        load(c);
        EXPECT_EQ(output.finish(), "");
        EXPECT_TRUE(completionRan());
        EXPECT_EQ(app.main().m_loadingFiles.size(), 2u);
        EXPECT_TRUE(app.stage()->hasEventListener(Event::ENTER_FRAME));
    }
}

TEST_F(Loading, TheTilesetHandlerShowsTheLoadedPicture)
{
    writePicture(dir.file("other.PNG"), 30, 20, 0xFF00FF00);
    app.main().LoadImage("other.PNG", &Main::OnTileSetLoaded, &Main::OnError);
    ASSERT_NE(app.main().m_uniqueTilesBmp, nullptr);
    // The loaded picture is shown as a child of the tileset container, at the file's own size and
    // colour.
    EXPECT_EQ(app.main().m_uniqueTilesBmp->parent(), app.main().m_uniqueTiles.get());
    EXPECT_EQ(app.main().m_uniqueTilesBmp->bitmapData()->width(), 30);
    EXPECT_EQ(app.main().m_uniqueTilesBmp->bitmapData()->getPixel32(0, 0), 0xFF00FF00u);
}

TEST_F(Loading, TheLaterOfTwoFailuresShows)
{
    // first.png was never written, so this load fails on opening. The refused extension of the
    // second load then overwrites that error on the progress line.
    app.main().LoadImage("first.png", &Main::OnResize, &Main::OnError);
    app.main().LoadImage("second.bmp", &Main::OnResize, &Main::OnError);
    EXPECT_EQ(app.progress(), "Error: Unrecognized file second.bmp");
}

} // namespace
} // namespace pav::test
