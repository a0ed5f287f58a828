#pragma once

// The program on the headless stage in a folder of its own, with the steps a user takes:
// put pictures in the folder, start, select files, click the buttons, let frames pass.

#include "support/AppHarness.h"

#include "platform/image/PngFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pav::test {

class JobSession {
public:
    void writePicture(const std::string& name, const BitmapData& picture) const
    {
        image::writePngFile(picture, dir.file(name));
    }

    void start() { app = std::make_unique<AppHarness>(dir.path()); }
    void stop() { app.reset(); }

    Main& main() { return app->main(); }
    std::string progress() const { return app->progress(); }

    void select(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            app->clickListEntry(name);
    }
    void clickAppend() { app->click(*main().m_addUniqueTilesButton); }
    void clickSave() { app->click(*main().m_saveButton); }
    void setTileSize(const std::string& text) { app->typeInto(*main().m_tileSizeField, text); }
    void setTilesetWidth(const std::string& text) { app->typeInto(*main().m_tileSetWidthField, text); }

    bool frameStepRegistered() const { return app->stage()->hasEventListener(Event::ENTER_FRAME); }
    bool running() { return !main().m_loadingFiles.empty(); }

    // The progress text after each frame.
    std::vector<std::string> runFrames(int count)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            app->backend().runFrames(1);
            texts.push_back(progress());
        }
        return texts;
    }

    // Lets frames pass until the job's queue is empty; the progress text after each frame.
    std::vector<std::string> runJob(int frameLimit = 5000)
    {
        std::vector<std::string> texts;
        for (int frame = 0; running(); ++frame) {
            if (frame == frameLimit) {
                ADD_FAILURE() << "the job still runs after " << frameLimit << " frames";
                break;
            }
            app->backend().runFrames(1);
            texts.push_back(progress());
        }
        return texts;
    }

    // No job: queue empty, no frame step, no image in work.
    ::testing::AssertionResult idle()
    {
        if (running())
            return ::testing::AssertionFailure() << "the queue still holds " << main().m_loadingFiles.front();
        if (frameStepRegistered())
            return ::testing::AssertionFailure() << "a frame step is still registered";
        if (main().m_processTiles_bmp)
            return ::testing::AssertionFailure() << "an image is still in work";
        return ::testing::AssertionSuccess();
    }

    const std::vector<std::string>& escapedErrors() { return app->backend().escapedErrors(); }

    BitmapDataPtr shownTileset()
    {
        return main().m_uniqueTilesBmp ? main().m_uniqueTilesBmp->bitmapData() : nullptr;
    }

    TempDir dir;
    std::unique_ptr<AppHarness> app;
};

} // namespace pav::test
