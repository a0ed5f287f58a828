/*
 * Checks the AssetData manifest. Right after initializeClasses its path and type tables are null.
 * The first font lookup fills them with one path entry, no library entries and type 1 for the
 * font. A later initialize keeps the same path table. An id without the "assets/" prefix finds
 * nothing.
 */
#include "shell/AssetData.h"

#include "platform/assets/Assets.h"
#include "shell/ApplicationMain.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetData, FillsItsOneFontEntryOnceOnFirstUse)
{
    ApplicationMain::initializeClasses();
    EXPECT_EQ(AssetData::path, nullptr);
    EXPECT_EQ(AssetData::type, nullptr);
    auto font = pav::Assets::getFont("assets/DroidSans.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "assets/DroidSans.ttf");
    auto path = AssetData::path;
    AssetData::initialize();
    EXPECT_EQ(AssetData::path, path);
    EXPECT_EQ(AssetData::path->entries.size(), 1u);
    EXPECT_EQ(AssetData::library->entries.size(), 0u);
    EXPECT_EQ(static_cast<int>(*AssetData::type->get("assets/DroidSans.ttf")), 1);
    EXPECT_EQ(pav::Assets::getFont("DroidSans.ttf"), nullptr);
}

} // namespace
