#include "area/message.h"

#include <cstdio>
#include <mutex>

#include "trailgrid/trailgrid.h"

namespace {

void WriteToStandardError(const char* title, const char* text, void*) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

// One lock keeps the handler and its context together and lets one message
// through at a time, whichever thread raised it. NB: recursive, so that a
// handler running an event loop (a modal box), which may meet another
// message on its own thread, does not deadlock.
std::recursive_mutex handlerLock;
TrailgridMessageHandler installedHandler = WriteToStandardError;
void* installedContext = nullptr;

}  // namespace

extern "C" TRAILGRID_API void SetMessageHandler(TrailgridMessageHandler handler, void* context) {
    const std::lock_guard<std::recursive_mutex> hold(handlerLock);
    installedHandler = handler ? handler : WriteToStandardError;
    installedContext = handler ? context : nullptr;
}

void ShowMessage(const char* title, const char* text) {
    const std::lock_guard<std::recursive_mutex> hold(handlerLock);
    installedHandler(title, text, installedContext);
}
