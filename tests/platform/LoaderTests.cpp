/*
 * Runs URLLoader and pav::Loader against real files written into a temporary directory that each
 * test enters as its working directory. LoadingTest's watch hangs one listener on a dispatcher for
 * both COMPLETE and IO_ERROR. That listener appends each event's type, error text and target to
 * seen, so tests check how many events came, of which kind and from which object. The URLLoader
 * tests cover exact bytes, empty files, open failures and thrown listener errors. The Loader tests
 * cover admitted names, decoding by content, replacement, PNG text entries, and listeners that
 * throw or drop the last reference.
 */
#include "fixtures/TestSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/image/PngFile.h"
#include "platform/image/PngWriter.h"
#include "platform/net/Loader.h"
#include "platform/net/URLLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using pav::Event;
using pav::IOErrorEvent;
using pav::Listener;
using pav::URLRequest;

// What a loader dispatched: each event's type, text (for errors) and target.
struct Seen {
    std::string type;
    std::string text;
    // Only compared by address with the loader or its info object here, never followed.
    const pav::EventDispatcher* target;
};

class LoadingTest : public ::testing::Test {
protected:
    // Declared before inDir, so the directory exists when inDir switches into it and is destroyed
    // only after inDir has switched back.
    pav::test::TempDir dir;
    pav::test::ScopedWorkingDirectory inDir{dir.path()};
    // Appended to by watch's listener in dispatch order; tests that loop clear it before each
    // load.
    std::vector<Seen> seen;

    void watch(pav::EventDispatcher& dispatcher)
    {
        // One listener object serves both event types, so a single vector records errors and
        // completions in the order they happened.
        auto record = Listener::function([this](Event* event) {
            // Only error events have text; completions record an empty string.
            auto* error = dynamic_cast<pav::ErrorEvent*>(event);
            seen.push_back({event->type, error ? error->text : "", event->target});
        });
        dispatcher.addEventListener(Event::COMPLETE, record);
        dispatcher.addEventListener(IOErrorEvent::IO_ERROR, record);
    }

    // A 3×2 picture with opaque, half-transparent and clear pixels.
    static pav::BitmapData picture()
    {
        // Row-major ARGB, top row first. The alpha bytes differ from pixel to pixel, so a load
        // that lost or altered alpha would show in the pixel comparison.
        return pav::BitmapData(
            3, 2, true, std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0x40102030, 0xFF000000});
    }

    // Every file written this way holds PNG bytes, whatever extension the name has.
    void writePicture(const std::string& name) { pav::image::writePngFile(picture(), name); }
};

// --- URLLoader ---

TEST_F(LoadingTest, URLLoaderGivesTheFilesExactBytes)
{
    // All 256 byte values plus a closing zero, so a lost zero byte, a changed line ending or a
    // read that stopped early would show in the comparison.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<unsigned char>(i));
    bytes.push_back(0);
    pav::test::writeFileBytes("data.bin", bytes);

    auto loader = std::make_shared<pav::URLLoader>();
    watch(*loader);
    loader->load(URLRequest("data.bin"));
    // Exactly one event, already dispatched by the time load returns.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "complete");
    EXPECT_EQ(seen[0].target, loader.get());
    // Built from iterators, so the embedded zero bytes stay in the expected string.
    EXPECT_EQ(loader->data, std::string(bytes.begin(), bytes.end()));
}

TEST_F(LoadingTest, URLLoaderReadsAnEmptyFileAsEmptyData)
{
    pav::test::writeFileText("empty.txt", "");
    auto loader = std::make_shared<pav::URLLoader>();
    // Leftover data must be replaced, so an empty file ends with empty data rather than the old
    // text.
    loader->data = "left over";
    watch(*loader);
    loader->load(URLRequest("empty.txt"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "complete");
    EXPECT_EQ(loader->data, "");
}

TEST_F(LoadingTest, URLLoaderReportsAFileItCannotOpenOnce)
{
    // A directory cannot be opened as a file and must fail just like a missing name.
    std::filesystem::create_directory("folder");
    for (const std::string name : {"missing.txt", "sub/missing.txt", "folder", "./missing.txt", "Missing Name.xml"}) {
        SCOPED_TRACE(name);
        seen.clear();
        auto loader = std::make_shared<pav::URLLoader>();
        watch(*loader);
        loader->load(URLRequest(name));
        // Dispatched before load() returned.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, "ioError");
        // The name appears in the message exactly as given, including "./" and spaces.
        EXPECT_EQ(seen[0].text, "Could not open file \"" + name + "\"");
        EXPECT_EQ(seen[0].target, loader.get());
    }
}

TEST_F(LoadingTest, URLLoaderPassesOnWhatACompletionListenerThrows)
{
    pav::test::writeFileText("a.txt", "text");
    auto loader = std::make_shared<pav::URLLoader>();
    // The Error thrown inside the COMPLETE listener must leave load as the same exception, neither
    // turned into an ioError event nor swallowed.
    loader->addEventListener(Event::COMPLETE, Listener::function([](Event*) { throw pav::Error("handler failed"); }));
    try {
        loader->load(URLRequest("a.txt"));
        // Reached only if load returned normally.
        FAIL() << "nothing passed out";
    } catch (const pav::Error& error) {
        EXPECT_EQ(error.message, "handler failed");
    }
}

// --- Loader ---

TEST(PictureExtension, IsTheLowerCasedTextAfterTheLastDot)
{
    // The result is the lower-cased text after the last dot. A name that starts or ends with that
    // dot, or has no dot, gives "", and "a..swf" still gives "swf".
    std::vector<std::pair<std::string, std::string>> cases = {
        {"a.png", "png"}, {"a.PNG", "png"}, {"a.JpEg", "jpeg"}, {"a.tar.gz", "gz"},   {"noext", ""},
        {".png", ""},     {"a.", ""},       {"", ""},           {"dir/a.gif", "gif"}, {"a..swf", "swf"},
    };
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pav::pictureExtension(name), extension);
    }
}

TEST_F(LoadingTest, AdmittedNamesLoadByTheFilesContentNotTheirName)
{
    // Every admitted name holds the PNG; pictures are recognised by their bytes.
    for (const std::string name : {"a.png", "a.PNG", "a.jpg", "a.jpeg", "a.gif", "a.swf", "b.Gif", "dir.x/c.JPG"}) {
        SCOPED_TRACE(name);
        // Names with a directory part need that directory made before the file is written.
        if (auto folder = std::filesystem::path(name).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder);
        writePicture(name);
        seen.clear();
        auto loader = std::make_shared<pav::Loader>();
        watch(*loader->contentLoaderInfo());
        // Every file holds the same PNG, so the .jpg, .gif and .swf names load only because
        // decoding looks at the bytes rather than the name.
        EXPECT_NO_THROW(loader->load(URLRequest(name)));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, "complete");
    }
}

TEST_F(LoadingTest, OtherNamesAreRefusedWithThrownTextBeforeAnything)
{
    // Includes names containing "png" somewhere other than after the last dot, and the bare word
    // "png" with no dot at all.
    for (const std::string name : {"map.bmp", "noext", ".png", "a.tar.gz", "a.png.txt", "a.", "png"}) {
        SCOPED_TRACE(name);
        // The file exists and holds a picture: the name alone decides.
        writePicture(name);
        seen.clear();
        auto loader = std::make_shared<pav::Loader>();
        watch(*loader->contentLoaderInfo());
        // The refusal must be a thrown std::string; both a pav::Error and no throw at all count as
        // failures.
        try {
            loader->load(URLRequest(name));
            ADD_FAILURE() << "not refused";
        } catch (const pav::Error&) {
            ADD_FAILURE() << "refused with an Error instead of a text";
        } catch (const std::string& text) {
            EXPECT_EQ(text, "Unrecognized file " + name);
        }
        // Refusal comes before anything else: no event, no content and no child.
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(loader->contentLoaderInfo()->content, nullptr);
        EXPECT_EQ(loader->numChildren(), 0);
    }
}

TEST_F(LoadingTest, APictureCompletesWithABitmapOfItsExactPixels)
{
    writePicture("level.png");
    auto loader = std::make_shared<pav::Loader>();
    const auto& info = loader->contentLoaderInfo();
    ASSERT_TRUE(info);
    // The info object points back at the Loader that created it.
    EXPECT_EQ(info->loader, loader.get());
    pav::DisplayObjectPtr contentWhenComplete;
    // Captures content at the moment COMPLETE fires, showing it was already set during dispatch.
    info->addEventListener(Event::COMPLETE, Listener::function([&](Event* event) {
                               EXPECT_EQ(event->target, info.get());
                               contentWhenComplete = info->content;
                           }));
    watch(*info);

    loader->load(URLRequest("level.png"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "complete");
    EXPECT_EQ(seen[0].target, info.get());
    ASSERT_TRUE(contentWhenComplete) << "the content was not set before COMPLETE";
    EXPECT_EQ(contentWhenComplete, info->content);

    // The content must be a Bitmap holding exactly picture()'s pixels, alpha included, and it must
    // be added as the loader's child.
    auto bitmap = std::dynamic_pointer_cast<pav::Bitmap>(info->content);
    ASSERT_TRUE(bitmap) << "the content is not a Bitmap";
    ASSERT_TRUE(bitmap->bitmapData());
    const pav::BitmapData expected = picture();
    const auto& data = *bitmap->bitmapData();
    ASSERT_EQ(data.width(), expected.width());
    ASSERT_EQ(data.height(), expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            EXPECT_EQ(data.getPixel32(x, y), expected.getPixel32(x, y)) << x << "," << y;
    EXPECT_EQ(info->url, "level.png");
    EXPECT_EQ(bitmap->parent(), loader.get());
}

TEST_F(LoadingTest, ASecondPictureReplacesTheFirst)
{
    writePicture("first.png");
    // A 5 × 1 picture of one colour, so its width tells it apart from the 3 × 2 first picture.
    pav::image::writePngFile(pav::BitmapData(5, 1, true, 0xFF00FF00), "second.png");
    auto loader = std::make_shared<pav::Loader>();
    loader->load(URLRequest("first.png"));
    auto first = loader->contentLoaderInfo()->content;
    loader->load(URLRequest("second.png"));
    auto second = std::dynamic_pointer_cast<pav::Bitmap>(loader->contentLoaderInfo()->content);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->bitmapData()->width(), 5);
    // The first Bitmap is taken out rather than kept beside the second. That leaves one child,
    // leaves the old Bitmap without a parent, and makes the loader's width follow the new 5-pixel
    // content.
    EXPECT_EQ(loader->numChildren(), 1);
    EXPECT_EQ(loader->getChildAt(0), second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_DOUBLE_EQ(loader->width(), 5);
}

TEST_F(LoadingTest, ANonPictureGivesAnIoErrorWithEmptyText)
{
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    // Admitted names whose bytes no decoder accepts: plain text, an empty file, a PNG signature
    // and IHDR length and type with no body after them, and bytes starting "FWS".
    std::vector<Case> cases = {
        {"text.png", {'h', 'e', 'l', 'l', 'o'}},
        {"empty.png", {}},
        {"truncated.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
        {"movie.swf", {'F', 'W', 'S', 9, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pav::test::writeFileBytes(c.name, c.bytes);
        seen.clear();
        auto loader = std::make_shared<pav::Loader>();
        watch(*loader->contentLoaderInfo());
        loader->load(URLRequest(c.name));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, "ioError");
        // A decode failure gives an ioError with empty text, unlike an open failure, which names
        // the file.
        EXPECT_EQ(seen[0].text, "");
        EXPECT_EQ(loader->contentLoaderInfo()->content, nullptr);
    }
}

// The text entries of the picture's file come with it, and go with the next failed load.
TEST_F(LoadingTest, ThePicturesTextEntriesComeWithItsLoad)
{
    // Two entries, one with a comma and a space, are written with the picture, so they must come
    // back unchanged and in order.
    const auto png = pav::image::encodePng(picture(), {{"Tile size", "16"}, {"Comment", "a, b"}});
    pav::test::writeFileBytes("level.png", std::vector<unsigned char>(png->bytes().begin(), png->bytes().end()));
    pav::test::writeFileBytes("broken.png", {'n', 'o'});
    auto loader = std::make_shared<pav::Loader>();
    const auto& info = loader->contentLoaderInfo();
    watch(*info);

    loader->load(URLRequest("level.png"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, "complete");
    EXPECT_EQ(info->pictureTexts, (std::vector<pav::image::PictureText>{{"Tile size", "16"}, {"Comment", "a, b"}}));

    // The failed load replaces the earlier entries with an empty list rather than keeping them.
    loader->load(URLRequest("broken.png"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].type, "ioError");
    EXPECT_EQ(info->pictureTexts, std::vector<pav::image::PictureText>{});
}

TEST_F(LoadingTest, AFileThatCannotBeOpenedGivesTheOpenError)
{
    // A directory named level.png passes the name check but cannot be opened. It must give the
    // same text as a missing file or a path through missing directories.
    std::filesystem::create_directory("level.png");
    for (const std::string name : {"level.png", "missing.png", "no/such/dir/x.gif"}) {
        SCOPED_TRACE(name);
        seen.clear();
        auto loader = std::make_shared<pav::Loader>();
        watch(*loader->contentLoaderInfo());
        loader->load(URLRequest(name));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, "ioError");
        EXPECT_EQ(seen[0].text, "Could not open file \"" + name + "\"");
    }
}

// Neither a pav::Error nor a string, so catching it shows that load passes any exception type
// through unchanged.
struct HandlerFailure {
    int code;
};

TEST_F(LoadingTest, WhatACompletionListenerThrowsPassesOutOfLoadUnchanged)
{
    writePicture("level.png");
    auto loader = std::make_shared<pav::Loader>();
    loader->contentLoaderInfo()->addEventListener(Event::COMPLETE,
                                                  Listener::function([](Event*) { throw HandlerFailure{42}; }));
    try {
        loader->load(URLRequest("level.png"));
        FAIL() << "nothing passed out";
    } catch (const HandlerFailure& failure) {
        EXPECT_EQ(failure.code, 42);
    }

    auto second = std::make_shared<pav::Loader>();
    second->contentLoaderInfo()->addEventListener(Event::COMPLETE,
                                                  Listener::function([](Event*) { throw pav::ThrownText("as text"); }));
    try {
        second->load(URLRequest("level.png"));
        FAIL() << "nothing passed out";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "as text");
    }
}

TEST_F(LoadingTest, AnErrorListenerMayDropTheLastReferenceToTheLoader)
{
    auto loader = std::make_shared<pav::Loader>();
    std::weak_ptr<pav::Loader> watchLoader = loader;
    int errors = 0;
    // The listener resets the only shared_ptr while load is still dispatching, so the Loader is
    // destroyed during its own call.
    loader->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR, Listener::function([&](Event*) {
                                                      ++errors;
                                                      loader.reset();
                                                  }));
    // A plain reference keeps the call going after loader is reset; it holds no ownership.
    pav::Loader& running = *loader;
    running.load(URLRequest("missing.png"));
    EXPECT_EQ(errors, 1);
    // The weak pointer confirms that the Loader was really destroyed inside load.
    EXPECT_TRUE(watchLoader.expired());
}

} // namespace
