/*
 * Runs the real program on a headless backend inside a test's folder and drives it with synthetic
 * clicks and key presses. The constructor sets things up in a fixed order. First the working
 * directory changes, through the member initialiser. Then the font is copied and the backend
 * installed, both before Lib::create. The ready callback then adds a DocumentClass to the root.
 * The helpers reach into that object's file list and progress label. The destructor resets the
 * framework so that the next harness starts anew.
 */
#include "support/AppHarness.h"

#include "platform/app/Lib.h"
#include "platform/net/LoaderInfo.h"
#include "shell/ApplicationMain.h"

#include <gtest/gtest.h>

namespace pav::test {

// m_workingDirectory is the first declared member, so the folder is already the working directory
// when the body runs and when the program starts.
AppHarness::AppHarness(const std::filesystem::path& folder, int width, int height)
    : m_workingDirectory(folder)
{
    installFont(folder);
    // installHeadless resets any earlier application first, so it must run before Lib::create.
    m_backend = &installHeadless();
    ApplicationMain::initializeClasses();
    Lib::setPackage("Quenmark", "Pavrelle", "com.quenmark.pavrelle", "1.0.0");
    // What the shell's window-ready callback does, but for the working directory, which
    // stays the test's folder.
    Lib::create([this] {
        Lib::current()->stage()->align = StageAlign::TOP_LEFT;
        Lib::current()->stage()->scaleMode = StageScaleMode::NO_SCALE;
        Lib::current()->setLoaderInfo(LoaderInfo::create(nullptr));
        m_main = std::make_shared<DocumentClass>();
        Lib::current()->addChild(m_main);
    }, width, height, 30.0, 0xFFFFFF, Lib::RESIZABLE | Lib::HARDWARE, "Pavrelle");
}

AppHarness::~AppHarness()
{
    Lib::resetForTesting();
}

void AppHarness::click(const DisplayObject& control)
{
    // The centre of the local bounds is converted to stage coordinates. For example, bounds at x
    // 10 with width 100 give local x 60 before conversion.
    Point centre = control.localToGlobal({control.localBounds().x + control.localBounds().width / 2,
                                          control.localBounds().y + control.localBounds().height / 2});
    m_backend->click(centre.x, centre.y);
}

void AppHarness::clickListLine(int line)
{
    TextField& list = *m_main->m_inputFiles;
    double lineHeight = list.textHeight() / list.numLines();
    Point at = list.localToGlobal({list.width() / 2, (line + 0.5) * lineHeight});
    m_backend->click(at.x, at.y);
}

void AppHarness::clickListEntry(const std::string& name)
{
    TextField& list = *m_main->m_inputFiles;
    for (int i = 0; i < list.numLines(); ++i) {
        std::string line = list.getLineText(i);
        // Trailing line breaks are stripped so that a line returned with its break still compares
        // equal to name.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line == name) {
            clickListLine(i);
            return;
        }
    }
    // ADD_FAILURE is non-fatal, so the test goes on after a name that is not found; only the first
    // matching line is ever clicked.
    ADD_FAILURE() << "no list line shows " << name;
}

void AppHarness::typeInto(TextField& field, const std::string& text)
{
    click(field);
    // The caret goes to the end so that each Backspace removes the last character until the field
    // is empty.
    field.setCaretIndex(field.text().size());
    while (!field.text().empty())
        m_backend->pressKey(EditKey::Backspace);
    m_backend->type(text);
}

std::string AppHarness::progress() const
{
    return m_main->m_progressLabel->text();
}

} // namespace pav::test
