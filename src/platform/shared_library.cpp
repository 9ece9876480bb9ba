/*
 * Thin wrappers over the dl functions; RTLD_NOW makes a library with unresolved symbols fail at
 * opening, not at a later call.
 */
#include "src/platform/shared_library.hpp"

#include <dlfcn.h>

namespace ve::platform {

void* open_shared_library(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

bool find_symbol(void* library, const char* name, void*& slot) {
  slot = dlsym(library, name);
  return slot != nullptr;
}

void close_shared_library(void* library) { dlclose(library); }

}  // namespace ve::platform
