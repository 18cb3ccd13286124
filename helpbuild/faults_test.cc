// Faults met by the QUELLIND executable in a scratch directory, keys from a
// pipe: outputs on a full disk (a link to /dev/full), directories and
// unreadable files in place of its files, an input that vanishes between
// its existence test and its open, and a format file of 100,000 variables.
// A failure must end with the failure report and its number as exit status,
// and what was written before it must stay.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "builder_run.h"
#include "failure_report.h"
#include "wait_test_support.h"

namespace {

using helpbuild::WaitFor;

namespace fs = std::filesystem;

using helpbuild::kAbortStatus;
using helpbuild::kOpenFailure;
using helpbuild::kWriteFailure;

constexpr uid_t kNobody = 65534;

const char kDriver[] =
    "FMAST    [demo.fmt\r\nFPROM    [demo.pmt\r\nFHELP    [demo.hlp\r\n"
    "    0    1    0    0    0    0\r\nFDATA    [demo.dat\r\n";
// Two variables with help lines; the second fails a check (real minimum
// above the maximum), so the run waits for Enter at its error box.
const char kFormat[] =
    "TMAX - Maximum temperature\r\nDaily maximum.\r\nEOD\r\n"
    "  10000   50000   0   0   0   5  10   8   3   0\r\n"
    "TMIN - Minimum temperature\r\nDaily minimum.\r\nEOD\r\n"
    "  50000   10000   0   0   0   6  10   8   3   0\r\n";
const char kSettings[] = "  15   1\r\n   0   7\r\n   0   7\r\n   0  24   0  79\r\n";

// Whether every user may pass through each folder of `dir` (the search
// permission for others), as the runs as nobody need.
bool ReachableByEveryone(const fs::path& dir) {
  fs::path path;
  for (const fs::path& part : fs::absolute(dir)) {
    path /= part;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

// The folder for the scratch directories: the temporary folder, or /tmp
// when that lies in a private folder (TMPDIR inside a 0700 checkout) and
// cases run as nobody.
fs::path ScratchBase() {
  const fs::path base = fs::temp_directory_path();
  if (::geteuid() == 0 && !ReachableByEveryone(base)) return "/tmp";
  return base;
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Resource limits of a started run: no file written past `file_size`
// bytes (as after "ulimit -f", SIGXFSZ left at its default action, which
// the program itself must ignore), at most `address_space` bytes of memory.
struct Limits {
  rlim_t file_size = RLIM_INFINITY;
  rlim_t address_space = RLIM_INFINITY;
};

class QuellindFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchBase() / ("quellind_faults_" + std::to_string(::getpid()));
    Prepare();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh scratch directory holding the executable, the driver file, the
  // format file and DEFCOLOR.DAT.
  void Prepare() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Open to every user: some cases run the program as nobody.
    fs::permissions(dir_, fs::perms::all);
    // A copy of the executable that every user may run.
    exe_ = dir_ / "QUELLIND";
    fs::copy_file(QUELLIND_EXE, exe_);
    fs::permissions(exe_, fs::perms::owner_all | fs::perms::group_exec |
                              fs::perms::group_read | fs::perms::others_exec |
                              fs::perms::others_read);
    Write("demo.drv", kDriver);
    Write("demo.fmt", kFormat);
    Write("DEFCOLOR.DAT", kSettings);
  }

  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(dir_ / name, std::ios::binary) << contents;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Starts QUELLIND demo in the scratch directory with standard input from
  // `keys`, output and errors to files; as `uid` when it is not -1 (a member
  // of `extra_group` too, when that is not -1), with the environment
  // settings `env` ("NAME=value") added, and within `limits`.
  pid_t Start(const std::string& keys, uid_t uid = static_cast<uid_t>(-1),
              const std::vector<std::string>& env = {}, Limits limits = {},
              gid_t extra_group = static_cast<gid_t>(-1)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit memory{limits.address_space, limits.address_space};
      if (limits.address_space != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &memory) != 0) {
        ::_exit(124);
      }
      for (const std::string& setting : env) {
        const size_t eq = setting.find('=');
        ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
      }
      if (::chdir(dir_.c_str()) != 0) ::_exit(120);
      const int in = ::open(keys.c_str(), O_RDONLY);
      const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (in < 0 || out < 0 || err < 0) ::_exit(121);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (limits.file_size != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit file_size{limits.file_size, limits.file_size};
        if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(124);
      }
      if (uid != static_cast<uid_t>(-1)) {
        const bool extra = extra_group != static_cast<gid_t>(-1);
        if (::setgroups(extra ? 1 : 0, &extra_group) != 0 || ::setgid(uid) != 0 ||
            ::setuid(uid) != 0) {
          ::_exit(122);
        }
      }
      ::execl(exe_.c_str(), "QUELLIND", "demo", static_cast<char*>(nullptr));
      ::_exit(123);
    }
    return pid;
  }
  Result Finish(pid_t pid) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Read("out.txt");
    r.err = Read("err.txt");
    return r;
  }
  Result Run(uid_t uid = static_cast<uid_t>(-1)) { return Finish(Start("/dev/null", uid)); }

  // Builds the preloaded library (kVanishLibrary) in the scratch directory;
  // false when there is no C compiler.
  bool BuildPreloadedLibrary();
  // Runs with the preloaded library, the environment setting `variable`
  // (VANISH or CHANGE) naming `file`.
  Result RunPreloaded(const std::string& variable, const char* file);
  // Builds kFailingNewLibrary as failing_new.so in the scratch directory;
  // false when there is no C++ compiler.
  bool BuildFailingNewLibrary();
  // The same with the preloaded library `library` of the scratch directory
  // and the environment settings `env` ("NAME=value").
  Result RunWithLibrary(const std::string& library, std::vector<std::string> env);

  // The first line of a failure report on `name` under `unit`.
  std::string Report(int number, const std::string& text, int unit,
                     const std::string& name) const {
    return "Error (" + std::to_string(number) + "): " + text + ", unit " +
           std::to_string(unit) + ", file " + Path(name);
  }

  fs::path dir_;
  fs::path exe_;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(QuellindFaultsTest, OutputOnAFullDiskEndsWithAReportAndKeepsWhatWasWritten) {
  struct Case {
    const char* file;
    int unit;
    bool driver_rewritten;  // the failure comes after the driver rewrite
  };
  const Case kCases[] = {
      {"demo.pmt", 23, false}, {"demo.hlp", 25, false}, {"demo.ind", 26, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Prepare();
    // One variable with one help line: its records are the last ones written.
    Write("demo.fmt", std::string(kFormat).substr(0, std::string(kFormat).find("TMIN")));
    fs::create_symlink("/dev/full", dir_ / c.file);
    const Result r = Run();
    EXPECT_EQ(kWriteFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(kWriteFailure, "error during write", c.unit,
                                         c.file) + "\n"))
        << r.err;
    if (c.driver_rewritten) {
      EXPECT_NE(kDriver, Read("demo.drv"));
      EXPECT_EQ("    1    1    5    0    0    0\r\n",
                Read("demo.drv").substr(3 * 92, 32));
      EXPECT_EQ(528u, fs::file_size(dir_ / "demo.pmt"));
      EXPECT_EQ(320u, fs::file_size(dir_ / "demo.hlp"));
    } else {
      // The failure comes before the closing line: no success is claimed.
      EXPECT_EQ(std::string::npos, r.out.find("Created Normally"));
      EXPECT_EQ(kDriver, Read("demo.drv"));
      EXPECT_EQ(0u, fs::file_size(dir_ / "demo.ind"));
    }
  }
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A driver the user changes while the run waits for Enter at an error box
// (edits in place, saves as a new file renamed over it, as editors and
// "sed -i" do, or replaces by a link to another file) stays as the user
// left it: the run does not write back the copy it read at the start, and
// ends with a read failure. The prompt and help files were closed before;
// the index file, written after the driver, stays empty.
TEST_F(QuellindFaultsTest, DriverChangedDuringTheRunIsKept) {
  enum How { kInPlace, kByRename, kByLinkToAFullDisk };
  const struct {
    const char* what;
    How how;
  } kCases[] = {{"edited in place", kInPlace},
                {"saved by rename", kByRename},
                {"replaced by a link to /dev/full", kByLinkToAFullDisk}};
  const std::string edited = std::string(kDriver).replace(
      std::string(kDriver).find("demo.dat"), 8, "edit.dat");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Prepare();
    ASSERT_EQ(0, ::mkfifo(Path("keys").c_str(), 0600));
    const pid_t pid = Start(Path("keys"));
    const int keys = ::open(Path("keys").c_str(), O_WRONLY);
    ASSERT_GE(keys, 0);
    // The box is on the screen once the run waits for its key (output is
    // sent before a key is awaited).
    EXPECT_TRUE(WaitFor([this] {
      return Read("out.txt").find("Press <Enter> to continue") != std::string::npos;
    }));
    std::set<std::string> entries = {"DEFCOLOR.DAT", "QUELLIND", "demo.drv", "demo.fmt",
                                     "demo.hlp",     "demo.ind", "demo.pmt", "err.txt",
                                     "keys",         "out.txt"};
    if (c.how == kInPlace) {
      std::ofstream(dir_ / "demo.drv", std::ios::binary | std::ios::trunc) << edited;
    } else if (c.how == kByRename) {
      Write("demo.drv.new", edited);
      fs::rename(dir_ / "demo.drv.new", dir_ / "demo.drv");
    } else {
      fs::rename(dir_ / "demo.drv", dir_ / "demo.drv.old");
      fs::create_symlink("/dev/full", dir_ / "demo.drv");
      entries.insert("demo.drv.old");
    }
    ASSERT_EQ(1, ::write(keys, "\n", 1));
    ::close(keys);
    const Result r = Finish(pid);
    EXPECT_EQ(helpbuild::kReadFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(helpbuild::kReadFailure,
                                         "error during read (the file changed while it "
                                         "was read)",
                                         24, "demo.drv") + "\n"))
        << r.err;
    if (c.how == kByLinkToAFullDisk) {
      EXPECT_EQ("/dev/full", fs::read_symlink(dir_ / "demo.drv"));
      EXPECT_EQ(kDriver, Read("demo.drv.old"));
    } else {
      EXPECT_EQ(edited, Read("demo.drv"));
    }
    EXPECT_EQ(2u * 528, fs::file_size(dir_ / "demo.pmt"));
    EXPECT_EQ(3u * 320, fs::file_size(dir_ / "demo.hlp"));
    EXPECT_EQ(0u, fs::file_size(dir_ / "demo.ind"));
    // No new file of a rewrite is left beside it.
    EXPECT_EQ(entries, Entries(dir_));
  }
}

// kDriver as rewritten after a run over the first variable of kFormat.
std::string RewrittenDriver() {
  const auto name_line = [](const char* label, const char* name) {
    std::string line = std::string(label) + "    [" + name;
    line.resize(90, ' ');
    return line + "\r\n";
  };
  std::string text = name_line("FMAST", "demo.fmt") + name_line("FPROM", "demo.pmt") +
                     name_line("FHELP", "demo.hlp") + "    1    1    5    0    0    0\r\n" +
                     name_line("FDATA", "demo.dat");
  for (int i = 0; i < 20; ++i) text += std::string(80, ' ') + "\r\n";
  return text;
}

// The driver is rewritten whole or not at all, and stays the file its user
// set up: its owner, group and permission bits stay, a link to it stays a
// link, another name of it shows the new content too, a driver its user may
// not write is not replaced (a rename would not ask), and where a new file
// cannot take its place (another owner, a folder that takes no new file) it
// is rewritten in place, never cut. No other file is left behind.
TEST_F(QuellindFaultsTest, DriverRewrite) {
  constexpr gid_t kTeam = 100;  // a group nobody is made a member of
  struct Case {
    const char* what;
    mode_t driver_mode;
    mode_t folder_mode;
    bool linked;          // demo.drv is a link to real/demo.drv
    bool second_name;     // other.drv is another name of demo.drv
    uid_t owner;          // of the driver (-1: the tests' user)
    gid_t group;          // of the driver (-1: the tests' group)
    bool unprivileged;    // run as nobody when the tests run as root
    gid_t run_group;      // a group of the run as nobody (-1: none)
    rlim_t file_size_limit;
    bool rewritten;
  };
  constexpr uid_t kSame = static_cast<uid_t>(-1);
  constexpr gid_t kNone = static_cast<gid_t>(-1);
  const Case kCases[] = {
      {"a file-size limit of 1 KB", 0644, 0777, false, false, kSame, kNone, false,
       kNone, 1024, false},
      {"permission bits 0640", 0640, 0777, false, false, kSame, kNone, false, kNone,
       RLIM_INFINITY, true},
      {"a link to the driver", 0604, 0777, true, false, kSame, kNone, false, kNone,
       RLIM_INFINITY, true},
      {"a second name of the driver", 0644, 0777, false, true, kSame, kNone, false,
       kNone, RLIM_INFINITY, true},
      {"a driver its user may not write", 0444, 0777, false, false, kSame, kNone, true,
       kNone, RLIM_INFINITY, false},
      {"a folder that takes no new file", 0666, 0555, false, false, kSame, kNone, true,
       kNone, RLIM_INFINITY, true},
      {"a read-only folder under a 1 KB limit", 0666, 0555, false, false, kSame, kNone,
       true, kNone, 1024, false},
      // Cases with other users and groups, run only as root.
      {"root on a driver of nobody:nogroup", 0664, 0777, false, false, kNobody, kNobody,
       false, kNone, RLIM_INFINITY, true},
      {"a member of the driver's group", 0664, 0777, false, false, kNobody, kTeam, true,
       kTeam, RLIM_INFINITY, true},
      {"another user in a shared sticky folder", 0666, 01777, false, false, 0, 0, true,
       kNone, RLIM_INFINITY, true},
  };
  const std::string one_variable =
      std::string(kFormat).substr(0, std::string(kFormat).find("TMIN"));
  const bool root = ::geteuid() == 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (!root && (c.owner != kSame || c.group != kNone || c.run_group != kNone)) {
      std::printf("skipped without root: %s\n", c.what);
      continue;
    }
    Prepare();
    Write("demo.fmt", one_variable);
    // The outputs exist and every user may write them, so that the run needs
    // no new file in the folder.
    for (const char* name : {"demo.pmt", "demo.hlp", "demo.ind", "out.txt", "err.txt"}) {
      Write(name, "");
      ::chmod(Path(name).c_str(), 0666);
    }
    const std::string driver = c.linked ? "real/demo.drv" : "demo.drv";
    if (c.linked) {
      fs::create_directory(dir_ / "real");
      fs::rename(dir_ / "demo.drv", dir_ / driver);
      fs::create_symlink(driver, dir_ / "demo.drv");
    }
    if (c.second_name) fs::create_hard_link(dir_ / "demo.drv", dir_ / "other.drv");
    if (c.owner != kSame || c.group != kNone) {
      ASSERT_EQ(0, ::chown(Path(driver).c_str(), c.owner, c.group));
    }
    ASSERT_EQ(0, ::chmod(Path(driver).c_str(), c.driver_mode));
    struct stat before;
    ASSERT_EQ(0, ::stat(Path(driver).c_str(), &before));
    const std::set<std::string> entries = Entries(dir_);
    ASSERT_EQ(0, ::chmod(dir_.c_str(), c.folder_mode));
    const uid_t uid = c.unprivileged && root ? kNobody : static_cast<uid_t>(-1);
    const Result r = Finish(Start("/dev/null", uid, {}, {.file_size = c.file_size_limit},
                                  c.run_group));
    ::chmod(dir_.c_str(), 0777);

    if (c.rewritten) {
      EXPECT_EQ(0, r.status) << r.err;
      EXPECT_EQ(RewrittenDriver(), Read(driver));
    } else {
      EXPECT_EQ(kWriteFailure, r.status);
      EXPECT_TRUE(StartsWith(r.err, Report(kWriteFailure, "error during write", 24,
                                           "demo.drv") + "\n"))
          << r.err;
      EXPECT_EQ(kDriver, Read(driver));
    }
    struct stat st;
    ASSERT_EQ(0, ::stat(Path(driver).c_str(), &st));
    EXPECT_EQ(c.driver_mode, st.st_mode & 07777);
    EXPECT_EQ(before.st_uid, st.st_uid);
    EXPECT_EQ(before.st_gid, st.st_gid);
    if (c.linked) {
      EXPECT_TRUE(fs::is_symlink(dir_ / "demo.drv"));
      EXPECT_EQ(std::set<std::string>{"demo.drv"}, Entries(dir_ / "real"));
    }
    if (c.second_name) {
      EXPECT_EQ(2u, st.st_nlink);
      EXPECT_EQ(Read(driver), Read("other.drv"));
    }
    EXPECT_EQ(entries, Entries(dir_));
  }
}

// A prompt, help or index file that is an input (the driver, the format
// file or a settings file; a link to it, or another name of it) ends the
// run before any file is written: every file stays as it was, the links too.
TEST_F(QuellindFaultsTest, OutputThatIsAnInputIsRefused) {
  struct Case {
    const char* output;
    int unit;
    bool hard_link;     // otherwise a symbolic link
    const char* input;  // the file it leads to
    const char* shown;  // in the report: which input it is
  };
  const Case kCases[] = {
      {"demo.ind", 26, false, "demo.drv", "driver file"},
      {"demo.ind", 26, true, "demo.fmt", "format file"},
      {"demo.pmt", 23, true, "demo.drv", "driver file"},
      {"demo.pmt", 23, false, "demo.fmt", "format file"},
      {"demo.hlp", 25, false, "demo.drv", "driver file"},
      {"demo.hlp", 25, true, "demo.fmt", "format file"},
      {"demo.pmt", 23, false, "DEFCOLOR.DAT", "settings file DEFCOLOR.DAT"},
      {"demo.ind", 26, true, "DEFCOLOR.DAT", "settings file DEFCOLOR.DAT"},
      {"demo.hlp", 25, false, "INSTALL.CFG", "settings file INSTALL.CFG"},
      {"demo.pmt", 23, true, "INSTALL.CFG", "settings file INSTALL.CFG"},
      // Read a second time, by the screen set-up, where both spellings exist.
      {"demo.hlp", 25, false, "defcolor.dat", "settings file defcolor.dat"},
  };
  const char kInstall[] = " Color Monitor :YES\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.output) + (c.hard_link ? " = " : " -> ") + c.input);
    Prepare();
    Write("INSTALL.CFG", kInstall);
    if (std::string(c.input) == "defcolor.dat") Write("defcolor.dat", kSettings);
    for (const char* name : {"demo.pmt", "demo.hlp", "demo.ind"}) {
      Write(name, std::string("old ") + name);
    }
    Write("out.txt", "");
    Write("err.txt", "");
    fs::remove(dir_ / c.output);
    if (c.hard_link) {
      fs::create_hard_link(dir_ / c.input, dir_ / c.output);
    } else {
      fs::create_symlink(c.input, dir_ / c.output);
    }
    const std::set<std::string> entries = Entries(dir_);
    const Result r = Run();
    EXPECT_EQ(kOpenFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure, std::string("cannot open file (it is the ") +
                                                           c.shown + ")",
                                         c.unit, c.output) + "\n"))
        << r.err;
    EXPECT_EQ(kDriver, Read("demo.drv"));
    EXPECT_EQ(kFormat, Read("demo.fmt"));
    EXPECT_EQ(kSettings, Read("DEFCOLOR.DAT"));
    EXPECT_EQ(kInstall, Read("INSTALL.CFG"));
    if (fs::exists(dir_ / "defcolor.dat")) {
      EXPECT_EQ(kSettings, Read("defcolor.dat"));
    }
    for (const char* name : {"demo.pmt", "demo.hlp", "demo.ind"}) {
      if (std::string(name) != c.output) {
        EXPECT_EQ(std::string("old ") + name, Read(name));
      }
    }
    EXPECT_EQ(!c.hard_link, fs::is_symlink(dir_ / c.output));
    EXPECT_EQ(c.hard_link ? 2u : 1u, fs::hard_link_count(dir_ / c.input));
    EXPECT_EQ(entries, Entries(dir_));
  }
}

// An index name that leads to a format file not there yet: opening the
// index creates it, and the run then refuses it as the format file before
// anything is written.
TEST_F(QuellindFaultsTest, OutputThatBecomesTheFormatFileIsRefused) {
  Write("demo.drv", std::string(kDriver).replace(10, 8, "late.fmt"));
  fs::create_symlink("late.fmt", dir_ / "demo.ind");
  const Result r = Run();
  EXPECT_EQ(kOpenFailure, r.status);
  EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure, "cannot open file (it is the format file)",
                                       26, "demo.ind") + "\n"))
      << r.err;
  EXPECT_EQ(std::string(kDriver).replace(10, 8, "late.fmt"), Read("demo.drv"));
  EXPECT_EQ("", Read("late.fmt"));
}

// kDriver with other prompt and help file names.
std::string DriverNaming(const std::string& prompt, const std::string& help) {
  return "FMAST    [demo.fmt\r\nFPROM    [" + prompt + "\r\nFHELP    [" + help +
         "\r\n    0    1    0    0    0    0\r\nFDATA    [demo.dat\r\n";
}

// The contents of the regular files of `folder` (links followed), by name.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[entry.path().filename().string()] = s.str();
  }
  return files;
}

// Two outputs that are one file (the same name, the same name but for
// letter case, a link, another name) end the run before any of them is
// written, as an output that is an input does: the one opened later is
// refused as the earlier one. Every file stays as it was.
TEST_F(QuellindFaultsTest, TwoOutputsThatAreOneFileAreRefused) {
  enum Link { kNone, kSymbolic, kHard, kSymbolicToNothing };
  struct Case {
    const char* what;
    const char* prompt;  // the names of driver lines 2 and 3
    const char* help;
    Link link;           // made before the run from `from` to `to`
    const char* from;
    const char* to;
    const char* refused;  // the output refused, as built
    int unit;
    const char* shown;  // in the report: which output it is
  };
  const Case kCases[] = {
      {"prompt and help of one name", "t.pmt", "t.pmt", kNone, "", "", "t.pmt", 25,
       "prompt file"},
      {"one name but for letter case", "t.pmt", "T.PMT", kNone, "", "", "T.PMT", 25,
       "prompt file"},
      {"a prompt file named like the index", "demo.ind", "demo.hlp", kNone, "", "",
       "demo.ind", 23, "index file"},
      {"the index name in capitals", "DEMO.IND", "demo.hlp", kNone, "", "", "DEMO.IND", 23,
       "index file"},
      {"a help file that is a link to the prompt file", "demo.pmt", "demo.hlp", kSymbolic,
       "demo.hlp", "demo.pmt", "demo.hlp", 25, "prompt file"},
      {"a prompt file that is another name of the index", "demo.pmt", "demo.hlp", kHard,
       "demo.pmt", "demo.ind", "demo.pmt", 23, "index file"},
      // The link leads nowhere until the prompt file is created through it.
      {"a prompt file that is a link to a help file not there yet", "demo.pmt", "demo.hlp",
       kSymbolicToNothing, "demo.pmt", "demo.hlp", "demo.hlp", 25, "prompt file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Prepare();
    Write("demo.drv", DriverNaming(c.prompt, c.help));
    Write("out.txt", "");
    Write("err.txt", "");
    if (c.link == kSymbolic || c.link == kHard) Write(c.to, std::string("old ") + c.to);
    if (c.link == kHard) fs::create_hard_link(dir_ / c.to, dir_ / c.from);
    if (c.link == kSymbolic || c.link == kSymbolicToNothing) {
      fs::create_symlink(c.to, dir_ / c.from);
    }
    const std::set<std::string> entries = Entries(dir_);
    const std::map<std::string, std::string> before = Contents(dir_);
    const Result r = Run();
    EXPECT_EQ(kOpenFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure, std::string("cannot open file (it is the ") +
                                                           c.shown + ")",
                                         c.unit, c.refused) + "\n"))
        << r.err;
    std::map<std::string, std::string> after = Contents(dir_);
    after.erase("out.txt");
    after.erase("err.txt");
    for (const auto& [name, bytes] : after) {
      if (before.count(name) != 0) {
        EXPECT_EQ(before.at(name), bytes) << name;
      }
    }
    // A file created on the way (through the link) is removed again.
    EXPECT_EQ(entries, Entries(dir_));
  }
}

TEST_F(QuellindFaultsTest, DirectoryInPlaceOfAFile) {
  struct Case {
    const char* file;
    int status;
    const char* shown;  // in standard output (status 0 or 1)
    int unit;           // of the report (status 9)
  };
  const Case kCases[] = {
      // A directory is no file: the existence tests fail, the run aborts.
      {"demo.drv", kAbortStatus, "\n     Driver file not found:\n", 0},
      {"demo.fmt", kAbortStatus, "\n     The format file,\n", 0},
      // Settings files that do not exist as files are not read.
      {"DEFCOLOR.DAT", 0, " Prompt and Help files Created Normally\n", 0},
      {"INSTALL.CFG", 0, " Prompt and Help files Created Normally\n", 0},
      // Outputs that cannot be opened.
      {"demo.ind", kOpenFailure, "", 26},
      {"demo.pmt", kOpenFailure, "", 23},
      {"demo.hlp", kOpenFailure, "", 25},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Prepare();
    fs::remove(dir_ / c.file);
    fs::create_directory(dir_ / c.file);
    Write("out.txt", "");
    Write("err.txt", "");
    const std::set<std::string> entries = Entries(dir_);
    const Result r = Run();
    EXPECT_EQ(c.status, r.status);
    // A run that ends before its first record leaves no file it created
    // (the index and prompt files opened before the help file).
    if (c.status != 0) {
      EXPECT_EQ(entries, Entries(dir_));
    }
    // Whatever the way out, the colours are reset at the end.
    EXPECT_TRUE(r.out.ends_with("\x1b[0m")) << r.out;
    if (c.status == 0 || c.status == kAbortStatus) {
      EXPECT_NE(std::string::npos, r.out.find(c.shown)) << r.out;
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure, "cannot open file (Is a directory)",
                                           c.unit, c.file) + "\n"))
          << r.err;
      EXPECT_EQ(kDriver, Read("demo.drv"));
    }
  }
}

// The inputs of a run and their units.
struct InputFile {
  const char* file;
  int unit;
};
const InputFile kInputFiles[] = {
    {"demo.drv", 24}, {"demo.fmt", 22}, {"DEFCOLOR.DAT", 20}, {"INSTALL.CFG", 20}};

TEST_F(QuellindFaultsTest, UnreadableInputEndsWithAReport) {
  // Permissions do not stop root: run the program as nobody then.
  const bool as_nobody = ::geteuid() == 0;
  for (const InputFile& c : kInputFiles) {
    SCOPED_TRACE(c.file);
    Prepare();
    Write("INSTALL.CFG", " Color Monitor :YES\r\n");
    fs::permissions(dir_ / "demo.drv", fs::perms::all);
    fs::permissions(dir_ / c.file, fs::perms::none);
    const Result r = Run(as_nobody ? kNobody : static_cast<uid_t>(-1));
    EXPECT_EQ(kOpenFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure, "cannot open file (Permission denied)",
                                         c.unit, c.file) + "\n"))
        << r.err;
    EXPECT_EQ(kDriver, Read("demo.drv"));
    // The index file, opened before the format file is read, is not left.
    EXPECT_FALSE(fs::exists(dir_ / "demo.ind"));
  }
}

}  // namespace

// A library loaded ahead of the program that removes the file named by
// VANISH (its last path part) when the program opens it, after the program
// has tested that it exists: the moment another process may remove it. The
// file named by CHANGE gets a line appended right after the program's first
// read of it returned bytes: another process writing it while it is read.
const char kVanishLibrary[] = R"(
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static int change_fd = -1;
static char change_path[4096];
static int Named(const char* path, const char* variable) {
  const char* name = getenv(variable);
  const char* last = strrchr(path, '/');
  return name != NULL && strcmp(last ? last + 1 : path, name) == 0;
}
static void Vanish(const char* path) {
  if (Named(path, "VANISH")) unlink(path);
}
static FILE* Opened(const char* path, FILE* stream) {
  if (stream != NULL && Named(path, "CHANGE")) {
    change_fd = fileno(stream);
    snprintf(change_path, sizeof change_path, "%s", path);
  }
  return stream;
}
FILE* fopen(const char* path, const char* mode) {
  Vanish(path);
  return Opened(path, ((FILE* (*)(const char*, const char*))dlsym(RTLD_NEXT, "fopen"))(path, mode));
}
FILE* fopen64(const char* path, const char* mode) {
  Vanish(path);
  return Opened(path,
                ((FILE* (*)(const char*, const char*))dlsym(RTLD_NEXT, "fopen64"))(path, mode));
}
ssize_t read(int fd, void* buffer, size_t count) {
  const ssize_t n =
      ((ssize_t (*)(int, void*, size_t))dlsym(RTLD_NEXT, "read"))(fd, buffer, count);
  if (n > 0 && fd == change_fd) {
    change_fd = -1;
    const int out = open(change_path, O_WRONLY | O_APPEND);
    if (out >= 0) {
      if (write(out, "\r\n", 2) != 2) abort();
      close(out);
    }
  }
  return n;
}
)";

// A library loaded ahead of the program whose operator new fails (throws
// std::bad_alloc) at allocation number FAIL_NEW_AT of main, counted from 1;
// with FAIL_NEW_ALL set, every later allocation fails too: memory that
// comes back after one failure, or memory gone for good. A run without
// FAIL_NEW_AT writes its number of allocations to the file NEW_COUNT.
// Allocations before main (the runtime's own) are not counted.
const char kFailingNewLibrary[] = R"(
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <new>
namespace {
using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
using New = void* (*)(std::size_t);
Main real_main = nullptr;
long fail_at = 0;
bool fail_after = false;
bool counting = false;
long count = 0;
int CountedMain(int argc, char** argv, char** env) {
  const char* at = std::getenv("FAIL_NEW_AT");
  fail_at = at ? std::atol(at) : 0;
  fail_after = std::getenv("FAIL_NEW_ALL") != nullptr;
  counting = true;
  const int status = real_main(argc, argv, env);
  counting = false;
  if (const char* name = std::getenv("NEW_COUNT")) {
    if (std::FILE* out = std::fopen(name, "w")) {
      std::fprintf(out, "%ld\n", count);
      std::fclose(out);
    }
  }
  return status;
}
}  // namespace
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(),
                                 void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  real_main = main;
  const auto next = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return next(CountedMain, argc, argv, init, fini, rtld_fini, stack_end);
}
void* operator new(std::size_t size) {
  static const New next_new = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
  if (counting) {
    ++count;
    if (fail_at > 0 && (count == fail_at || (fail_after && count > fail_at))) {
      throw std::bad_alloc();
    }
  }
  return next_new(size);
}
)";

bool QuellindFaultsTest::BuildFailingNewLibrary() {
  Write("failing_new.cc", kFailingNewLibrary);
  return std::system(("cd '" + dir_.string() +
                      "' && c++ -shared -fPIC -o failing_new.so failing_new.cc -ldl "
                      "2>/dev/null").c_str()) == 0;
}

bool QuellindFaultsTest::BuildPreloadedLibrary() {
  Write("vanish.c", kVanishLibrary);
  return std::system(("cd '" + dir_.string() +
                      "' && cc -shared -fPIC -o vanish.so vanish.c -ldl 2>/dev/null").c_str()) ==
         0;
}

Result QuellindFaultsTest::RunPreloaded(const std::string& variable, const char* file) {
  return RunWithLibrary("vanish.so", {variable + "=" + file});
}

Result QuellindFaultsTest::RunWithLibrary(const std::string& library,
                                          std::vector<std::string> env) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back("LD_PRELOAD=" + Path(library));
  // The sanitizer runtime accepts a library loaded ahead of it.
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  return Finish(Start("/dev/null", static_cast<uid_t>(-1), env));
}

TEST_F(QuellindFaultsTest, InputThatVanishesBeforeItsOpen) {
  if (!BuildPreloadedLibrary()) GTEST_SKIP() << "no C compiler for the preloaded library";
  for (const InputFile& c : kInputFiles) {
    SCOPED_TRACE(c.file);
    fs::remove(dir_ / "demo.ind");
    Write("demo.drv", kDriver);
    Write("demo.fmt", kFormat);
    Write("DEFCOLOR.DAT", kSettings);
    Write("INSTALL.CFG", " Color Monitor :YES\r\n");
    const Result r = RunPreloaded("VANISH", c.file);
    EXPECT_FALSE(fs::exists(dir_ / c.file));
    EXPECT_EQ(kOpenFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(kOpenFailure,
                                         "cannot open file (No such file or directory)",
                                         c.unit, c.file) + "\n"))
        << r.err;
    if (std::string(c.file) != "demo.drv") {
      EXPECT_EQ(kDriver, Read("demo.drv"));
    }
  }
}

// An input written by another process while the run reads it ends the run
// with a read failure before any output is written: the run never goes on
// from a mix of old and new content.
TEST_F(QuellindFaultsTest, InputChangedWhileReadEndsWithAReport) {
  if (!BuildPreloadedLibrary()) GTEST_SKIP() << "no C compiler for the preloaded library";
  for (const InputFile& c : kInputFiles) {
    SCOPED_TRACE(c.file);
    for (const char* name : {"demo.ind", "demo.pmt", "demo.hlp"}) fs::remove(dir_ / name);
    Write("demo.drv", kDriver);
    Write("demo.fmt", kFormat);
    Write("DEFCOLOR.DAT", kSettings);
    Write("INSTALL.CFG", " Color Monitor :YES\r\n");
    const Result r = RunPreloaded("CHANGE", c.file);
    EXPECT_EQ(helpbuild::kReadFailure, r.status);
    EXPECT_TRUE(StartsWith(r.err, Report(helpbuild::kReadFailure,
                                         "error during read (the file changed while it "
                                         "was read)",
                                         c.unit, c.file) + "\n"))
        << r.err;
    // The driver as it was, but for the line the other process added.
    EXPECT_EQ(std::string(kDriver) + (std::string(c.file) == "demo.drv" ? "\r\n" : ""),
              Read("demo.drv"));
    EXPECT_FALSE(fs::exists(dir_ / "demo.pmt"));
    EXPECT_FALSE(fs::exists(dir_ / "demo.hlp"));
    EXPECT_FALSE(fs::exists(dir_ / "demo.ind"));
  }
}

// A format file larger than the memory the run may use: the run ends with a
// failure report, the colours reset, instead of an abort.
TEST_F(QuellindFaultsTest, FormatFileTooLargeToHold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit";
#endif
  constexpr rlim_t kLimit = rlim_t{1} << 30;
  fs::resize_file(dir_ / "demo.fmt", 1500u << 20);  // sparse: no disk taken
  const Result r =
      Finish(Start("/dev/null", static_cast<uid_t>(-1), {}, {.address_space = kLimit}));
  EXPECT_EQ(helpbuild::kOutOfMemory, r.status);
  EXPECT_EQ("Error (41): insufficient virtual memory\nQLND\n", r.err);
  EXPECT_TRUE(r.out.ends_with("\x1b[0m")) << r.out;
  EXPECT_EQ(kDriver, Read("demo.drv"));
}

// Memory that runs out at any allocation of a run (reading the settings
// and the format file, the checking pass, the screen, an error box, the
// driver rewrite, the index sort), once or for good: the run ends with the
// out-of-memory report and its status, never with an abort; the colours are
// reset (and the terminal restored) once the screen was set up, and the
// driver is the old one or the new one, whole.
TEST_F(QuellindFaultsTest, OutOfMemoryAtAnyAllocation) {
  if (!BuildFailingNewLibrary()) GTEST_SKIP() << "no C++ compiler for the preloaded library";
  // A run that creates its outputs allocates a few more than one that finds
  // them in place: each state has its own count, taken from a run in it.
  const struct {
    const char* state;
    bool outputs_created;
    bool for_good;
  } kRounds[] = {{"outputs in place", false, false},
                 {"outputs in place", false, true},
                 {"outputs created by the run", true, false}};
  ASSERT_EQ(0, RunWithLibrary("failing_new.so", {}).status);
  int failed = 0;
  for (const auto& round : kRounds) {
    SCOPED_TRACE(round.state);
    const auto prepare = [&] {
      Write("demo.drv", kDriver);
      if (!round.outputs_created) return;
      for (const char* name : {"demo.ind", "demo.pmt", "demo.hlp"}) fs::remove(dir_ / name);
    };
    prepare();
    const Result counted =
        RunWithLibrary("failing_new.so", {"NEW_COUNT=" + Path("count.txt")});
    ASSERT_EQ(0, counted.status) << counted.err;
    const std::string rewritten = Read("demo.drv");
    const long allocations = std::atol(Read("count.txt").c_str());
    ASSERT_GT(allocations, 100);
    for (long n = 1; n <= allocations && failed < 5; ++n) {
      prepare();
      std::vector<std::string> env = {"FAIL_NEW_AT=" + std::to_string(n)};
      if (round.for_good) env.push_back("FAIL_NEW_ALL=1");
      const Result r = RunWithLibrary("failing_new.so", env);
      const bool ok = r.status == helpbuild::kOutOfMemory &&
                      r.err == "Error (41): insufficient virtual memory\nQLND\n" &&
                      (r.out.empty() || r.out.ends_with("\x1b[0m")) &&
                      (Read("demo.drv") == kDriver || Read("demo.drv") == rewritten);
      if (!ok) {
        ++failed;
        ADD_FAILURE() << "allocation " << n << (round.for_good ? " and after" : "")
                      << ": status " << r.status << "\n" << r.err;
      }
    }
  }
}

// 100,000 variables, the limit, and one more entry that is never read: the
// run ends normally, the variable count shows as five asterisks, the index
// ends with its closing record.
TEST_F(QuellindFaultsTest, HundredThousandVariables) {
  std::string format;
  char entry[128];
  for (int k = 1; k <= 100001; ++k) {
    std::snprintf(entry, sizeof entry,
                  "V%06d -x\r\nEOD\r\n       0       0   0   0   0   1   1   5   1   0\r\n", k);
    format += entry;
  }
  Write("demo.fmt", format);
  const auto start = std::chrono::steady_clock::now();
  const Result r = Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("100,000 variables: %.2f s\n", seconds);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find(" Prompt and Help files Created Normally\n"));
  EXPECT_EQ("*****    1    1    0    0    0\r\n", Read("demo.drv").substr(3 * 92, 32));
  EXPECT_EQ(100000u * 528, fs::file_size(dir_ / "demo.pmt"));
  const std::string index = Read("demo.ind");
  ASSERT_EQ(100001u * 21, index.size());
  EXPECT_EQ("v000001             1", index.substr(0, 21));
  EXPECT_EQ("v100000        100000", index.substr(99999 * 21, 21));
  EXPECT_EQ("ZZZZZZZZZZZZZZZ     1", index.substr(100000 * 21));
}
