// Station names, file naming and the file conventions of a run.
#include "station_files.h"

#include <filesystem>
#include <fstream>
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
  {
    OutputFile kept = OutputFile::Open(kOutUnit, "KEPT.OUT");
    OutputFile gone = OutputFile::Open(kOutUnit, "gone.out");
    OutputFile fresh = OutputFile::Open(kDlyUnit, "NEW.DLY");
    EXPECT_EQ("", Read("NEW.DLY"));  // created at once
    gone.WriteRecord("first");
    gone.WriteRecord("");
    gone.WriteRecord("  third ");
    gone.Close();
  }
  EXPECT_EQ("old content\n", Read("KEPT.OUT"));
  EXPECT_EQ("first\r\n\r\n  third \r\n", Read("GONE.OUT"));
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

}  // namespace
}  // namespace weather
