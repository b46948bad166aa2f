// The loaders' file observer (see fileobserver.h): one process-wide slot.
#include "assets/fileobserver.h"

namespace {
FileObserver currentObserver = nullptr;
void* currentContext = nullptr;
}  // namespace

void setFileObserver(FileObserver observer, void* context) {
    currentObserver = observer;
    currentContext = context;
}

void reportFileOpen(AssetKind kind, const std::string& path) {
    if (currentObserver) currentObserver(kind, path, currentContext);
}
