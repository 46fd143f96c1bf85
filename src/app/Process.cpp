#include "Process.h"

#include "EndSignals.h"
#include "SdlClipDevice.h"
#include "SessionBus.h"

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define NIRP_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIRP_LEAK_CHECK 1
#endif
#endif
#if NIRP_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void prepareProcess()
{
    // First of all, so that a signal during start-up is kept for the event loop instead of killing the clock.
    catchEndSignals();
    keepFromStartingSessionBus();
}

int finishProcess(int status)
{
    if (!SdlClipDevice::leftRunning())
        return status;
    std::fflush(nullptr);
#if NIRP_LEAK_CHECK
    // What the exit's own check would have found.
    __lsan_do_leak_check();
#endif
    ::_exit(status);
}
