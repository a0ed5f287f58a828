#include "support/AppHarness.h"

#include <gtest/gtest.h>

namespace pav::test {
namespace {

TEST(Startup, WithoutTilesetReportsTheMissingFileAndRunsOn)
{
    TempDir dir;
    AppHarness app(dir.path());
    EXPECT_EQ(app.progress(), "Error: Could not open file \"optimizedTileset.png\"");
    EXPECT_EQ(app.main().m_uniqueTilesBmp, nullptr);
    EXPECT_TRUE(app.main().m_loadingFiles.empty());
    EXPECT_TRUE(app.main().m_selectedFiles.empty());
}

} // namespace
} // namespace pav::test
