/*
 * Reattaches standard streams that have no open descriptor to the controlling terminal, then makes
 * all three unbuffered.
 */
#include "platform/sys/Console.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace pav::sys {

namespace {

bool hasOpenDescriptor(FILE* stream)
{
    int descriptor = fileno(stream);
    // F_GETFD returns -1 for a descriptor that is not open.
    return descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1;
}

} // namespace

void connectStandardStreams()
{
    // Opened only to check that a controlling terminal exists; O_NOCTTY keeps it from becoming
    // one.
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (terminal >= 0) {
        close(terminal);
        if (!hasOpenDescriptor(stdout))
            std::freopen("/dev/tty", "w", stdout);
        if (!hasOpenDescriptor(stderr))
            std::freopen("/dev/tty", "w", stderr);
        if (!hasOpenDescriptor(stdin))
            std::freopen("/dev/tty", "r", stdin);
    }
    // Unbuffering happens even when there is no terminal.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

} // namespace pav::sys
