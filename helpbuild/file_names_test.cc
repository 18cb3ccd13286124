// File names (trimming, backslash, letter case) and text line reading.
#include "file_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "failure_report.h"

namespace helpbuild {
namespace {

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("file_names_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Sub");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  static void WriteFile(const std::string& name, const std::string& contents) {
    std::ofstream(name, std::ios::binary) << contents;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

TEST_F(FileNamesTest, HostPathTrimsCutsAndMatchesCase) {
  WriteFile("Sub/Example.Fmt", "x");
  WriteFile("exact.drv", "x");
  struct Case {
    std::string name;
    std::string want;
  };
  const Case kCases[] = {
      {"  exact.drv  ", "exact.drv"},
      {std::string("exact.drv\0junk", 14), "exact.drv"},
      {"EXACT.DRV", "exact.drv"},
      {"sub\\example.fmt", "Sub/Example.Fmt"},
      {"SUB/EXAMPLE.FMT", "Sub/Example.Fmt"},
      {"./sub/example.FMT", "./Sub/Example.Fmt"},
      {(dir_ / "SUB" / "example.fmt").string(), (dir_ / "Sub" / "Example.Fmt").string()},
      // Nothing matches: the name as built, for creating a new file.
      {"New\\File.ind", "New/File.ind"},
      // The folders that exist are matched; the new last part stays as built.
      {"sub\\new.ind", "Sub/new.ind"},
      {"SUB/New.IND", "Sub/New.IND"},
      {"./SUB/new/x.ind", "./Sub/new/x.ind"},
      {(dir_ / "SUB" / "New.pmt").string(), (dir_ / "Sub" / "New.pmt").string()},
      {"   ", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, HostPath(c.name)) << '"' << c.name << '"';
}

TEST_F(FileNamesTest, DirectoryIsNoFile) {
  WriteFile("Sub/a.txt", "");
  EXPECT_TRUE(FileExists("sub\\A.TXT"));
  EXPECT_FALSE(FileExists("Sub"));
  EXPECT_FALSE(FileExists("missing"));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileNamesTest, TextLinesEndAtLineFeed) {
  struct Case {
    std::string contents;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"a\r", {"a\r"}},
      {"\n", {""}},
      {"", {}},
      {"a\n\x1a\nb\n", {"a"}},
      {"a\n\x1a\r\nb\n", {"a"}},
      {"a\n\x1a", {"a"}},
      {"a\n\x1a\x1a\nb", {"a", "\x1a\x1a", "b"}},
      {"  x  \r\n", {"  x  "}},
  };
  for (const Case& c : kCases) {
    WriteFile("t.txt", c.contents);
    TextFile file("t.txt", 24, {"QLND"});
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(c.want, lines) << '"' << c.contents << '"';
    EXPECT_FALSE(file.ReadLine(line));
  }
}

// A file that cannot seek, such as a named pipe, is read to its end all the
// same.
TEST_F(FileNamesTest, PipeIsReadWhole) {
  ASSERT_EQ(0, ::mkfifo("t.fifo", 0600));
  // Within the pipe's buffer, so that the writer never waits for a reader
  // once it has opened.
  const std::string contents = "a\r\nb\n" + std::string(50000, 'c');
  std::thread writer([&contents] { WriteFile("t.fifo", contents); });
  const std::string got = ReadWholeFile("t.fifo", 22, {"QLND"});
  // A reader that gave up early must not leave the writer waiting in its
  // open: this one lets it finish.
  const int drain = ::open("t.fifo", O_RDONLY | O_NONBLOCK);
  writer.join();
  if (drain >= 0) ::close(drain);
  EXPECT_EQ(contents.size(), got.size());
  EXPECT_TRUE(got == contents);
}

// A regular file that changes between its open and the end of its read
// (size, modification or change time, to the nanosecond) is a read
// failure; the change comes between two reads.
TEST_F(FileNamesTest, FileChangedWhileReadIsAReadFailure) {
  const timespec kOld = {1000000000, 500};
  const timespec kOneNanosecondLater = {1000000000, 501};
  const auto set_time = [](const timespec& time) {
    const timespec times[2] = {time, time};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, "t.fmt", times, 0));
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case kCases[] = {
      {"grown", [] { std::ofstream("t.fmt", std::ios::binary | std::ios::app) << "more\n"; }},
      {"cut", [] { std::filesystem::resize_file("t.fmt", 3); }},
      // Same size and content, only the modification time differs (the
      // change time may stay within one tick of the clock).
      {"touched", [&] { set_time(kOneNanosecondLater); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile("t.fmt", "line one\nline two\n");
    set_time(kOld);
    bool changed = false;
    try {
      ReadWholeFile("t.fmt", 22, {"QLND"}, [&] {
        if (!changed) c.change();
        changed = true;
      });
      ADD_FAILURE() << "no failure report";
    } catch (const FailureReport& report) {
      EXPECT_EQ("Error (39): error during read (the file changed while it was read), "
                "unit 22, file " + (dir_ / "t.fmt").string() + "\nQLND\n",
                report.Text());
    }
    EXPECT_TRUE(changed);
  }
  // Unchanged, it reads whole.
  WriteFile("t.fmt", "line one\nline two\n");
  EXPECT_EQ("line one\nline two\n", ReadWholeFile("t.fmt", 22, {"QLND"}, [] {}));
}

// A pipe's times change as it is fed: fed between two reads, it is read
// whole and no failure.
TEST_F(FileNamesTest, PipeFedWhileReadIsNoFailure) {
  ASSERT_EQ(0, ::mkfifo("t.fifo", 0600));
  // Opened for reading and writing, the pipe has a writer already: the
  // reader's open does not wait, and its end comes when this closes.
  int feeder = ::open("t.fifo", O_RDWR);
  ASSERT_LE(0, feeder);
  ASSERT_EQ(4, ::write(feeder, "abc\n", 4));
  const std::string got = ReadWholeFile("t.fifo", 22, {"QLND"}, [&feeder] {
    if (feeder < 0) return;
    EXPECT_EQ(4, ::write(feeder, "def\n", 4));
    ::close(feeder);
    feeder = -1;
  });
  EXPECT_EQ("abc\ndef\n", got);
}

TEST_F(FileNamesTest, RequiredLineAtEndIsAFailureReport) {
  WriteFile("t.txt", "one\r\n");
  TextFile file("T.TXT", 24, {"QLND"});
  EXPECT_EQ("one", file.ReadRequiredLine());
  try {
    file.ReadRequiredLine();
    ADD_FAILURE() << "no failure report";
  } catch (const FailureReport& report) {
    EXPECT_EQ(24, report.number());
    EXPECT_EQ("Error (24): end of file during read, unit 24, file " +
                  (dir_ / "t.txt").string() + ", line 2\nQLND\n",
              report.Text());
  }
}

TEST_F(FileNamesTest, WritesLinesWithCrLf) {
  WriteFile("out.txt", "old content that is longer\r\n");
  WriteTextLines("out.txt", {"a ", "", "b"}, 24, {"QLND"});
  EXPECT_EQ("a \r\n\r\nb\r\n", ReadFile("out.txt"));
}

}  // namespace
}  // namespace helpbuild
