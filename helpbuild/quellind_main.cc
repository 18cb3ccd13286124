// QUELLIND: builds the prompt, help and index files of the data-file editor.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>

#include "builder_run.h"

namespace {

// Descriptors 0, 1 and 2 open (on /dev/null where one was closed) before
// any file is opened: a file that took a closed stream's number would
// receive the screen text, or be read for keys.
void OpenStandardStreams() {
  int fd;
  do {
    fd = ::open("/dev/null", O_RDWR);
  } while (fd >= 0 && fd <= STDERR_FILENO);
  if (fd > STDERR_FILENO) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  // A write to a closed pipe is an ordinary write error: the screen text
  // then goes nowhere, and the run still ends its own way, with the terminal
  // restored and its files written.
  ::signal(SIGPIPE, SIG_IGN);
  // So is a write past a file-size limit (it fails with EFBIG): the run ends
  // with its own report, the driver file as it was and the terminal
  // restored, instead of being killed half-way.
  ::signal(SIGXFSZ, SIG_IGN);
  try {
    return helpbuild::RunQuellind(argc > 1 ? std::string(argv[1]) : std::string());
  } catch (const std::bad_alloc&) {
    // Memory ran out before the console was set up; the run ends as every
    // run without memory does, never with an abort.
    return helpbuild::ReportOutOfMemory(std::cerr);
  }
}
