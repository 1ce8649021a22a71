/*
 * Wraps dlopen, dlsym and dlclose, and keeps a failed open or lookup as text for the owner to
 * check.
 */
#include "engine/backend/native/LoadedLibrary.h"

#include <dlfcn.h>

namespace engine {

LoadedLibrary::LoadedLibrary(const char* name, OnDestroy onDestroy)
    : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)), onDestroy_(onDestroy) {
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : std::string("cannot open ") + name;
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (handle_ && onDestroy_ == OnDestroy::Close && kCloses) dlclose(handle_);
}

void* LoadedLibrary::Find(const char* name) {
    // missing_ stays empty here, so error() still gives the loader's message from the failed open.
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && missing_.empty()) missing_ = std::string("no ") + name + " in the library";
    return found;
}

}  // namespace engine
