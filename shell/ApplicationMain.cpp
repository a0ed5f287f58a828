/*
 * Starts the program's window and publishes the shell's statics to dynamic code by name. main
 * opens the window with onWindowReady as its callback, and that callback records the opening, sets
 * up the stage and working folder, then adds the document object. applyScale reads forceWidth,
 * forceHeight and the two bars, which dynamic code writes through setStatic. initializeClasses
 * puts all of them back to their start values.
 */
#include "shell/ApplicationMain.h"

#include "optimizer/Main.h"
#include "platform/app/Lib.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/net/LoaderInfo.h"
#include "platform/sys/FileSystem.h"
#include "shell/AssetData.h"
#include "shell/DocumentClass.h"

using namespace pav;

SpritePtr ApplicationMain::barA;
SpritePtr ApplicationMain::barB;
SpritePtr ApplicationMain::container;
int32_t ApplicationMain::forceHeight = 0;
int32_t ApplicationMain::forceWidth = 0;

namespace {

// Set only by onWindowReady and read by windowOpened, whose answer decides the process exit status
// in main.
bool windowWasOpened = false;

void onWindowReady()
{
    windowWasOpened = true;
    // The stage is aligned and left unscaled before the document exists, so DocumentClass is
    // constructed against a stage that is already set up.
    Lib::current()->stage()->align = StageAlign::TOP_LEFT;
    Lib::current()->stage()->scaleMode = StageScaleMode::NO_SCALE;
    Lib::current()->setLoaderInfo(LoaderInfo::create(nullptr));
    try {
        // Relative asset paths, such as the manifest's, then resolve from the executable's folder
        // rather than from the folder the program was started in.
        sys::setCurrentDirectory(sys::folderPart(sys::executablePath()));
    } catch (...) {
        // The program then runs in the folder it was started in.
    }
    auto document = std::make_shared<DocumentClass>();
    Lib::current()->addChild(document);
}

void drawBar(Sprite& bar, double x, double y, double width, double height)
{
    bar.graphics().clear();
    bar.graphics().beginFill(0x000000);
    bar.graphics().drawRect(x, y, width, height);
}

} // namespace

// The asset manifest is reset and rebound first. Every other static returns to null or 0, so
// applyScale does nothing until forceWidth, forceHeight and both bars are written again.
void ApplicationMain::initializeClasses()
{
    AssetData::initializeClass();
    Main::crcTable.reset();
    Main::crcTableComputed = false;
    barA.reset();
    barB.reset();
    container.reset();
    forceHeight = 0;
    forceWidth = 0;
}

void ApplicationMain::main()
{
    Lib::setPackage("Quenmark", "Pavrelle", "com.quenmark.pavrelle", "1.0.0");
    Lib::create(&onWindowReady, 800, 600, 30.0, 0xFFFFFF, Lib::RESIZABLE | Lib::HARDWARE, "Pavrelle", nullptr, nullptr);
}

bool ApplicationMain::windowOpened()
{
    return windowWasOpened;
}

void ApplicationMain::applyScale(const Dynamic&)
{
    // Without a design size or the bars there is nothing sensible to scale to.
    if (forceWidth < 1 || forceHeight < 1 || !barA || !barB)
        return;
    auto root = Lib::current();
    auto stage = root->stage();
    if (!stage)
        return;
    const double stageWidth = stage->stageWidth(), stageHeight = stage->stageHeight();
    const double sx = stageWidth / forceWidth, sy = stageHeight / forceHeight;
    // The smaller factor makes the whole design area fit. Example: a 1000 × 600 stage and an 800 ×
    // 600 design give sx 1.25 and sy 1, so s is 1, x is 100 and y is 0.
    const double s = sy > sx ? sx : sy;
    root->setScaleX(s);
    root->setScaleY(s);
    root->setX((stageWidth - forceWidth * s) * 0.5);
    root->setY((stageHeight - forceHeight * s) * 0.5);
    const double x = root->x();
    // A positive x means side margins: the bars cover 0 to x and the right edge of the design to
    // the stage edge, 900 to 1000 in the example. Otherwise the bars go above and below, and with
    // equal ratios they get zero height.
    if (x > 0) {
        drawBar(*barA, 0, 0, x, stageHeight);
        const double r = x + root->scaleX() * forceWidth;
        drawBar(*barB, r, 0, stageWidth - r, stageHeight);
    } else {
        const double y = root->y();
        drawBar(*barA, 0, 0, stageWidth, y);
        const double b = y + root->scaleY() * forceHeight;
        drawBar(*barB, 0, b, stageWidth, stageHeight - b);
    }
}

Dynamic ApplicationMain::getAsset(const std::string& id)
{
    auto types = Assets::type();
    // The type map can be absent before the manifest is bound or filled; both that case and an
    // unknown id throw.
    const AssetType* kind = types ? types->get(id) : nullptr;
    if (!kind)
        throw ThrownText("Asset does not exist: " + id);
    switch (*kind) {
    case AssetType::BINARY:
    case AssetType::TEXT:
        return Dynamic(Assets::getBytes(id));
    case AssetType::FONT:
        return Dynamic(Assets::getFont(id));
    case AssetType::IMAGE:
        return Dynamic(Assets::getBitmapData(id, false));
    case AssetType::MUSIC:
    case AssetType::SOUND:
        return Dynamic(Assets::getSound(id));
    }
    // Reached only for a kind value outside the cases above.
    throw ThrownText("Asset does not exist: " + id);
}

const std::vector<std::string>& ApplicationMain::staticNames()
{
    static const std::vector<std::string> names
        = {"barA", "barB", "container", "forceHeight", "forceWidth", "main", "applyScale", "getAsset"};
    return names;
}

Dynamic ApplicationMain::getStatic(const std::string& name)
{
    if (name == "barA")
        return Dynamic(barA);
    if (name == "barB")
        return Dynamic(barB);
    if (name == "container")
        return Dynamic(container);
    if (name == "forceHeight")
        return Dynamic(forceHeight);
    if (name == "forceWidth")
        return Dynamic(forceWidth);
    if (name == "main")
        return Dynamic(DynamicFunction([](const std::vector<Dynamic>&) {
            main();
            return Dynamic();
        }));
    if (name == "applyScale")
        return Dynamic(DynamicFunction([](const std::vector<Dynamic>& arguments) {
            applyScale(arguments.empty() ? Dynamic() : arguments[0]);
            return Dynamic();
        }));
    if (name == "getAsset")
        return Dynamic(DynamicFunction([](const std::vector<Dynamic>& arguments) {
            return getAsset(arguments.empty() ? Dynamic().toText() : arguments[0].toText());
        }));
    throw Error("ApplicationMain has no static named " + name);
}

void ApplicationMain::setStatic(const std::string& name, const Dynamic& value)
{
    if (name == "barA")
        barA = value.toObject<Sprite>();
    else if (name == "barB")
        barB = value.toObject<Sprite>();
    else if (name == "container")
        container = value.toObject<Sprite>();
    else if (name == "forceHeight")
        forceHeight = value.toInt();
    else if (name == "forceWidth")
        forceWidth = value.toInt();
    else
        throw Error("ApplicationMain." + name + " cannot be written");
}
