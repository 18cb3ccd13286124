// pick_peak_rows run end to end through its executable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "test_tool_process.h"

namespace tabletools {
namespace {

const std::string kExe = PICK_PEAK_ROWS_EXE;
const std::string kUsage = " program starts with parameter!\n call: pick_peak_rows <FileNname>\n";

// Puts `name` with the given text into each of the directories 1 to 12;
// texts[k] replaces the default for directory k.
void WriteSources(const ScratchDir& dir, const std::string& name,
                  const std::map<int, std::string>& texts = {}) {
  for (int k = 1; k <= 12; ++k) {
    const auto it = texts.find(k);
    dir.Write(std::to_string(k) + "/" + name, it == texts.end() ? "" : it->second);
  }
}

// A maximum row: 62 fields of 12 columns, those not given "        0.00".
std::string MaxLine(const std::map<int, std::string>& fields) {
  std::string line;
  for (int m = 1; m <= 62; ++m) {
    const auto it = fields.find(m);
    line += it == fields.end() ? "        0.00" : it->second;
  }
  return line + "\r\n";
}

TEST(PickPeakRowsRunTest, SelectsPeaksAndWritesMaximumFile) {
  ScratchDir dir;
  // Expected rows worked out by hand from the tables below.
  const std::string base =
      CellLine({{1, "1.00"}, {2, "2.00"}, {3, "5"}}) + "\r\n" +      // peak 0.05 -> table 11
      CellLine({{1, "100"}, {2, "200"}, {3, "900"}}) + "\r\n" +      // same key, keeps 9.00
      CellLine({{1, "1"}, {2, "2.00"}, {3, "1.00"}}) + "\r\n" +      // key 0.01: its own
      "\r\n" +                                                       // 62 zeros -> table 5
      CellLine({{1, "1.001"}, {2, "2.00"}, {3, "3.00"}}) + "\r\n" +  // key 1.001 -> table 3
      CellLine({{1, "9"}, {2, "9"}, {3, "NaN"}}) + "\r\n" +          // NaN peak stays
      CellLine({{1, "8"}, {2, "8"}, {4, "1234567.89"}, {5, "123456789."}, {6, "999999999."},
                {7, "0.125"}, {8, "-inf"}, {9, "-0.001"}}) + "\r\n";
  WriteSources(dir, "peak.dat",
               {{12, base},
                {11, CellLine({{1, "1.00"}, {2, "2.00"}, {3, "7.00"}, {4, "11.00"}}) + "\n"},
                {5, CellLine({{3, "2.00"}, {4, "5.00"}}) + "\n" +
                        CellLine({{1, "9"}, {2, "9"}, {3, "99"}, {4, "5.00"}}) + "\n"},
                {3, CellLine({{1, "1.001"}, {2, "2.00"}, {3, "4.00"}, {4, "3.00"}}) + "\n" +
                        CellLine({{1, "1"}, {2, "2.00"}, {3, "-1.00"}, {4, "3.00"}}) + "\n" +
                        CellLine({{1, "7"}, {2, "7"}, {3, "100.00"}, {4, "3.00"}}) + "\n"}});

  const ToolResult r = RunTool(kExe, {"peak.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(" selection of maximum records done!\n       7 records written in peakmax.dat\n",
            r.out);
  EXPECT_EQ("", r.err);
  const std::string want =
      MaxLine({{1, "        1.00"}, {2, "        2.00"}, {3, "        7.00"}, {4, "       11.00"}}) +
      MaxLine({{1, "        1.00"}, {2, "        2.00"}, {3, "        9.00"}}) +
      MaxLine({{1, "        0.01"}, {2, "        2.00"}, {3, "        1.00"}}) +
      MaxLine({{3, "        2.00"}, {4, "        5.00"}}) +
      MaxLine({{1, "        1.00"}, {2, "        2.00"}, {3, "        4.00"}, {4, "        3.00"}}) +
      MaxLine({{1, "        0.09"}, {2, "        0.09"}, {3, "NaN         "}}) +
      MaxLine({{1, "        0.08"}, {2, "        0.08"}, {4, "  1234567.88"}, {5, "123456792.00"},
               {6, "************"}, {7, "        0.13"}, {8, "-Inf        "}});
  EXPECT_EQ(want, dir.Read("peakmax.dat"));
}

// A table that fails to read ends the run with the report of its first
// fault, in the order tables 1 to 12, each in file order; the maximum file
// is not touched.
TEST(PickPeakRowsRunTest, BadTableEndsInReportAndKeepsMaximumFile) {
  const std::string wins = CellLine({{1, "1"}, {3, "5.00"}, {40, "1.2.3"}});
  const std::string late = CellLine({{50, "x"}});
  const std::string early = CellLine({{4, "y"}});
  // The reports' record lines: "?" under the bad column.
  auto invalid = [](int unit, int table, int record, int column, const std::string& row) {
    return "Warning (4): Invalid character in a number in READ, unit " + std::to_string(unit) +
           ", file @/" + std::to_string(table) + "/p.dat\nRecord " + std::to_string(record) +
           ", column " + std::to_string(column) + ":\n" + row + "\n" +
           std::string(static_cast<size_t>(column - 1), ' ') + "?\nTrace:\n  ReadCellNumber\n  MAIN__\n";
  };
  struct Case {
    const char* label;
    std::map<int, std::string> texts;
    int status;
    std::string err;
  };
  const std::string base = "1\n2\n";
  const Case kCases[] = {
      {"xx in the third field of a line appended to table 5",
       {{5, "1\n" + CellLine({{3, "xx"}}).substr(0, 31) + "\n"}},
       4, invalid(25, 5, 2, 30, CellLine({{3, "xx"}}).substr(0, 31))},
      {"a row that would win, bad in field 40", {{6, wins + "\n"}}, 4,
       invalid(26, 6, 1, 400, wins)},
      {"comma in field 1 of table 1", {{1, "1,5\n"}}, 4, invalid(21, 1, 1, 2, "1,5")},
      {"out of range in the base table", {{12, base + CellLine({{3, "1.0E+39"}}) + "\n"}}, 8,
       "Error (8): Number out of range in READ, unit 32, file @/12/p.dat, record 3, field 3\n"
       "Trace:\n  ReadCellNumber\n  MAIN__\n"},
      {"tables 3, 9 and 12 bad: table 3 comes first",
       {{12, "x\n"}, {9, "x\n"}, {3, "1\n" + late + "\n" + early + "\n"}}, 4,
       invalid(23, 3, 2, 501, late)},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    std::map<int, std::string> texts = {{12, base}};
    for (const auto& [k, text] : c.texts) texts[k] = text;
    WriteSources(dir, "p.dat", texts);
    dir.Write("pmax.dat", "old");
    const ToolResult r = RunTool(kExe, {"p.dat"}, dir.path());
    std::string want = c.err;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, dir.path());
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ("", r.out) << c.label;
    EXPECT_EQ(want, r.err) << c.label;
    EXPECT_EQ("old", dir.Read("pmax.dat")) << c.label;
  }
}

TEST(PickPeakRowsRunTest, NamesWithDirectoryPart) {
  struct Case {
    const char* dir;   // the folder that holds 1/ to 12/
    const char* name;  // as typed
    const char* row;   // of table 12
    const char* out;
    const char* field;  // value 3 in the maximum file
  };
  const Case kCases[] = {
      {"sub", "sub\\p.dat", "1\n",
       " selection of maximum records done!\n       1 records written in sub\\pmax.dat\n",
       "        0.01"},
      // A dot in the directory part stays where it is.
      {"run.2", "run.2\\p.dat", "2\n",
       " selection of maximum records done!\n       1 records written in run.2\\pmax.dat\n",
       "        0.02"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    WriteSources(dir, std::string(c.dir) + "/p.dat", {{12, c.row}});
    dir.MakeDir(c.dir);
    const ToolResult r = RunTool(kExe, {c.name}, dir.path());
    EXPECT_EQ(0, r.status) << c.name;
    EXPECT_EQ(c.out, r.out) << c.name;
    EXPECT_EQ(MaxLine({{1, c.field}}), dir.Read(std::string(c.dir) + "/pmax.dat")) << c.name;
  }
}

TEST(PickPeakRowsRunTest, MisuseEndsWithLinesAndStatus255) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int missing_directory;  // 0: none missing
    const char* missing_file_in;  // directory without the file, or nullptr
    std::string out;
  };
  const Case kCases[] = {
      {"no argument, all directories", {}, 0, nullptr, kUsage},
      {"no argument, directory 7 missing", {}, 7, nullptr, "  not exists in all 12 directories\n"},
      {"file missing in directory 5", {"p.dat"}, 0, "5", " p.dat not exists in all 12 directories\n"},
      {"file missing everywhere", {"q.dat"}, 0, nullptr, " q.dat not exists in all 12 directories\n"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    for (int k = 1; k <= 12; ++k) {
      if (k == c.missing_directory) continue;
      dir.MakeDir(std::to_string(k));
      if (c.missing_file_in == nullptr || std::to_string(k) != c.missing_file_in) {
        dir.Write(std::to_string(k) + "/p.dat", "1\n");
      }
    }
    dir.Write("pmax.dat", "keep");
    const ToolResult r = RunTool(kExe, c.args, dir.path());
    EXPECT_EQ(255, r.status) << c.label;
    EXPECT_EQ(c.out, r.out) << c.label;
    EXPECT_EQ("", r.err) << c.label;
    EXPECT_EQ("keep", dir.Read("pmax.dat")) << c.label;
  }
}

TEST(PickPeakRowsRunTest, FailureReports) {
  struct Case {
    const char* label;
    const char* name;
    int status;
    std::string err;  // "@" stands for the scratch directory
  };
  const Case kCases[] = {
      // Made before the missing test: no source directory exists here.
      {"malformed name", "/p.dat", 8,
       "Error (8): Malformed file name in INQUIRE, file 1\\/p.dat\nTrace:\n  ExistenceTest\n  MAIN__\n"},
      {"directory as a source", "d.dat", 12,
       "Serious (12): Directory opened as a file in OPEN, unit 21, file @/1/d.dat\n"
       "Trace:\n  OpenInputFile\n  MAIN__\n"},
      {"maximum file cannot be created", "p.dat", 12,
       "Serious (12): File cannot be created in OPEN, unit 33, file @/pmax.dat: is a directory\n"
       "Trace:\n  CreateOutputFile\n  MAIN__\n"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    if (std::string(c.name) != "/p.dat") {
      WriteSources(dir, "p.dat");
      for (int k = 1; k <= 12; ++k) dir.MakeDir(std::to_string(k) + "/d.dat");
      dir.MakeDir("pmax.dat");
    }
    const ToolResult r = RunTool(kExe, {c.name}, dir.path());
    std::string want = c.err;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, dir.path());
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ("", r.out) << c.label;
    EXPECT_EQ(want, r.err) << c.label;
    EXPECT_FALSE(dir.Exists("dmax.dat")) << c.label;
  }
}

TEST(PickPeakRowsRunTest, UnreadableSourceIsSerious) {
  ScratchDir dir;
  WriteSources(dir, "p.dat");
  chmod((dir / "3/p.dat").c_str(), 0);
  const ToolResult r = RunTool(kExe, {"p.dat"}, dir.path(), {.as_unprivileged_user = true});
  EXPECT_EQ(12, r.status);
  EXPECT_EQ("Serious (12): File cannot be opened for reading in OPEN, unit 23, file " +
                dir.path() + "/3/p.dat: permission denied\nTrace:\n  OpenInputFile\n  MAIN__\n",
            r.err);
  EXPECT_FALSE(dir.Exists("pmax.dat"));
}

// A row read again at the end of the reading (the rows that win are read
// again for their values) that no longer holds what was read at first: the
// file was rewritten in place, same length, while the tool waited at that
// read. The run ends with a read error naming the table, and the maximum
// file is not touched.
TEST(PickPeakRowsRunTest, TableChangedDuringRunEndsInReport) {
  const std::string base = CellLine({{1, "1.00"}, {3, "1.00"}, {4, "2.00"}}) + "\n" +
                           CellLine({{1, "2.00"}, {3, "9.00"}}) + "\n";  // keeps its own
  const std::string winner = CellLine({{1, "1.00"}, {3, "5.00"}, {4, "6.00"}}) + "\n";
  auto changed = [](int unit, int table, int record) {
    return "Serious (12): Read error in READ, unit " + std::to_string(unit) + ", file @/" +
           std::to_string(table) + "/p.dat: record " + std::to_string(record) +
           " changed during the run\nTrace:\n  ReadCellRow\n  MAIN__\n";
  };
  struct Case {
    const char* label;
    int table;          // the table rewritten
    std::string bytes;  // written over its start
    std::string err;
  };
  const Case kCases[] = {
      {"winning row, peak now below the base row's", 11,
       CellLine({{1, "1.00"}, {3, "0.01"}, {4, "6.00"}}), changed(31, 11, 1)},
      {"winning row, key now another", 11, CellLine({{1, "3.00"}, {3, "5.00"}, {4, "6.00"}}),
       changed(31, 11, 1)},
      {"winning row, line gone (end of text)", 11, "\x1A", changed(31, 11, 1)},
      {"base row keeping its own values, peak changed", 12,
       base.substr(0, 623) + CellLine({{1, "2.00"}, {3, "8.00"}}), changed(32, 12, 2)},
      {"base row keeping its own values, key changed", 12,
       base.substr(0, 623) + CellLine({{1, "-2.00"}, {3, "9.00"}}), changed(32, 12, 2)},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    WriteSources(dir, "p.dat", {{12, base}, {11, winner}});
    dir.Write("pmax.dat", "old");
    bool staged = false;
    const ToolResult r = RunToolRewritingAtReadAgain(
        kExe, {"p.dat"}, dir.path(), std::to_string(c.table) + "/p.dat", c.bytes, &staged);
    if (!staged && r.status == -1) GTEST_SKIP() << "the tool cannot be traced here";
    ASSERT_TRUE(staged) << c.label;
    std::string want = c.err;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, dir.path());
    EXPECT_EQ(12, r.status) << c.label;
    EXPECT_EQ("", r.out) << c.label;
    EXPECT_EQ(want, r.err) << c.label;
    EXPECT_EQ("old", dir.Read("pmax.dat")) << c.label;
  }
}

// A base table larger than the memory the run may use ends in a failure
// report. Address-space limits do not combine with AddressSanitizer.
TEST(PickPeakRowsRunTest, TableLargerThanMemoryEndsInReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-space limit not usable under AddressSanitizer";
#endif
  ScratchDir dir;
  WriteSources(dir, "big.dat", {{12, std::string(1000000, '\n')}});  // 248 MB of rows
  const ToolResult r =
      RunTool(kExe, {"big.dat"}, dir.path(), {.address_space_bytes = 64L << 20});
  EXPECT_EQ(16, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("Fatal (16): Not enough memory to hold the tables\nTrace:\n  MAIN__\n", r.err);
}

}  // namespace
}  // namespace tabletools
