/*
 * Loads a library with dlopen and finds its functions by name, turning either failure into an
 * exception.
 */
#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace gsd {

// RTLD_NOW reports unresolved functions here, not at a later call.
SharedLibrary::SharedLibrary(const char* fileName) : mHandle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)), mName(fileName) {
    if (!mHandle) throw std::runtime_error(mName + " cannot be loaded: " + dlerror());
}

void* SharedLibrary::Find(const char* name) const {
    void* function = dlsym(mHandle, name);
    if (!function) throw std::runtime_error(mName + " lacks " + name);
    return function;
}

}  // namespace gsd
