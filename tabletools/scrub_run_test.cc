// scrub_cells run end to end through its executable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_tool_process.h"

namespace tabletools {
namespace {

const std::string kExe = SCRUB_CELLS_EXE;
const std::string kCountLines =
    "   0 cells contain characters replaced with 0.00\n"
    "   0 cell values < -100.000 and > 1.000.000 replaced with 0.00\n";

TEST(ScrubCellsRunTest, CleansTableAndCounts) {
  ScratchDir dir;
  // Three text cells and twelve range cells, counted by hand.
  std::string input;
  input += CellLine({{1, "ST001"}, {2, "20240101"}, {3, "12345"}, {4, "*"}, {5, "1.5E+07"},
                     {62, "-100000.01"}}) + "\r\n";
  input += "\n";  // an empty line: a row of blanks
  input += CellLine({{3, "NaN"}, {61, "-100000.00"}}) + std::string(79, 'x') + "\n";  // 700
  input += "       n/a" "\n";  // a short line, padded to 621
  std::map<int, std::string> wide;
  for (int k = 3; k <= 12; ++k) wide[k] = "2000000.00";
  input += CellLine(wide);  // the last line has no line end
  dir.Write("cells.dat", input);

  const std::string p = "      0.00";
  std::string want;
  want += CellLine({{1, "ST001"}, {2, "20240101"}, {3, "12345"}, {4, p}, {5, p}, {62, p}}) + "\r\n";
  want += std::string(621, ' ') + "\r\n";
  want += CellLine({{3, p}, {61, "-100000.00"}}) + "\r\n";
  want += "      0.00 " + std::string(610, ' ') + "\r\n";
  std::map<int, std::string> wide_clean;
  for (int k = 3; k <= 12; ++k) wide_clean[k] = p;
  want += CellLine(wide_clean) + "\r\n";

  const ToolResult r = RunTool(kExe, {"cells.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "   3 cells contain characters replaced with 0.00\n"
      "  12 cell values < -100.000 and > 1.000.000 replaced with 0.00\n",
      r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(want, dir.Read("cellsr.dat"));
}

TEST(ScrubCellsRunTest, EmptyInputEmptiesExistingCleanedFile) {
  ScratchDir dir;
  dir.Write("e.dat", "");
  dir.Write("er.dat", "old content\r\n");
  const ToolResult r = RunTool(kExe, {"e.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kCountLines, r.out);
  EXPECT_EQ("", dir.Read("er.dat"));
}

TEST(ScrubCellsRunTest, TenThousandReplacedCellsPrintAsterisks) {
  ScratchDir dir;
  const std::string row = CellLine([] {
    std::map<int, std::string> all;
    for (int k = 1; k <= 62; ++k) all[k] = "*";
    return all;
  }());
  std::string input;
  for (int i = 0; i < 162; ++i) input += row + "\n";  // 10044 cells
  dir.Write("s.dat", input);
  const ToolResult r = RunTool(kExe, {"s.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "**** cells contain characters replaced with 0.00\n"
      "   0 cell values < -100.000 and > 1.000.000 replaced with 0.00\n",
      r.out);
}

TEST(ScrubCellsRunTest, NamesFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string cleaned;
  };
  const Case kCases[] = {
      {{"a", "b.txt"}, "a b.txt", "a br.txt"},  // arguments joined by one blank
      {{"data"}, "data", "datar"},              // no dot: the marker goes at the end
      {{"sub\\t.dat"}, "sub/t.dat", "sub/tr.dat"},  // a backslash separates directories
      {{"CELLS.DAT"}, "cells.dat", "CELLSr.DAT"},   // letter case of an existing name
      // The marker goes into the file's name, not into a directory's.
      {{"./c.dat"}, "c.dat", "cr.dat"},
      {{"data.v2/c.dat"}, "data.v2/c.dat", "data.v2/cr.dat"},
      {{"run.2\\c.dat"}, "run.2/c.dat", "run.2/cr.dat"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    dir.Write(c.input, "1\n");
    dir.MakeDir("datar.v2");  // where a marker in the directory part would write
    const ToolResult r = RunTool(kExe, c.args, dir.path());
    EXPECT_EQ(0, r.status) << c.input;
    EXPECT_EQ(kCountLines, r.out) << c.input;
    EXPECT_EQ("1" + std::string(620, ' ') + "\r\n", dir.Read(c.cleaned)) << c.input;
  }
}

TEST(ScrubCellsRunTest, MisuseEndsWithLinesAndStatus255) {
  ScratchDir dir;
  dir.Write("datar.txt", "keep");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case kCases[] = {
      {{}, " program starts with parameter!\n call: scrub_cells <FileNname>\n"},
      {{""}, " program starts with parameter!\n call: scrub_cells <FileNname>\n"},
      {{"data.txt"}, " data.txt not exists\n"},
      {{" x.dat"}, "  x.dat not exists\n"},
      // A quoted leading blank before a backslash is no malformed name.
      {{" \\x.dat"}, "  \\x.dat not exists\n"},
  };
  for (const Case& c : kCases) {
    const ToolResult r = RunTool(kExe, c.args, dir.path());
    EXPECT_EQ(255, r.status) << c.out;
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err) << c.out;
  }
  EXPECT_EQ("keep", dir.Read("datar.txt"));
}

TEST(ScrubCellsRunTest, FailureReports) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string err;  // "@" stands for the scratch directory
    const char* untouched;  // an output that must not exist afterwards
  };
  const Case kCases[] = {
      {"malformed name", {"a", "\\b.txt"}, 8,
       "Error (8): Malformed file name in INQUIRE, file a \\b.txt\nTrace:\n  ExistenceTest\n  MAIN__\n",
       "a \\br.txt"},
      {"directory as the file", {"d.dat"}, 8,
       "Error (8): Directory opened as a file in OPEN, unit 21, file @/d.dat\n"
       "Trace:\n  OpenInputFile\n  MAIN__\n",
       "dr.dat"},
      {"output cannot be created", {"..\\in\\data.txt"}, 12,
       "Serious (12): File cannot be created in OPEN, unit 22, file @/work/../in/datar.txt: "
       "is a directory\nTrace:\n  CreateOutputFile\n  MAIN__\n",
       nullptr},
      // A longer name is refused rather than cut to another file's name.
      {"name of 256 characters", {"sub/" + std::string(248, 'x') + ".dat"}, 8,
       "Error (8): Malformed file name in INQUIRE, file sub/" + std::string(248, 'x') +
           ".dat: longer than 255 characters\nTrace:\n  CommandTail\n  MAIN__\n",
       nullptr},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    dir.MakeDir("d.dat");
    dir.MakeDir("work");
    dir.Write("in/data.txt", "1\n");
    dir.MakeDir("in/datar.txt");
    dir.Write("sub/" + std::string(248, 'x') + ".dat", "1\n");
    const std::string cwd = c.status == 12 ? dir / "work" : dir.path();
    const ToolResult r = RunTool(kExe, c.args, cwd);
    std::string want = c.err;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, dir.path());
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ("", r.out) << c.label;
    EXPECT_EQ(want, r.err) << c.label;
    if (c.untouched != nullptr) {
      EXPECT_FALSE(dir.Exists(c.untouched)) << c.label;
    }
  }
}

TEST(ScrubCellsRunTest, UnreadableFileIsSerious) {
  ScratchDir dir;
  dir.Write("u.dat", "1\n");
  chmod((dir / "u.dat").c_str(), 0);
  const ToolResult r = RunTool(kExe, {"u.dat"}, dir.path(), {.as_unprivileged_user = true});
  EXPECT_EQ(12, r.status);
  EXPECT_EQ("Serious (12): File cannot be opened for reading in OPEN, unit 21, file " +
                dir.path() + "/u.dat: permission denied\nTrace:\n  OpenInputFile\n  MAIN__\n",
            r.err);
  EXPECT_FALSE(dir.Exists("ur.dat"));
}

// A bad number ends the run at its row: the rows before it stay in the
// cleaned file, the row itself is not written, no count line is printed.
TEST(ScrubCellsRunTest, BadNumberEndsRunAtItsRow) {
  const std::string good = CellLine({{3, "1.00"}});
  // The "*" in field 2 is shown as read, not as the placeholder.
  const std::string bad_invalid = CellLine({{2, "*"}, {3, "abc"}}).substr(0, 31);
  const std::string bad_range = CellLine({{3, "1.0E+39"}});
  struct Case {
    std::string bad_row;
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {bad_invalid, 4,
       "Warning (4): Invalid character in a number in READ, unit 21, file @/bad.dat\n"
       "Record 2, column 29:\n" + bad_invalid + "\n" + std::string(28, ' ') + "?\n"
       "Trace:\n  ReadCellNumber\n  MAIN__\n"},
      {bad_range, 8,
       "Error (8): Number out of range in READ, unit 21, file @/bad.dat, record 2, field 3\n"
       "Trace:\n  ReadCellNumber\n  MAIN__\n"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    dir.Write("bad.dat", good + "\r\n" + c.bad_row + "\r\n" + good + "\r\n");
    const ToolResult r = RunTool(kExe, {"bad.dat"}, dir.path());
    std::string want = c.err;
    want.replace(want.find('@'), 1, dir.path());
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(want, r.err);
    EXPECT_EQ(good + "\r\n", dir.Read("badr.dat"));
  }
}

}  // namespace
}  // namespace tabletools
