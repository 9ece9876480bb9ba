// Libraries the program opens itself when first needed, rather than linking them:
// each linked library is loaded and relocated at every start, used or not.
#pragma once

namespace ve::platform {

// Opened with RTLD_LOCAL: the library's names stay out of the program's global
// scope. Null when it cannot be loaded.
void* open_shared_library(const char* path);

// The address of `name` in `library`, typed as `slot`; false when it is missing.
bool find_symbol(void* library, const char* name, void*& slot);

template <class F>
bool resolve(void* library, const char* name, F& slot) {
  void* address = nullptr;
  if (!find_symbol(library, name, address)) return false;
  slot = reinterpret_cast<F>(address);
  return true;
}

// Closes a library whose entry points turned out incomplete.
void close_shared_library(void* library);

}  // namespace ve::platform
