#include "src/platform/runtime/held_signals.hpp"

#include <pthread.h>

#include <initializer_list>

namespace ve::platform {

AsyncSignalsHeld::AsyncSignalsHeld() {
  sigset_t held;
  sigfillset(&held);
  // A fault raised while held would kill the process instead of reaching its handler.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&held, fault);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

AsyncSignalsHeld::~AsyncSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace ve::platform
