#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Error.h"
#include "platform/sys/Console.h"
#include "platform/sys/MessageBox.h"
#include "shell/ApplicationMain.h"

// The program ignores its command line. It ends with status 0 once its window was open, and
// with status 1 when no window could be opened, so that a script sees the failure.
int main(int, char**)
{
    pav::sys::connectStandardStreams();
    try {
        pav::installBackend(std::make_unique<pav::SdlBackend>());
        ApplicationMain::initializeClasses();
        ApplicationMain::main();
    } catch (...) {
        pav::sys::showMessageBox("Error", pav::thrownToText(std::current_exception()));
    }
    return ApplicationMain::windowOpened() ? 0 : 1;
}
