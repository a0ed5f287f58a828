// The build installed into a fresh prefix, as a user installs it: the application folder, the
// launcher, the desktop entry and the icons, and the launcher starting the program.

#include "fixtures/ProgramProcess.h"
#include "fixtures/TestSupport.h"
#include "fixtures/XSession.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pav::test {
namespace {

// A reverse-domain id shared by the desktop entry's file name, its Icon key and the icon files'
// names.
const std::string appId = "com.quenmark.pavrelle";

// An icon file as stored: its header and its pixels as 8-bit RGBA.
struct StoredPng {
    // Header fields, filled for any PNG that reads.
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    // Pixels, filled only for 8-bit RGBA and left empty otherwise.
    std::vector<png_byte> rgba;

    // Four bytes per pixel with alpha last; valid only when rgba was filled.
    png_byte alphaAt(png_uint_32 x, png_uint_32 y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

// Gives nullopt when the file cannot be opened, when libpng cannot set up, or when libpng reports
// an error while reading. A PNG in another format still returns its header but no pixels, so
// callers must check colorType before reading pixels.
std::optional<StoredPng> readPng(const fs::path& path)
{
    // fclose runs on every return path, including after a libpng error.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    StoredPng result;
    // libpng jumps back here on a read error, with setjmp then returning non-zero; the structs are
    // freed here, and the file is closed by its owner.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.bitDepth = png_get_bit_depth(png, info);
    result.colorType = png_get_color_type(png, info);
    if (result.bitDepth == 8 && result.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        result.rgba.resize(size_t(result.width) * result.height * 4);
        std::vector<png_bytep> rows(result.height);
        for (png_uint_32 y = 0; y < result.height; ++y)
            rows[y] = result.rgba.data() + size_t(y) * result.width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

// The keys of the entry's main group.
std::map<std::string, std::string> readDesktopEntry(const fs::path& path)
{
    // Every line containing '=' that is neither a comment nor a group header counts, whatever its
    // group. A repeated key keeps its last value, and a file that cannot be read gives an empty
    // map.
    std::map<std::string, std::string> keys;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        size_t equals = line.find('=');
        if (!line.empty() && line[0] != '#' && line[0] != '[' && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    // DISPLAY must be both set and non-empty.
    return display && *display;
}

// Installs the build once per suite into a temporary prefix, which the tests of this suite and of
// InstalledLauncher share.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<TempDir>();
        // PAVRELLE_BUILD_DIR has to be a string literal, because it joins the neighbouring
        // literals at compile time. All of the command's output goes to install.log in the prefix.
        const std::string command = std::string("\"") + PAVRELLE_CMAKE_COMMAND
            + "\" --install \"" PAVRELLE_BUILD_DIR "\" --prefix \"" + s_prefix->path().string() + "\" > \""
            + (s_prefix->path() / "install.log").string() + "\" 2>&1";
        // The status is stored rather than asserted here, so that each test reports a failed
        // install together with the log.
        s_installStatus = std::system(command.c_str());
    }

    static void TearDownTestSuite() { s_prefix.reset(); }

    void SetUp() override
    {
        // Failing here stops the test body, so no test runs against a failed install.
        ASSERT_EQ(s_installStatus, 0) << readFileText((s_prefix->path() / "install.log").string());
    }

    static fs::path prefix() { return s_prefix->path(); }
    static fs::path entryPath() { return prefix() / "share" / "applications" / (appId + ".desktop"); }

    static std::unique_ptr<TempDir> s_prefix;
    static int s_installStatus;
};

std::unique_ptr<TempDir> Installed::s_prefix;
// Stays -1 until the install command has run.
int Installed::s_installStatus = -1;

TEST_F(Installed, ApplicationFolderHoldsTheProgramAndItsFont)
{
    const fs::path app = prefix() / "lib" / "pavrelle";
    const auto programStatus = fs::status(app / "pavrelle");
    EXPECT_TRUE(fs::is_regular_file(programStatus));
    // Only the owner's execute bit is required.
    EXPECT_NE(programStatus.permissions() & fs::perms::owner_exec, fs::perms::none);
    ASSERT_TRUE(fs::is_regular_file(app / "assets" / "DroidSans.ttf"));
    // The installed font must match the test font byte for byte.
    EXPECT_EQ(readFileBytes((app / "assets" / "DroidSans.ttf").string()), readFileBytes(PAVRELLE_TEST_FONT));

    const auto launcherStatus = fs::status(prefix() / "bin" / "pavrelle");
    EXPECT_TRUE(fs::is_regular_file(launcherStatus));
    EXPECT_NE(launcherStatus.permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(Installed, DesktopEntryValidatesAndNamesTheLauncherAndIcon)
{
    ASSERT_TRUE(fs::is_regular_file(entryPath()));
    // The test fails, rather than being skipped, when the validator is not on PATH.
    ASSERT_EQ(std::system("command -v desktop-file-validate > /dev/null"), 0) << "desktop-file-validate is needed";
    const fs::path report = prefix() / "validate.log";
    const int status = std::system(
        ("desktop-file-validate \"" + entryPath().string() + "\" > \"" + report.string() + "\" 2>&1").c_str());
    EXPECT_EQ(status, 0);
    // The validator can print hints while still exiting 0, so its report must also be empty.
    EXPECT_EQ(readFileText(report.string()), "") << "hints and warnings count too";

    auto keys = readDesktopEntry(entryPath());
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Pavrelle");
    EXPECT_EQ(keys["Categories"], "Graphics;");
    EXPECT_EQ(keys["Icon"], appId);
    // Exec holds the launcher path in double quotes, while TryExec holds it bare.
    EXPECT_EQ(keys["Exec"], "\"" + (prefix() / "bin" / "pavrelle").string() + "\"");
    EXPECT_EQ(keys["TryExec"], (prefix() / "bin" / "pavrelle").string());
    // The window's own class, as the running window reports it (see the launcher test).
    EXPECT_EQ(keys["StartupWMClass"], "Pavrelle");
}

TEST_F(Installed, IconHasEverySizeAsRgbaPng)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const auto icon
            = readPng(prefix() / "share" / "icons" / "hicolor" / (side + "x" + side) / "apps" / (appId + ".png"));
        ASSERT_TRUE(icon) << "missing or not a PNG";
        EXPECT_EQ(icon->width, png_uint_32(size));
        EXPECT_EQ(icon->height, png_uint_32(size));
        EXPECT_EQ(icon->bitDepth, 8);
        // This is an ASSERT because alphaAt reads rgba, which stays empty for any other format.
        ASSERT_EQ(icon->colorType, PNG_COLOR_TYPE_RGB_ALPHA);
        // Drawn with its own shape: clear corners, an opaque middle, soft edges between.
        const png_uint_32 last = png_uint_32(size - 1), middle = png_uint_32(size / 2);
        EXPECT_EQ(icon->alphaAt(0, 0), 0);
        EXPECT_EQ(icon->alphaAt(last, last), 0);
        EXPECT_EQ(icon->alphaAt(middle, middle), 255);
        bool softEdge = false;
        // Starting at 3 with a step of 4 visits the alpha byte of each pixel.
        for (size_t i = 3; i < icon->rgba.size(); i += 4)
            softEdge = softEdge || (icon->rgba[i] > 0 && icon->rgba[i] < 255);
        EXPECT_TRUE(softEdge) << "no anti-aliased edge";
    }
}

struct LaunchCase {
    // Used as the test name and in folder and log names, so each case needs a name of its own.
    std::string name;
    bool withDisplay;
    // Through a link elsewhere, as a user's own bin folder may hold it.
    bool throughLink;
};

class InstalledLauncher : public Installed, public ::testing::WithParamInterface<LaunchCase> { };

TEST_P(InstalledLauncher, StartsTheProgramInItsApplicationFolder)
{
    const LaunchCase& launch = GetParam();
    if (launch.withDisplay && !hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the window needs an X server (run under xvfb-run -a)";
    fs::path launcher = prefix() / "bin" / "pavrelle";
    // A working directory outside bin and lib, created for each case.
    const fs::path elsewhere = prefix() / ("elsewhere-" + launch.name);
    fs::create_directories(elsewhere);
    if (launch.throughLink) {
        // The link points at the launcher in bin.
        fs::create_symlink(launcher, elsewhere / "pavrelle");
        launcher = elsewhere / "pavrelle";
    }
    const fs::path log = prefix() / ("launch-" + launch.name + ".log");
    ProgramProcess::Options options{launcher.string(), elsewhere.string(), log.string(), {}};
    if (!launch.withDisplay)
        options.unsetVariables = {"DISPLAY", "WAYLAND_DISPLAY"};

    if (!launch.withDisplay) {
        ProgramProcess program(options);
        // Expects exit status 1 within 30 s, and prints the log on failure.
        EXPECT_EQ(program.waitForExit(30s), std::optional<int>(1)) << readFileText(log.string());
        EXPECT_NE(readFileText(log.string()).find("Error: Could not open a window"), std::string::npos)
            << readFileText(log.string());
        return;
    }

    // A tileset in the application folder is found although the program is started elsewhere.
    const fs::path tileset = prefix() / "lib" / "pavrelle" / "optimizedTileset.png";
    // The 32 px icon serves as the tileset file. overwrite_existing lets the next case copy it
    // again if a failed assertion left the file behind.
    fs::copy_file(prefix() / "share" / "icons" / "hicolor" / "32x32" / "apps" / (appId + ".png"), tileset,
                  fs::copy_options::overwrite_existing);
    XSession x;
    ProgramProcess program(options);
    std::optional<XWindowId> window;
    // Polls until a window appears or the program has ended, so that a crash at start does not
    // wait the full 30 s.
    waitUntil([&] { return (window = x.findWindow("Pavrelle", program.pid())).has_value() || !program.running(); },
              30s);
    ASSERT_TRUE(window) << "no window; output: " << readFileText(log.string());
    // Ties the desktop entry to the running window: the reported class must be "Pavrelle/"
    // followed by the entry's StartupWMClass.
    EXPECT_EQ(x.windowClass(*window), "Pavrelle/" + readDesktopEntry(entryPath())["StartupWMClass"]);
    x.requestClose(*window);
    // A close request must end the program with status 0.
    EXPECT_EQ(program.waitForExit(20s), std::optional<int>(0));
    fs::remove(tileset);
    // No part of the output may contain "Error:".
    EXPECT_EQ(readFileText(log.string()).find("Error:"), std::string::npos) << readFileText(log.string());
}

// Four cases: with a window or with no display, each started directly or through a link; the
// lambda names each case by its name field.
INSTANTIATE_TEST_SUITE_P(Launches, InstalledLauncher,
                         ::testing::Values(LaunchCase{"window", true, false},
                                           LaunchCase{"window_through_link", true, true},
                                           LaunchCase{"no_display", false, false},
                                           LaunchCase{"no_display_through_link", false, true}),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

} // namespace
} // namespace pav::test
