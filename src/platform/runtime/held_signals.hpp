// Holds back the calling thread's asynchronous signals for a scope; they are
// delivered when it ends. Faults (SIGSEGV, SIGBUS, ...) are never held.
//
// Why: WebKit suspends the threads its JavaScript engine knows (the UI thread) with
// a signal whose handler returns with errno changed. Code that reads errno right
// after a call it made, as nlohmann's parser does to tell a whole number from a
// fraction, then sees an error that call never had: 235 parses as 235.0.
#pragma once
#include <signal.h>

namespace ve::platform {

class AsyncSignalsHeld {
 public:
  AsyncSignalsHeld();
  ~AsyncSignalsHeld();
  AsyncSignalsHeld(const AsyncSignalsHeld&) = delete;
  AsyncSignalsHeld& operator=(const AsyncSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace ve::platform
