// The builder in a real terminal: a tmux pane of 80 x 25. What a user sees
// (title, file rows, the error box), keys typed into the pane, also ahead of
// the box that takes them, and the terminal after the run: its settings and
// its colours, also when the run is interrupted or stopped while it waits
// for a key. Every wait is for a condition, with a generous deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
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

#include "wait_test_support.h"

namespace {

using helpbuild::WaitFor;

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

// Whether the text at `at` of a pane captured with its escape sequences
// stands in the terminal's default colours: the colour changes before it
// are followed through.
bool DefaultColoursAt(const std::string& capture, size_t at) {
  bool fg_default = true;
  bool bg_default = true;
  // Each "ESC [ params m" before `at`.
  for (size_t start = capture.find("\x1b["); start < at;
       start = capture.find("\x1b[", start + 1)) {
    const size_t end = capture.find_first_not_of("0123456789;", start + 2);
    if (end == std::string::npos || capture[end] != 'm') continue;
    std::istringstream params(capture.substr(start + 2, end - start - 2));
    for (std::string p; std::getline(params, p, ';');) {
      const int code = p.empty() ? 0 : std::stoi(p);
      if (code == 0) fg_default = bg_default = true;
      if (code == 39) fg_default = true;
      if (code == 49) bg_default = true;
      if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) fg_default = false;
      if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) bg_default = false;
    }
  }
  return fg_default && bg_default;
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
    socket_base_ = "quellind_test_" + std::to_string(::getpid());
    socket_ = socket_base_;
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
    WriteScript("sh -c 'echo $$ > quellind.pid; exec \"$0\" demo' '" QUELLIND_EXE "'\n"
                "echo $? > status.txt\n");
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(dir_ / name, std::ios::binary) << contents;
  }
  // The script of a pane: `run` starts the builder and puts its exit status
  // into status.txt. After the run the script shows the marker END once the
  // test asks for it, so that the screen of the run can be read first.
  void WriteScript(const std::string& run) {
    Write("run.sh",
          "cd \"$(dirname \"$0\")\"\n"
          // Ctrl-C and Ctrl-\ reach the whole foreground group: the script
          // carries on.
          "trap : INT QUIT\n"
          "stty -g > before.stty\n" +
              run +
              "stty -g > after.stty\n"
              "echo > ended\n"
              "while [ ! -e show ]; do sleep 0.02; done\n"
              "echo END\n"
              "echo > shown\n"
              "sleep 60\n");
  }
  std::string Tmux(const std::string& args) {
    return Output("env -u TMUX tmux -L " + socket_ + " -f '" + (dir_ / "tmux.conf").string() +
                  "' " + args + " 2>/dev/null");
  }
  // Runs the script in a new pane; with `shell`, types it into an
  // interactive shell, whose job control handles Ctrl-Z (without line
  // editing, which would put the terminal in a raw mode of its own).
  void Start(bool shell = false) {
    Tmux("kill-server");
    // A server that is still shutting down can refuse the next session on
    // its socket: every run gets a server of its own.
    socket_ = socket_base_ + "_" + std::to_string(++runs_);
    for (const char* name : {"ended", "after.stty", "before.stty", "status.txt",
                             "quellind.pid", "show", "shown"}) {
      fs::remove(dir_ / name);
    }
    const std::string script = "sh '" + (dir_ / "run.sh").string() + "'";
    if (shell) {
      Tmux("new-session -d -x 80 -y 25 -s t 'env PS1=\"$ \" bash --norc --noprofile --noediting -i'");
      Tmux("send-keys -t t \"" + script + "\" Enter");
    } else {
      Tmux("new-session -d -x 80 -y 25 -s t \"" + script + "\"");
    }
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream pane(Tmux("capture-pane -p -t t"));
    for (std::string line; std::getline(pane, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
  }
  bool BoxShown() { return Rows()[18].find("|Press <Enter> to continue") == 0; }
  bool Ended() { return fs::exists(dir_ / "ended"); }
  std::string Tty() {
    const std::string tty = Tmux("display -p -t t '#{pane_tty}'");
    return tty.substr(0, tty.find('\n'));
  }
  // Whether the pane's terminal is in raw mode without echo.
  bool PaneIsRaw() {
    const std::string settings = Output("stty -a -F " + Tty() + " 2>/dev/null");
    return settings.find("-icanon") != std::string::npos &&
           settings.find("-echo ") != std::string::npos;
  }
  // Whether keys typed into the pane still wait to be read.
  bool KeysPending() {
    const int fd = ::open(Tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int pending = 0;
    if (fd >= 0) {
      ::ioctl(fd, FIONREAD, &pending);
      ::close(fd);
    }
    return pending > 0;
  }
  pid_t QuellindPid() { return std::stoi(Read(dir_ / "quellind.pid")); }
  // Whether the process is stopped (state T in /proc).
  static bool Stopped(pid_t pid) {
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'T';
  }
  // Lets the script show END; whether it stands in the default colours.
  bool EndMarkerInDefaultColours() {
    Write("show", "");
    if (!WaitFor([this] { return fs::exists(dir_ / "shown"); })) return false;
    const std::string capture = Tmux("capture-pane -e -p -t t");
    const size_t at = capture.rfind("END");
    return at != std::string::npos && DefaultColoursAt(capture, at);
  }

  fs::path dir_;
  std::string socket_base_;
  std::string socket_;  // the tmux server of the current run
  int runs_ = 0;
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
  ASSERT_TRUE(WaitFor([this] { return !KeysPending(); }));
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
  EXPECT_TRUE(EndMarkerInDefaultColours());
}

// Control bytes in a variable line and in a file name show as "?" in their
// columns; they neither hide the cursor, switch to the alternate screen nor
// retitle the window, during the run or after it.
TEST_F(QuellindTmuxTest, ControlBytesFromFilesDoNotDriveTheTerminal) {
  Write("demo.drv", "FMAST    [demo.fmt\r\nFPROM    [p\x1b]2;owned\x07.pmt\r\n"
                    "FHELP    [demo.hlp\r\n    0    1\r\nFDATA    [demo.dat\r\n");
  // Real minimum above the maximum: the box holds the screen for reading.
  Write("demo.fmt",
        "B\x1b[?25l\x1b[?1049h -y\r\nEOD\r\n"
        "  50000   10000   0   0   0   6  10   8   3   0\r\n");
  const std::string kState = "display -p -t t '#{alternate_on} #{cursor_flag} #{pane_title}'";
  Start();
  ASSERT_TRUE(WaitFor([this] { return BoxShown(); })) << "no error box";
  std::vector<std::string> rows = Rows();
  // The dash rule put "-y" from column 16 over the blank before it.
  EXPECT_EQ("b?[?25l?[?1049h-y", rows[8].substr(0, 17));
  EXPECT_EQ(" Creating PROMPT    :p?]2;owned?.pmt", rows[3]);
  EXPECT_TRUE(Tmux(kState).starts_with("0 1 ")) << Tmux(kState);
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the run did not end";
  EXPECT_EQ("0\n", Read(dir_ / "status.txt"));
  const std::string state = Tmux(kState);
  EXPECT_TRUE(state.starts_with("0 1 ")) << state;
  EXPECT_EQ(std::string::npos, state.find("owned")) << state;
  // The prompt record keeps the bytes of the line.
  EXPECT_EQ("b\x1b[?25l\x1b[?1049h-y", Read(dir_ / "p\x1b]2;owned\x07.pmt").substr(0, 17));
}

// A failure report on the terminal starts at column 1 of a line of its own,
// below the screen's last row of text, and the file name in it shows its
// control bytes as "?": it does not retitle the window.
TEST_F(QuellindTmuxTest, FailureReportStartsOnALineOfItsOwn) {
  const std::string kFormat = "f\x1b]2;owned\x07.fmt";
  Write("demo.drv", "FMAST    [" + kFormat + "\r\nFPROM    [demo.pmt\r\n"
                    "FHELP    [demo.hlp\r\n    0    1\r\nFDATA    [demo.dat\r\n");
  // The file ends among the help lines of its entry.
  Write(kFormat, "TMAX - Maximum temperature\r\nDaily maximum.\r\n");
  Start();
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the run did not end";
  EXPECT_EQ("24\n", Read(dir_ / "status.txt"));
  const std::vector<std::string> rows = Rows();
  // The format file fails before the files are opened: the title is the
  // last text on the screen.
  EXPECT_EQ("QUELLIND - Create Prompt and Help file for ORBA", rows[0]);
  EXPECT_TRUE(rows[1].starts_with("Error (24): end of file during read, unit 22, file "))
      << rows[1];
  // The report's first line runs on into the next row.
  EXPECT_NE(std::string::npos, (rows[1] + rows[2]).find("/f?]2;owned?.fmt")) << rows[1] + rows[2];
  const std::string title = Tmux("display -p -t t '#{pane_title}'");
  EXPECT_EQ(std::string::npos, title.find("owned")) << title;
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
}

// An Enter typed while the builder works between two error boxes is not
// lost: it answers the second box.
TEST_F(QuellindTmuxTest, EnterTypedAheadAnswersTheNextBox) {
  std::string format =
      "BAD1 - min above max\r\nEOD\r\n  50000   10000   0   0   0   5  10   8   3   0\r\n";
  for (int k = 0; k < 60000; ++k) {
    format += "GOOD -x\r\nEOD\r\n       0       0   0   0   0   1   1   5   1   0\r\n";
  }
  format += "BAD2 - min above max\r\nEOD\r\n  50000   10000   0   0   0   5  10   8   3   0\r\n";
  Write("demo.fmt", format);
  Start();
  ASSERT_TRUE(WaitFor([this] { return BoxShown(); })) << "no error box";
  // Two presses, as a user who answers the first box and, seeing the run go
  // on, the one to come.
  Tmux("send-keys -t t Enter");
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the second box still waits";
  EXPECT_EQ("0\n", Read(dir_ / "status.txt"));
  EXPECT_EQ(60002u * 528, fs::file_size(dir_ / "demo.pmt"));
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
}

// Every signal whose default ends the process gives the terminal back (its
// modes and colours); the run then ends by that signal, as the shell's
// status 128 + N shows.
TEST_F(QuellindTmuxTest, SignalsWhileWaitingForAKeyRestoreTheTerminal) {
  struct Case {
    const char* how;
    const char* keys;   // typed into the pane, or
    int signal_number;  // sent to the builder
  };
  std::vector<Case> cases = {
      {"ctrl-c", "C-c", SIGINT},
      {"ctrl-backslash", "'C-\\'", SIGQUIT},
      {"sigterm", nullptr, SIGTERM},
      {"sighup", nullptr, SIGHUP},
      {"sigusr1", nullptr, SIGUSR1},
      {"sigusr2", nullptr, SIGUSR2},
      {"sigalrm", nullptr, SIGALRM},
      {"sigvtalrm", nullptr, SIGVTALRM},
      {"sigprof", nullptr, SIGPROF},
      {"sigxcpu (a CPU time limit)", nullptr, SIGXCPU},
      {"sigpwr", nullptr, SIGPWR},
      {"sigsys", nullptr, SIGSYS},
      {"sigtrap", nullptr, SIGTRAP},
      {"sigio", nullptr, SIGIO},
      {"sigabrt", nullptr, SIGABRT},
      {"a real-time signal", nullptr, SIGRTMIN + 1}};
#ifdef SIGSTKFLT
  cases.push_back({"sigstkflt", nullptr, SIGSTKFLT});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Start();
    ASSERT_TRUE(WaitFor([this] { return BoxShown(); }));
    EXPECT_TRUE(PaneIsRaw());
    if (c.keys != nullptr) {
      Tmux(std::string("send-keys -t t ") + c.keys);
    } else {
      ::kill(QuellindPid(), c.signal_number);
    }
    ASSERT_TRUE(WaitFor([this] { return Ended(); }));
    EXPECT_EQ(std::to_string(128 + c.signal_number) + "\n", Read(dir_ / "status.txt"));
    EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
    EXPECT_FALSE(PaneIsRaw());
    EXPECT_TRUE(EndMarkerInDefaultColours());
  }
}

// Ctrl-Z gives the shell its terminal back (modes and colours); "fg" brings
// back raw mode, so that Enter answers the box.
TEST_F(QuellindTmuxTest, CtrlZRestoresTheTerminalUntilTheRunGoesOn) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "bash is not installed";
  }
  Start(/*shell=*/true);
  ASSERT_TRUE(WaitFor([this] { return BoxShown(); })) << "no error box";
  ASSERT_TRUE(WaitFor([this] { return PaneIsRaw(); }));
  const pid_t pid = QuellindPid();
  Tmux("send-keys -t t C-z");
  // Once the builder has stopped, what the shell writes shows in its own
  // colours.
  ASSERT_TRUE(WaitFor([pid] { return Stopped(pid); }));
  EXPECT_FALSE(PaneIsRaw());
  Tmux("send-keys -t t 'echo MARKED' Enter");
  ASSERT_TRUE(WaitFor([this] {
    return Tmux("capture-pane -p -t t").find("\nMARKED") != std::string::npos;
  }));
  const std::string capture = Tmux("capture-pane -e -p -t t");
  EXPECT_TRUE(DefaultColoursAt(capture, capture.rfind("MARKED"))) << capture;

  Tmux("send-keys -t t fg Enter");
  ASSERT_TRUE(WaitFor([pid] { return !Stopped(pid); }));
  ASSERT_TRUE(WaitFor([this] { return PaneIsRaw(); }));
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the box still waits";
  EXPECT_EQ("0\n", Read(dir_ / "status.txt"));
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
}

// Under a file-size limit the first write past it fails as an ordinary
// write error: the run ends with its report and status 38 instead of being
// killed, and gives the terminal back in its own modes.
TEST_F(QuellindTmuxTest, FileSizeLimitEndsWithAReportAndRestoresTheTerminal) {
  WriteScript("sh -c 'ulimit -f 1; exec \"$0\" demo' '" QUELLIND_EXE "' 2>report.txt\n"
              "echo $? > status.txt\n");
  Start();
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the run did not end";
  EXPECT_EQ("38\n", Read(dir_ / "status.txt"));
  EXPECT_TRUE(Read(dir_ / "report.txt").starts_with("Error (38): error during write, unit "))
      << Read(dir_ / "report.txt");
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
  EXPECT_FALSE(PaneIsRaw());
}

// Standard output a pipe into "head -c 100", which is gone after the first
// 100 bytes: the rest of the screen text goes nowhere, and the run still
// ends with its own status, writes its files and gives the terminal back in
// its own modes.
TEST_F(QuellindTmuxTest, OutputIntoAPipeWhoseReaderLeaves) {
  WriteScript("sh -c '\"$0\" demo; echo $? > status.txt' '" QUELLIND_EXE "' | head -c 100\n");
  Start();
  // The box does not show; once the console is set up (raw mode), an Enter
  // typed waits for it.
  ASSERT_TRUE(WaitFor([this] { return PaneIsRaw(); })) << "no raw mode";
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(WaitFor([this] { return Ended(); })) << "the run did not end";
  EXPECT_EQ("0\n", Read(dir_ / "status.txt"));
  EXPECT_EQ(Read(dir_ / "before.stty"), Read(dir_ / "after.stty"));
  EXPECT_FALSE(PaneIsRaw());
  EXPECT_EQ(2u * 528, fs::file_size(dir_ / "demo.pmt"));
  EXPECT_EQ(2u * 21, Read(dir_ / "demo.ind").find("ZZZZZZZZZZZZZZZ     1"));
  EXPECT_EQ(3u * 92, Read(dir_ / "demo.drv").find("    2    1    6    0    0    0\r\n"));
}

}  // namespace
