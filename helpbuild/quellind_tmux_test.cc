// The builder in a real terminal: a tmux pane of 80 x 25. What a user sees
// (title, file rows, the error box), keys typed into the pane, and the
// terminal settings after the run, also when it is interrupted while it
// waits for a key.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

class QuellindTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
    dir_ = fs::temp_directory_path() / ("quellind_tmux_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = "quellind_test_" + std::to_string(::getpid());
    Write("tmux.conf", "set -g status off\n");
    Write("DEFCOLOR.DAT", "  15   1\r\n   0   7\r\n   0   7\r\n   0  24   0  79   0   0\r\n");
    Write("demo.drv", "FMAST    [demo.fmt\r\nFPROM    [demo.pmt\r\nFHELP    [demo.hlp\r\n"
                      "    0    1\r\nFDATA    [demo.dat\r\n");
    // The second variable has a real minimum above its maximum: the error
    // box shows and the run waits for Enter.
    Write("demo.fmt",
          "TMAX - Maximum temperature\r\nDaily maximum.\r\nEOD\r\n"
          "  10000   50000   0   0   0   5  10   8   3   0\r\n"
          "TMIN - Minimum temperature\r\nEOD\r\n"
          "  50000   10000   0   0   0   6  10   8   3   0\r\n");
    Write("run.sh",
          "cd \"$(dirname \"$0\")\"\n"
          // Ctrl-C reaches the whole foreground group: the script carries on.
          "trap : INT\n"
          "stty -g > before.stty\n"
          "sh -c 'echo $$ > quellind.pid; exec \"$0\" demo' '" QUELLIND_EXE "'\n"
          "echo $? > status.txt\n"
          "stty -g > after.stty\n"
          "echo > ended\n"
          "sleep 60\n");
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(dir_ / name, std::ios::binary) << contents;
  }
  std::string Tmux(const std::string& args) {
    return Output("env -u TMUX tmux -L " + socket_ + " -f '" + (dir_ / "tmux.conf").string() +
                  "' " + args + " 2>/dev/null");
  }
  void Start() {
    Tmux("new-session -d -x 80 -y 25 -s t \"sh '" + (dir_ / "run.sh").string() + "'\"");
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream pane(Tmux("capture-pane -p -t t"));
    for (std::string line; std::getline(pane, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
  }
  // Waits up to 10 s until `done` holds.
  template <typename Done>
  bool WaitFor(Done done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool BoxShown() {
    return Rows()[18].find("|Press <Enter> to continue") == 0;
  }
  bool Ended() { return fs::exists(dir_ / "ended"); }
  // Whether the pane's terminal is in raw mode without echo.
  bool PaneIsRaw() {
    const std::string tty = Tmux("display -p -t t '#{pane_tty}'");
    const std::string settings =
        Output("stty -a -F " + tty.substr(0, tty.find('\n')) + " 2>/dev/null");
    return settings.find("-icanon") != std::string::npos &&
           settings.find("-echo ") != std::string::npos;
  }

  fs::path dir_;
  std::string socket_;
};

TEST_F(QuellindTmuxTest, ShowsRunAndLeavesTerminalAsItWas) {
  Start();
  ASSERT_TRUE(WaitFor([this] { return BoxShown(); })) << "no error box";
  std::vector<std::string> rows = Rows();
  EXPECT_EQ("QUELLIND - Create Prompt and Help file for ORBA", rows[0]);
  EXPECT_EQ(" Reading FORMAT file:demo.fmt", rows[2].substr(0, 29));
  EXPECT_EQ(" Creating PROMPT    :demo.pmt", rows[3].substr(0, 29));
  EXPECT_EQ("          HELP      :demo.hlp", rows[4].substr(0, 29));
  EXPECT_EQ("Variable       2", rows[6].substr(0, 16));
  EXPECT_EQ("+-------", rows[15].substr(0, 8));
  EXPECT_EQ("|Found    1 errors with this variable", rows[16].substr(0, 37));
  EXPECT_TRUE(PaneIsRaw());

  // Cursor and function keys do not end the wait; Enter does.
  Tmux("send-keys -t t Up F5 x");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(BoxShown());
  EXPECT_FALSE(Ended());
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the run did not end";

  EXPECT_EQ("0\n", Read(dir_ / "status.txt"));
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
  // The closing lines, written below the last row used, scroll the screen up
  // by two rows before the sort's rows are written.
  rows = Rows();
  EXPECT_EQ(" Reading FORMAT file:demo.fmt", rows[0].substr(0, 29));
  EXPECT_EQ("Sorted.....", rows[21]);
  EXPECT_EQ(" Prompt and Help files Created Normally", rows[22]);
}

TEST_F(QuellindTmuxTest, SignalsWhileWaitingForAKeyRestoreTheTerminal) {
  struct Case {
    const char* how;
    std::string status;
  };
  const Case kCases[] = {{"ctrl-c", "130\n"}, {"sigterm", "143\n"}};
  for (const Case& c : kCases) {
    Tmux("kill-server");
    for (const char* name : {"ended", "after.stty", "before.stty", "status.txt", "quellind.pid"}) {
      fs::remove(dir_ / name);
    }
    Start();
    ASSERT_TRUE(WaitFor([this] { return BoxShown(); })) << c.how;
    EXPECT_TRUE(PaneIsRaw()) << c.how;
    if (std::string(c.how) == "ctrl-c") {
      Tmux("send-keys -t t C-c");
    } else {
      ::kill(std::stoi(Read(dir_ / "quellind.pid")), SIGTERM);
    }
    ASSERT_TRUE(WaitFor([this] { return Ended(); })) << c.how;
    EXPECT_EQ(c.status, Read(dir_ / "status.txt")) << c.how;
    EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty")) << c.how;
    EXPECT_FALSE(PaneIsRaw()) << c.how;
  }
}

}  // namespace
