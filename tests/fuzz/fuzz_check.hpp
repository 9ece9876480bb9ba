// A property a fuzz target checks: when it fails, the line and the condition go to
// stderr before libFuzzer saves the input, so the finding says what broke.
#pragma once
#include <cstdio>
#include <cstdlib>

#define VE_FUZZ_CHECK(condition)                                                         \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
