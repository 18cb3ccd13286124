// The new file of a rewrite, between its creation and its rename: a signal
// that ends the run then removes it, so that no stray file stays behind.
#ifndef HELPBUILD_PENDING_FILE_H_
#define HELPBUILD_PENDING_FILE_H_

#include <signal.h>

namespace helpbuild {

// The signals whose handler ends the run: every signal whose default action
// ends the process and that can be caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, the real-time signals, ...), but
// SIGPIPE and SIGXFSZ, which the run ignores: a write they would end is an
// ordinary write error of its own.
sigset_t EndingSignals();

// Blocks, while it lives, the signals whose handler ends the run
// (EndingSignals): a file created and remembered, or renamed and forgotten,
// in its scope is never left between the two by such a signal.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// Remembers `path` as the file to remove when a signal ends the run; false
// (nothing remembered) when the path is too long to hold. One file at a
// time: a later call replaces an earlier one.
bool RemoveOnEndingSignal(const char* path);

// Forgets the file remembered (it was renamed, or removed).
void KeepOnEndingSignal();

// Removes the file remembered, if any, and forgets it. Async-signal-safe:
// the handler of the signals that end the run calls it.
void RemovePendingFile();

}  // namespace helpbuild

#endif  // HELPBUILD_PENDING_FILE_H_
