#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Error.h"
#include "platform/sys/Console.h"
#include "platform/sys/MessageBox.h"
#include "shell/ApplicationMain.h"

// The program ignores its command line, and ends with status 0 however it ends.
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
    return 0;
}
