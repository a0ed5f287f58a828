#pragma once

#include "shell/DocumentClass.h"
#include "support/Headless.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>

namespace pav::test {

// The real program on the headless stage, working in a folder of the test's: the folder is
// made the working directory (as start-up makes the executable's folder) and gets the font.
class AppHarness {
public:
    explicit AppHarness(const std::filesystem::path& folder, int width = 800, int height = 600);
    ~AppHarness();

    Main& main() { return *m_main; }
    HeadlessBackend& backend() { return *m_backend; }
    const StagePtr& stage() { return m_backend->stage(); }

    // Clicks the middle of a control, as the user would.
    void click(const DisplayObject& control);
    // Clicks line `line` of the file list (0 is "..").
    void clickListLine(int line);
    // Clicks the list line showing `name`; fails the test when there is none.
    void clickListEntry(const std::string& name);
    // Types into a field: click it, clear it, type the text.
    void typeInto(TextField& field, const std::string& text);
    std::string progress() const;

private:
    ScopedWorkingDirectory m_workingDirectory;
    HeadlessBackend* m_backend;
    std::shared_ptr<DocumentClass> m_main;
};

} // namespace pav::test
