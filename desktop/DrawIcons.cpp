// Draws the application icon at every size the desktop asks for:
//   pavrelle_icon_drawer FOLDER NAME SIZE...
// writes FOLDER/SIZExSIZE/apps/NAME.png for each size.

#include "IconArt.h"
#include "platform/display/BitmapData.h"
#include "platform/image/PngFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    // At least one size is needed. A usage error exits with 2, and any later failure exits with 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER NAME SIZE...\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const std::string name = argv[2];
        for (int i = 3; i < argc; ++i) {
            // stoi throws on text that is not a number, and the catch below reports it. Sizes must
            // lie from 1 to 1024.
            const int size = std::stoi(argv[i]);
            if (size < 1 || size > 1024)
                throw std::runtime_error(std::string("not an icon size: ") + argv[i]);
            const std::string side = std::to_string(size);
            // For example, size 48 writes FOLDER/48x48/apps/NAME.png.
            const auto apps = folder / (side + "x" + side) / "apps";
            std::filesystem::create_directories(apps);
            const pav::BitmapData icon(size, size, true, pavrelle::icon::drawIcon(size));
            pav::image::writePngFile(icon, (apps / (name + ".png")).string());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
