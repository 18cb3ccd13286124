// The QUELLIND executable on the example with one standard stream closed,
// or with its standard output a pipe whose reader has gone: the run must end
// as an ordinary run does, with its status and byte for byte the same files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// How the standard stream under test is handed to the run.
enum class Stream { kDevNull, kClosed, kPipeWithoutReader };

struct Outcome {
  int status = -1;
  std::map<std::string, std::string> files;  // every file of the folder
};

class StandardStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/quellind_streams_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(templ));
    base_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // Runs QUELLIND example in a fresh copy of the example folder `name`; the
  // standard streams are /dev/null but for `fd`, which is given as `how`.
  Outcome RunExample(const std::string& name, int fd, Stream how) {
    const fs::path dir = base_ / name;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(HELPBUILD_EXAMPLES)) {
      fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      for (int stream = 0; stream <= 2; ++stream) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0 || ::dup2(null_fd, stream) < 0) ::_exit(121);
        ::close(null_fd);
      }
      if (how == Stream::kClosed) ::close(fd);
      if (how == Stream::kPipeWithoutReader) {
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], fd) < 0) ::_exit(122);
        ::close(ends[0]);
        ::close(ends[1]);
      }
      // As a shell starts a program: a write to a pipe without reader
      // raises SIGPIPE unless the program says otherwise.
      ::signal(SIGPIPE, SIG_DFL);
      ::execl(QUELLIND_EXE, "QUELLIND", "example", static_cast<char*>(nullptr));
      ::_exit(123);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      outcome.files[entry.path().filename().string()] = bytes.str();
    }
    return outcome;
  }

  fs::path base_;
};

TEST_F(StandardStreamsTest, RunEndsAsAnOrdinaryRun) {
  const Outcome ordinary = RunExample("ordinary", 1, Stream::kDevNull);
  ASSERT_EQ(0, ordinary.status);
  ASSERT_EQ(1u, ordinary.files.count("example.ind"));
  struct Case {
    const char* what;
    int fd;
    Stream how;
  };
  const Case kCases[] = {
      {"stdin closed", 0, Stream::kClosed},
      {"stdout closed", 1, Stream::kClosed},
      {"stderr closed", 2, Stream::kClosed},
      {"stdout a pipe without reader", 1, Stream::kPipeWithoutReader},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunExample("run" + std::to_string(++n), c.fd, c.how);
    EXPECT_EQ(ordinary.status, run.status);
    ASSERT_EQ(ordinary.files.size(), run.files.size());
    for (const auto& [name, bytes] : ordinary.files) {
      const auto found = run.files.find(name);
      ASSERT_NE(run.files.end(), found) << name;
      EXPECT_TRUE(bytes == found->second)
          << name << ": " << found->second.size() << " bytes, " << bytes.size()
          << " in an ordinary run";
    }
  }
}

}  // namespace
