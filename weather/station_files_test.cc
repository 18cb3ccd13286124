// Station names, file naming and the file conventions of a run.
#include "station_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "failure_report.h"

namespace weather {
namespace {

namespace fs = std::filesystem;

TEST(StationNameTest, FromRunControlLine) {
  struct Case { const char* bytes; const char* want; };
  const Case kCases[] = {
      {"Abc\r\n", "Abc     "},
      {"LONGNAME99\nOTHER\n", "LONGNAME"},
      {"\n", "        "},
      {"  a b\n", "  a b   "},
      {"NOEOL", "NOEOL   "},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, ReadStationName(c.bytes).value_or("<none>"))
        << '"' << c.bytes << '"';
  }
  EXPECT_FALSE(ReadStationName("").has_value());
  EXPECT_FALSE(ReadStationName("\x1A\nABC\n").has_value());
  EXPECT_TRUE(IsBlankName("        "));
  EXPECT_FALSE(IsBlankName("       X"));
}

TEST(StationNameTest, RightJustificationAndFileNames) {
  struct Case { const char* read; const char* justified; const char* pcp; };
  const Case kCases[] = {
      {"ABC     ", "     ABC", "ABC.PCP"},
      {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH.PCP"},
      {"  AB    ", "      AB", "AB.PCP"},   // leading blanks stay in front
      {"AB CD   ", "   AB CD", "AB CD.PCP"},
      {" AB CD E", " AB CD E", "AB CD E.PCP"},  // column 8 not blank
      {"abc     ", "     abc", "abc.PCP"},
  };
  for (const Case& c : kCases) {
    const std::string station = RightJustifyName(c.read);
    EXPECT_EQ(c.justified, station) << '"' << c.read << '"';
    EXPECT_EQ(c.pcp, StationFileName(station, ".PCP")) << '"' << c.read << '"';
  }
}

class FileConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("station_files_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_, old_dir_;
};

TEST_F(FileConventionsTest, ResolvesNames) {
  Write("lower.pcp", "");
  Write("Exact.DAT", "");
  Write("exact.dat", "");
  fs::create_directories("sub");
  Write("sub/inner.txt", "");
  struct Case { const char* name; const char* want; };
  const Case kCases[] = {
      {"LOWER.PCP", "lower.pcp"},   // differs only in case
      {"  LOWER.PCP  ", "lower.pcp"},  // trimmed
      {"Exact.DAT", "Exact.DAT"},   // an exact match wins
      {"EXACT.dat", "Exact.DAT"},   // first case-blind match (either serves)
      {"sub\\INNER.TXT", "sub/inner.txt"},
      {"NEW.OUT", "NEW.OUT"},       // a new file keeps the name as built
  };
  for (const Case& c : kCases) {
    const std::string got = ResolveFileName(c.name);
    if (std::string(c.name) == "EXACT.dat") {
      EXPECT_TRUE(got == "Exact.DAT" || got == "exact.dat") << got;
    } else {
      EXPECT_EQ(c.want, got) << '"' << c.name << '"';
    }
  }
  EXPECT_EQ((dir_ / "X.EXT").string(), AbsolutePath("X.EXT"));
}

TEST_F(FileConventionsTest, MissingInputIsCreatedEmpty) {
  InputFile file = InputFile::Open(kExtUnit, "ST.EXT");
  EXPECT_TRUE(fs::exists("ST.EXT"));
  std::array<float, 12> values{};
  try {
    file.ReadRequired(nullptr, values);
    FAIL() << "no end of file";
  } catch (const Failure& failure) {
    EXPECT_EQ("Error (24): end of file during read, unit 16, file " +
                  (dir_ / "ST.EXT").string(),
              failure.Line());
    EXPECT_EQ(24, failure.ExitStatus());
  }
}

TEST_F(FileConventionsTest, ConversionErrorNamesUnitAndFile) {
  Write("st.pcp", "1990 1 2 x\n");
  InputFile file = InputFile::Open(kPcpUnit, "ST.PCP");
  int32_t year = 0;
  std::array<float, 12> values{};
  try {
    file.ReadRecord(&year, values);
    FAIL() << "no conversion error";
  } catch (const Failure& failure) {
    EXPECT_EQ("Error (64): input conversion error, unit 12, file " +
                  (dir_ / "st.pcp").string(),
              failure.Line());
  }
}

TEST_F(FileConventionsTest, OutputReplacedFromItsFirstRecord) {
  Write("KEPT.OUT", "old content\n");
  Write("GONE.OUT", "old content\n");
  Write("BEGUN.WP1", "old content\n");
  {
    OutputFile kept = OutputFile::Open(kOutUnit, "KEPT.OUT");
    OutputFile gone = OutputFile::Open(kOutUnit, "gone.out");
    OutputFile fresh = OutputFile::Open(kDlyUnit, "NEW.DLY");
    OutputFile begun = OutputFile::Open(kWp1Unit, "BEGUN.WP1");
    EXPECT_EQ("", Read("NEW.DLY"));  // created at once
    gone.WriteRecord("first");
    gone.WriteRecord("");
    gone.WriteRecord("  third ");
    gone.Close();
    begun.Begin();  // emptied before any record
    EXPECT_EQ("", Read("BEGUN.WP1"));
    begun.WriteRecord("kept");
  }
  EXPECT_EQ("old content\n", Read("KEPT.OUT"));
  EXPECT_EQ("first\r\n\r\n  third \r\n", Read("GONE.OUT"));
  EXPECT_EQ("kept\r\n", Read("BEGUN.WP1"));
}

// An input is taken whole at its open. A regular file whose size,
// modification or change time moved meanwhile may have given part old and
// part new bytes: report 39. A pipe is read as it is fed and not checked.
TEST_F(FileConventionsTest, InputChangedWhileReadIsAReadFailure) {
  const std::string kBytes = "1999 1 2 3 4 5 6 7 8 9 10 11 12\n";
  const timespec kOld[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  const timespec kLater[2] = {{946684800, 1}, {946684800, 1}};
  struct Case {
    const char* name;
    // Changes the file through `fd`, open for writing, after the first block.
    std::function<void(int fd)> change;
  };
  const Case kCases[] = {
      {"unchanged", nullptr},
      {"appended to",
       [&](int fd) { ASSERT_EQ(2, ::pwrite(fd, "1\n", 2, kBytes.size())); }},
      {"cut", [](int fd) { ASSERT_EQ(0, ::ftruncate(fd, 10)); }},
      // The same length: the modification time shows the rewrite (one
      // nanosecond later).
      {"rewritten, its length kept",
       [&](int fd) {
         ASSERT_EQ(4, ::pwrite(fd, "2000", 4, 0));
         ASSERT_EQ(0, ::futimens(fd, kLater));
       }},
      // Its modification time set back as well: only the change time shows
      // it. The change time moves with the clock's tick, so the stamp is set
      // until it shows the tick passed.
      {"rewritten, its length and modification time kept",
       [&](int fd) {
         struct stat before;
         ASSERT_EQ(0, ::fstat(fd, &before));
         ASSERT_EQ(4, ::pwrite(fd, "2000", 4, 0));
         struct stat now = before;
         while (now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                now.st_ctim.tv_nsec == before.st_ctim.tv_nsec) {
           ASSERT_EQ(0, ::futimens(fd, kOld));
           ASSERT_EQ(0, ::fstat(fd, &now));
         }
       }},
  };
  for (const Case& c : kCases) {
    Write("ST.PCP", kBytes);
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, "ST.PCP", kOld, 0));
    const int writer = ::open("ST.PCP", O_WRONLY | O_CLOEXEC);
    const int fd = ::open("ST.PCP", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_GE(fd, 0);
    int blocks = 0;
    const auto after_block = [&] {
      if (c.change && ++blocks == 1) c.change(writer);
    };
    const std::string path = (dir_ / "ST.PCP").string();
    try {
      InputFile file = InputFile::Read(kPcpUnit, path, fd, after_block);
      EXPECT_EQ(nullptr, c.change) << c.name << ": read as a success";
      int32_t year = 0;
      std::array<float, 12> values{};
      EXPECT_TRUE(file.ReadRecord(&year, values));
      EXPECT_EQ(1999, year);
      EXPECT_FALSE(file.ReadRecord(&year, values));
    } catch (const Failure& failure) {
      EXPECT_NE(nullptr, c.change) << c.name;
      EXPECT_EQ("Error (39): error during read (file changed while it was "
                "read), unit 12, file " + path,
                failure.Line())
          << c.name;
      EXPECT_EQ(39, failure.ExitStatus());
    }
    ::close(writer);
  }

  int pipe_fds[2];
  ASSERT_EQ(0, ::pipe(pipe_fds));
  ASSERT_EQ(5, ::write(pipe_fds[1], "1999 ", 5));
  int blocks = 0;
  const auto feed = [&] {
    if (++blocks == 1) {
      const size_t rest = kBytes.size() - 5;
      ASSERT_EQ(static_cast<ssize_t>(rest),
                ::write(pipe_fds[1], kBytes.data() + 5, rest));
    } else if (blocks == 2) {
      ::close(pipe_fds[1]);
    }
  };
  InputFile piped = InputFile::Read(kPcpUnit, "/d/ST.PCP", pipe_fds[0], feed);
  EXPECT_EQ(2, blocks);
  int32_t year = 0;
  std::array<float, 12> values{};
  EXPECT_TRUE(piped.ReadRecord(&year, values));
  EXPECT_EQ(12.0f, values[11]);
}

TEST(FailureTest, ReportLinesAndTrace) {
  Failure failure = Failure::File(161, "array bounds exceeded", 12, "/d/A.PCP");
  failure.AddRoutine("BSIM");
  failure.AddRoutine("MIRVANOX");
  std::ostringstream err;
  failure.Print(err);
  EXPECT_EQ("Error (161): array bounds exceeded, unit 12, file /d/A.PCP\n"
            "BSIM\nMIRVANOX\n",
            err.str());
  EXPECT_EQ(161, failure.ExitStatus());
}

// What a report shows of text from files and file names: no byte that a
// terminal (UTF-8 or 8-bit) takes as a control, one "?" for each.
TEST(FailureTest, ReportShowsControlBytesAsQuestionMarks) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"/d/OAK MEAD.PCP", "/d/OAK MEAD.PCP"},
      // C0 controls, NUL and DEL, a line end in a name included.
      {"\x1b[?1049h", "?[?1049h"},
      {"\x1b]2;T\x07", "?]2;T?"},
      {std::string("A\0B", 3), "A?B"},
      {"\t\n\r\x1f\x7f~", "?????~"},
      // C1 controls in UTF-8: two bytes, one "?".
      {"\xc2\x80x\xc2\x9b" "2J\xc2\x9f", "?x?2J?"},
      // A byte 0x80-0x9F outside any well-formed character: stray, after a
      // cut sequence, in an overlong form, a surrogate or beyond U+10FFFF.
      {"A\x9b" "2J", "A?2J"},
      {"\x80\x9f\xa0", "??\xa0"},
      {"\xe2\x82.", "\xe2?."},
      {"\xc0\x80\xe0\x80\x80", "\xc0?\xe0??"},
      {"\xed\xa0\x80", "\xed\xa0?"},
      {"\xf4\x90\x80\x80", "\xf4???"},
      {"\xff\x9b", "\xff?"},
      // Well-formed UTF-8 stays, continuation bytes 0x80-0x9F included.
      {"\xc2\xa0\xc3\x9b\xc3\xbc", "\xc2\xa0\xc3\x9b\xc3\xbc"},
      {"\xe2\x82\xac \xe2\x80\x9c \xed\x9f\xbf",
       "\xe2\x82\xac \xe2\x80\x9c \xed\x9f\xbf"},
      {"\xf0\x9d\x84\x9e\xf4\x8f\xbf\xbf",
       "\xf0\x9d\x84\x9e\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.shown, VisibleText(c.text)) << testing::PrintToString(c.text);
    EXPECT_EQ("Error (24): end of file during read, unit 16, file " + c.shown,
              Failure::File(24, "end of file during read", 16, c.text).Line())
        << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace weather
