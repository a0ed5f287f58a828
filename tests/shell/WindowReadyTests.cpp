// ApplicationMain::main on the headless backend: what it asks of the framework and what the
// window-ready callback leaves on the stage.

#include "fixtures/Headless.h"
#include "fixtures/TestSupport.h"
#include "platform/app/Lib.h"
#include "platform/net/LoaderInfo.h"
#include "platform/sys/FileSystem.h"
#include "shell/ApplicationMain.h"
#include "shell/DocumentClass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pav::test {
namespace {

TEST(WindowReady, MainOpensTheWindowAndPutsOneDocumentOnTheRootClip)
{
    TempDir startedIn;
    // The test starts in a temporary folder, so the later current_path check shows that main
    // itself moved to the executable's folder.
    ScopedWorkingDirectory restore(startedIn.path());
    HeadlessBackend& backend = installHeadless();
    ApplicationMain::initializeClasses();
    ApplicationMain::main();

    const PackageInfo& package = Lib::package();
    EXPECT_EQ(package.company, "Quenmark");
    EXPECT_EQ(package.file, "Pavrelle");
    EXPECT_EQ(package.packageId, "com.quenmark.pavrelle");
    EXPECT_EQ(package.version, "1.0.0");

    const WindowSettings& window = backend.settings();
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_EQ(window.frameRate, 30.0);
    EXPECT_EQ(window.background, 0xFFFFFFu);
    // The flags are Lib::RESIZABLE and Lib::HARDWARE combined, which together equal 12.
    EXPECT_EQ(window.flags, Lib::RESIZABLE | Lib::HARDWARE);
    EXPECT_EQ(window.flags, 12);
    EXPECT_EQ(window.title, "Pavrelle");
    EXPECT_EQ(window.icon, nullptr);

    const StagePtr& stage = backend.stage();
    EXPECT_EQ(stage->stageWidth(), 800);
    EXPECT_EQ(stage->stageHeight(), 600);
    EXPECT_EQ(stage->frameRate, 30.0);
    EXPECT_EQ(stage->opaqueBackground, std::optional<uint32_t>(0xFFFFFF));

    auto root = Lib::current();
    // The root clip hangs directly under the stage, and the document must be its only child.
    EXPECT_EQ(root->parent(), stage.get());
    ASSERT_NE(root->loaderInfo(), nullptr);
    EXPECT_EQ(root->loaderInfo()->loader, nullptr);
    ASSERT_EQ(root->numChildren(), 1);
    auto document = std::dynamic_pointer_cast<DocumentClass>(root->getChildAt(0));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->stage(), stage);
    // main leaves a RESIZE listener on the stage.
    EXPECT_TRUE(stage->hasEventListener(Event::RESIZE));

    // The working directory is the executable's folder, and the file list shows it.
    const std::string executableFolder = std::filesystem::path(sys::executablePath()).parent_path().string();
    EXPECT_EQ(std::filesystem::current_path().string(), executableFolder);
    EXPECT_EQ(document->m_currentFilePath, executableFolder);
    // The file list starts with the parent-folder entry.
    EXPECT_EQ(document->m_inputFiles->getLineText(0), "..\n");

    // Resets the framework so a later test can open a window again.
    Lib::resetForTesting();
}

TEST(WindowReady, ASecondWindowIsRefused)
{
    TempDir startedIn;
    ScopedWorkingDirectory restore(startedIn.path());
    installHeadless();
    ApplicationMain::initializeClasses();
    ApplicationMain::main();
    // The first window already exists, so a second main must throw an Error instead of opening
    // another.
    EXPECT_THROW(ApplicationMain::main(), Error);
    Lib::resetForTesting();
}

} // namespace
} // namespace pav::test
