// The new file of a rewrite, removed when a signal ends the run.
#include "pending_file.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace helpbuild {
namespace {

// In static storage, for the signal handler: the path is in place before
// the flag that makes it count.
char g_pending_path[PATH_MAX];
volatile sig_atomic_t g_pending = 0;

}  // namespace

sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  // The default action of each ends the process (some with a core dump).
  for (int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1,
        SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
        SIGSYS}) {
    sigaddset(&ending, signal_number);
  }
#ifdef SIGSTKFLT
  sigaddset(&ending, SIGSTKFLT);
#endif
#ifdef SIGPWR
  sigaddset(&ending, SIGPWR);
#endif
#ifdef SIGEMT
  sigaddset(&ending, SIGEMT);
#endif
  // The real-time signals that the C library leaves to programs.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&ending, signal_number);
  }
  return ending;
}

EndingSignalsBlocked::EndingSignalsBlocked() {
  const sigset_t ending = EndingSignals();
  ::sigprocmask(SIG_BLOCK, &ending, &old_);
}

EndingSignalsBlocked::~EndingSignalsBlocked() {
  ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

bool RemoveOnEndingSignal(const char* path) {
  g_pending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t length = std::strlen(path);
  if (length >= sizeof g_pending_path) return false;
  std::memcpy(g_pending_path, path, length + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pending = 1;
  return true;
}

void KeepOnEndingSignal() { g_pending = 0; }

void RemovePendingFile() {
  if (!g_pending) return;
  g_pending = 0;
  ::unlink(g_pending_path);
}

}  // namespace helpbuild
