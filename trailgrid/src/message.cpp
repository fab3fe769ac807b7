#include "message.h"

#include <cstdio>

#include "trailgrid/trailgrid.h"

namespace {

void WriteToStandardError(const char* title, const char* text, void*) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

TrailgridMessageHandler installedHandler = WriteToStandardError;
void* installedContext = nullptr;

}  // namespace

extern "C" TRAILGRID_API void SetMessageHandler(TrailgridMessageHandler handler, void* context) {
    installedHandler = handler ? handler : WriteToStandardError;
    installedContext = handler ? context : nullptr;
}

void ShowMessage(const char* title, const char* text) {
    installedHandler(title, text, installedContext);
}
