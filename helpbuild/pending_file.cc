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

EndingSignalsBlocked::EndingSignalsBlocked() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&ending, signal_number);
  }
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
