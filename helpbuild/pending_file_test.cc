// The new file of a rewrite and the signals that end a run: the real
// console's handler removes it, as it restores the terminal.
#include "pending_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console.h"

namespace helpbuild {
namespace {

namespace fs = std::filesystem;

TEST(PendingFileTest, SignalThatEndsTheRunRemovesTheNewFile) {
  struct Case {
    int signal_number;
    bool renamed;           // forgotten before the signal: the file stays
    bool while_blocked;     // the signal comes while it is being created
  };
  const Case kCases[] = {
      {SIGTERM, false, false}, {SIGINT, false, false}, {SIGHUP, false, false},
      {SIGTERM, false, true},  {SIGTERM, true, false},
      // Signals nobody types, whose default ends the process all the same.
      {SIGUSR1, false, false}, {SIGXCPU, false, false}, {SIGALRM, false, true},
  };
  const fs::path dir = fs::temp_directory_path() /
                       ("pending_file_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / ".demo.drv.AbCdEf").string();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.signal_number) + (c.renamed ? " renamed" : "") +
                 (c.while_blocked ? " while blocked" : ""));
    fs::remove(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The real console, kept away from any terminal of the tests.
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      std::unique_ptr<Console> console = MakeTerminalConsole();
      {
        EndingSignalsBlocked blocked;
        if (c.while_blocked) ::raise(c.signal_number);  // held until the scope ends
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || !RemoveOnEndingSignal(path.c_str())) ::_exit(2);
        ::close(fd);
      }
      if (c.renamed) KeepOnEndingSignal();
      ::raise(c.signal_number);
      ::_exit(3);
    }
    int raw = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &raw, 0));
    ASSERT_TRUE(WIFSIGNALED(raw)) << "exit status " << WEXITSTATUS(raw);
    EXPECT_EQ(c.signal_number, WTERMSIG(raw));
    EXPECT_EQ(c.renamed, fs::exists(path));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace helpbuild
