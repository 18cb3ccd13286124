// Faults of the file system met by both table tools, through their
// executables: a full disk, inputs that cannot be read or vanish, directories
// in place of files, terminal controls and binary bytes in a bad row, and a
// base table far beyond the old row limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "test_tool_process.h"

namespace tabletools {
namespace {

const std::string kScrub = SCRUB_CELLS_EXE;
const std::string kPeak = PICK_PEAK_ROWS_EXE;
const std::string kScrubDone =
    "   0 cells contain characters replaced with 0.00\n"
    "   0 cell values < -100.000 and > 1.000.000 replaced with 0.00\n";

// "@" in a want text stands for the scratch directory.
std::string At(std::string text, const ScratchDir& dir) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path());
  return text;
}

// A scratch directory with s.dat for scrub_cells and p.dat in the source
// directories 1 to 12 for pick_peak_rows, each of one row.
void WriteInputs(const ScratchDir& dir) {
  dir.Write("s.dat", "1\n");
  for (int k = 1; k <= 12; ++k) dir.Write(std::to_string(k) + "/p.dat", "1\n");
}

void Symlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str())) << link;
}

struct FaultCase {
  const char* label;
  const std::string* exe;
  const char* arg;
  const char* link;         // made a symlink to link_target, or a directory when target is ""
  const char* link_target;
  int status;
  std::string out;
  std::string err;
  const char* output;       // the output file afterwards: empty, or nullptr for "not created"
};

TEST(ToolFaultTest, FilesThatFailEndInReports) {
  const FaultCase kCases[] = {
      // A full disk: the output is created, its first write fails.
      {"scrub_cells, cleaned file on a full disk", &kScrub, "s.dat", "sr.dat", "/dev/full", 12, "",
       "Serious (12): Write error in WRITE, unit 22, file @/sr.dat: no space left on device\n"
       "Trace:\n  WriteOutputFile\n  MAIN__\n",
       nullptr},
      {"pick_peak_rows, maximum file on a full disk", &kPeak, "p.dat", "pmax.dat", "/dev/full", 12,
       "",
       "Serious (12): Write error in WRITE, unit 33, file @/pmax.dat: no space left on device\n"
       "Trace:\n  WriteOutputFile\n  MAIN__\n",
       nullptr},
      // An input that opens but whose first read fails (offset 0 of a
      // process's memory is unmapped).
      {"scrub_cells, input read fails", &kScrub, "s.dat", "s.dat", "/proc/self/mem", 12, "",
       "Serious (12): Read error in READ, unit 21, file @/s.dat: input/output error\n"
       "Trace:\n  ReadCellRow\n  MAIN__\n",
       ""},
      {"pick_peak_rows, source read fails", &kPeak, "p.dat", "4/p.dat", "/proc/self/mem", 12, "",
       "Serious (12): Read error in READ, unit 24, file @/4/p.dat: input/output error\n"
       "Trace:\n  ReadCellRow\n  MAIN__\n",
       nullptr},
      // Directories in place of files.
      {"scrub_cells, cleaned file is a directory", &kScrub, "s.dat", "sr.dat", "", 12, "",
       "Serious (12): File cannot be created in OPEN, unit 22, file @/sr.dat: is a directory\n"
       "Trace:\n  CreateOutputFile\n  MAIN__\n",
       nullptr},
      {"pick_peak_rows, one source is a directory", &kPeak, "p.dat", "7/p.dat", "", 12, "",
       "Serious (12): Directory opened as a file in OPEN, unit 27, file @/7/p.dat\n"
       "Trace:\n  OpenInputFile\n  MAIN__\n",
       nullptr},
  };
  for (const FaultCase& c : kCases) {
    ScratchDir dir;
    WriteInputs(dir);
    std::filesystem::remove(dir / c.link);
    if (*c.link_target == '\0') {
      dir.MakeDir(c.link);
    } else {
      Symlink(c.link_target, dir / c.link);
    }
    const ToolResult r = RunTool(*c.exe, {c.arg}, dir.path());
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ(c.out, r.out) << c.label;
    EXPECT_EQ(At(c.err, dir), r.err) << c.label;
    const std::string output = *c.exe == kScrub ? "sr.dat" : "pmax.dat";
    if (c.output != nullptr) {
      EXPECT_EQ(c.output, dir.Read(output)) << c.label;
    } else if (output != c.link) {
      EXPECT_FALSE(dir.Exists(output)) << c.label;
    }
  }
}

// Console lines that standard output cannot take, on a full disk or in a
// pipe whose reader has gone: the closing lines end the run with a report,
// after the output file was written whole; the usage and missing-file lines
// still end with status 255 alone (the status already tells of the misuse).
TEST(ToolFaultTest, ConsoleLinesThatCannotBeWritten) {
  const ToolLimits kFull = {.stdout_file = "/dev/full"};
  const ToolLimits kBrokenPipe = {.stdout_broken_pipe = true};
  auto report = [](const char* reason) {
    return std::string("Serious (12): Write error in WRITE, standard output: ") + reason +
           "\nTrace:\n  WriteConsoleLine\n  MAIN__\n";
  };
  struct Case {
    const char* label;
    const std::string* exe;
    const char* arg;  // nullptr: no argument
    const ToolLimits* limits;
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {"closing lines, full", &kScrub, "s.dat", &kFull, 12, report("no space left on device")},
      {"closing lines, full", &kPeak, "p.dat", &kFull, 12, report("no space left on device")},
      {"closing lines, pipe", &kScrub, "s.dat", &kBrokenPipe, 12, report("broken pipe")},
      {"closing lines, pipe", &kPeak, "p.dat", &kBrokenPipe, 12, report("broken pipe")},
      {"usage lines, pipe", &kScrub, nullptr, &kBrokenPipe, 255, ""},
      {"usage lines, pipe", &kPeak, nullptr, &kBrokenPipe, 255, ""},
      {"missing-file line, pipe", &kScrub, "none.dat", &kBrokenPipe, 255, ""},
      {"missing-file line, pipe", &kPeak, "none.dat", &kBrokenPipe, 255, ""},
  };
  for (const Case& c : kCases) {
    const std::string label = std::filesystem::path(*c.exe).filename().string() + ", " + c.label;
    ScratchDir dir;
    WriteInputs(dir);
    std::vector<std::string> args;
    if (c.arg != nullptr) args.push_back(c.arg);
    const ToolResult r = RunTool(*c.exe, args, dir.path(), *c.limits);
    EXPECT_EQ(c.status, r.status) << label;
    EXPECT_EQ(c.err, r.err) << label;
    if (c.status != 12) continue;
    if (*c.exe == kScrub) {
      EXPECT_EQ("1" + std::string(620, ' ') + "\r\n", dir.Read("sr.dat")) << label;
    } else {
      EXPECT_EQ(746u, dir.Read("pmax.dat").size()) << label;
    }
  }
}

// Started without standard input and output, as a job may be: the cleaned
// file is exactly the one an ordinary run writes, and the run ends as one.
TEST(ToolFaultTest, ClosedStandardStreams) {
  ScratchDir ordinary, closed;
  const std::string table = CellLine({{1, "abc"}, {3, "1.5E+07"}, {5, "nan"}}) + "\n7\n";
  ordinary.Write("s.dat", table);
  closed.Write("s.dat", table);
  const ToolResult want = RunTool(kScrub, {"s.dat"}, ordinary.path());
  ASSERT_EQ(0, want.status);
  const ToolResult r =
      RunTool(kScrub, {"s.dat"}, closed.path(), {.closed_streams = {0, 1}});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(ordinary.Read("sr.dat"), closed.Read("sr.dat"));
}

// A disk that fills up after the first megabyte of the cleaned file: the
// bytes written before stay, and the run ends with the report.
TEST(ToolFaultTest, DiskFillingUpDuringRunKeepsWhatWasWritten) {
  ScratchDir dir;
  const int rows = 3000;  // 1.87 MB of cleaned rows, more than one write
  std::string input;
  for (int i = 0; i < rows; ++i) input += std::to_string(i) + "\n";
  dir.Write("big.dat", input);
  const long limit = 1500000;
  const ToolResult r = RunTool(kScrub, {"big.dat"}, dir.path(), {.file_size_bytes = limit});
  EXPECT_EQ(12, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(At("Serious (12): Write error in WRITE, unit 22, file @/bigr.dat: file too large\n"
               "Trace:\n  WriteOutputFile\n  MAIN__\n",
               dir),
            r.err);
  std::string want;
  for (int i = 0; i < rows; ++i) {
    const std::string line = std::to_string(i);
    want += line + std::string(621 - line.size(), ' ') + "\r\n";
  }
  EXPECT_EQ(want.substr(0, static_cast<size_t>(limit)), dir.Read("bigr.dat"));
}

// An input that passed the existence test and is gone when it is opened:
// the file is removed while the tool is stopped at the entry of its open.
TEST(ToolFaultTest, InputVanishingBeforeItsOpen) {
  struct Case {
    const std::string* exe;
    const char* open_path;
    std::string err;
    const char* output;
  };
  const Case kCases[] = {
      {&kScrub, "s.dat",
       "Error (8): File does not exist in OPEN, unit 21, file @/s.dat\n"
       "Trace:\n  OpenInputFile\n  MAIN__\n",
       "sr.dat"},
      {&kPeak, "5/p.dat",
       "Error (8): File does not exist in OPEN, unit 25, file @/5/p.dat\n"
       "Trace:\n  OpenInputFile\n  MAIN__\n",
       "pmax.dat"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    WriteInputs(dir);
    dir.Write(c.output, "keep");
    bool staged = false;
    const char* arg = *c.exe == kScrub ? "s.dat" : "p.dat";
    const ToolResult r =
        RunToolRemovingAtOpen(*c.exe, {arg}, dir.path(), c.open_path, c.open_path, &staged);
    if (!staged) GTEST_SKIP() << "the tool cannot be traced here";
    EXPECT_EQ(8, r.status) << c.open_path;
    EXPECT_EQ("", r.out) << c.open_path;
    EXPECT_EQ(At(c.err, dir), r.err) << c.open_path;
    EXPECT_EQ("keep", dir.Read(c.output)) << c.open_path;
  }
}

// Whether the report text holds a byte that could drive a terminal: a
// control other than the line ends, DEL, a C1 control in UTF-8 or a byte
// 0x80-0x9F alone.
bool HoldsControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && (text[i + 1] & 0xE0) == 0x80) return true;
    if (c >= 0x80 && c <= 0x9F && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0xC2))
      return true;
  }
  return false;
}

// A bad number in a row holding terminal controls, and in a binary file
// given by mistake: the report shows every control as "?" and its marker
// stays under the bad character as shown.
TEST(ToolFaultTest, ReportsShowNoControlBytes) {
  // Sets the window title, switches to the alternate screen, then a C1
  // control sequence introducer (two bytes shown as one "?").
  const std::string controls = "\x1b]2;T\x07\x1b[?1049h\xc2\x9b";
  const std::string shown = "?]2;T??[?1049h?";
  const std::string row = controls + "     " + "     12x34";  // "x": byte column 29
  std::string binary = std::string(3000, '\0');
  {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    self.read(binary.data(), static_cast<std::streamsize>(binary.size()));
  }
  ASSERT_EQ("\x7f" "ELF", binary.substr(0, 4)) << "this test reads an ELF executable";
  auto invalid = [](const char* file, int unit, int column, const std::string& record,
                    int marker) {
    return "Warning (4): Invalid character in a number in READ, unit " + std::to_string(unit) +
           ", file @/" + file + "\nRecord 1, column " + std::to_string(column) + ":\n" + record +
           "\n" + std::string(static_cast<size_t>(marker), ' ') + "?\nTrace:\n  ReadCellNumber\n"
           "  MAIN__\n";
  };
  struct Case {
    const char* label;
    const std::string* exe;
    const char* file;  // written with `bytes`
    std::string bytes;
    std::string err;  // empty: only checked for controls and the marker's column
    int marker;       // column of the "?" under the record, 0-based
  };
  const Case kCases[] = {
      // Fields 1 and 2 are no numbers for scrub_cells: the "x" is the bad byte.
      {"scrub_cells, controls in fields 1 and 2", &kScrub, "s.dat", row + "\n",
       invalid("s.dat", 21, 29, shown + "          12x34", 27), 27},
      // For pick_peak_rows the ESC in field 1 is the bad byte.
      {"pick_peak_rows, controls in a row of table 3", &kPeak, "3/p.dat", row + "\n",
       invalid("3/p.dat", 23, 1, shown + "          12x34", 0), 0},
      // The ELF header's first 21 bytes are single bytes: for scrub_cells
      // its byte 22 (a NUL of the version field) is the bad one.
      {"scrub_cells, a binary file", &kScrub, "s.dat", binary, "", 21},
      {"pick_peak_rows, a binary file as table 12", &kPeak, "12/p.dat", binary, "", 0},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    WriteInputs(dir);
    dir.Write(c.file, c.bytes);
    const ToolResult r = RunTool(*c.exe, {*c.exe == kScrub ? "s.dat" : "p.dat"}, dir.path());
    EXPECT_EQ(4, r.status) << c.label;
    EXPECT_FALSE(HoldsControl(r.err)) << c.label;
    if (!c.err.empty()) {
      EXPECT_EQ(At(c.err, dir), r.err) << c.label;
    }
    // The fourth line is the marker: blanks and "?".
    std::istringstream lines(r.err);
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(lines, line);
    EXPECT_EQ(std::string(static_cast<size_t>(c.marker), ' ') + "?", line) << c.label;
  }
}

// Memory running out anywhere, from the runtime's start-up (where the C++
// runtime may find no room to set aside for its exceptions) to the writing of
// the output, ends in the tool's out-of-memory report, never in an abort:
// each tool is run under address-space limits from the lowest at which it
// starts (below it the exec or the loader fails: killed, or status 127), up
// in steps of 4 KB for 256 KB and then of 64 KB, until a run succeeds.
TEST(ToolFaultTest, OutOfMemoryAnywhereEndsInReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address-space limit under ASan";
#endif
  struct Case {
    const std::string* exe;
    const char* arg;
    std::string report;
  };
  const Case kCases[] = {
      {&kScrub, "s.dat", "Fatal (16): Not enough memory\nTrace:\n  MAIN__\n"},
      {&kPeak, "p.dat", "Fatal (16): Not enough memory to hold the tables\nTrace:\n  MAIN__\n"},
  };
  constexpr long kKB = 1024;
  for (const Case& c : kCases) {
    const std::string label = std::filesystem::path(*c.exe).filename().string();
    ScratchDir dir;
    WriteInputs(dir);
    const auto run = [&](long limit) {
      return RunTool(*c.exe, {c.arg}, dir.path(), {.address_space_bytes = limit});
    };
    const auto not_started = [](const ToolResult& r) {
      return r.status == 127 || r.signal == SIGSEGV || r.signal == SIGKILL;
    };
    // The lowest limit at which the tool starts, to 4 KB.
    long low = 256 * kKB, high = 64 * 1024 * kKB;
    ASSERT_TRUE(not_started(run(low))) << label;
    ASSERT_FALSE(not_started(run(high))) << label;
    while (high - low > 4 * kKB) {
      const long mid = (low + high) / 2 / (4 * kKB) * (4 * kKB);
      (not_started(run(mid)) ? low : high) = mid;
    }
    int reports = 0;
    bool done = false;
    for (long limit = high; !done && limit <= 64 * 1024 * kKB;
         limit += limit < high + 256 * kKB ? 4 * kKB : 64 * kKB) {
      const ToolResult r = run(limit);
      const std::string at = label + " under " + std::to_string(limit / kKB) + " KB";
      if (not_started(r)) continue;  // the limit's edge moves a little from run to run
      EXPECT_EQ(0, r.signal) << at << ": " << r.err;
      if (r.status == 16) {
        EXPECT_EQ(c.report, r.err) << at;
        ++reports;
      } else {
        EXPECT_EQ(0, r.status) << at << ": " << r.err;
        done = true;
      }
      if (HasFailure()) break;
    }
    EXPECT_TRUE(done) << label;
    EXPECT_LT(0, reports) << label;
  }
}

// Names typed on the command line with terminal controls, echoed in the
// console lines on standard output (the missing-file line, the closing line
// that names the maximum file): every control shows as "?", as in a report;
// other names, well-formed UTF-8 included, stay byte for byte. The files
// themselves keep the names as typed.
TEST(ToolFaultTest, ConsoleLinesShowNoControlBytes) {
  const std::string kPeakDone = " selection of maximum records done!\n       1 records written in ";
  struct Case {
    const char* label;
    const std::string* exe;
    std::string name;
    bool present;  // the input written under that name (for pick_peak_rows in 1/ to 12/)
    int status;
    std::string out;
    std::string output;  // the output file's name, when one is written
  };
  const Case kCases[] = {
      // Retitles the terminal and rings its bell.
      {"scrub_cells, ESC and BEL", &kScrub, "x\x1b]0;OWNED\x07.dat", false, 255,
       " x?]0;OWNED?.dat not exists\n", ""},
      // A C1 control sequence introducer in UTF-8, and one alone.
      {"scrub_cells, C1 controls", &kScrub, "a\xc2\x9b" "2J\x9b.dat", false, 255,
       " a?2J?.dat not exists\n", ""},
      {"scrub_cells, UTF-8 name", &kScrub, "caf\xc3\xa9 \xe2\x82\xac.dat", false, 255,
       " caf\xc3\xa9 \xe2\x82\xac.dat not exists\n", ""},
      {"pick_peak_rows, ESC and BEL", &kPeak, "x\x1b]0;OWNED\x07.dat", false, 255,
       " x?]0;OWNED?.dat not exists in all 12 directories\n", ""},
      // Makes the rest of the line blink.
      {"pick_peak_rows, ESC in the maximum file's name", &kPeak, "p\x1b[5m.dat", true, 0,
       kPeakDone + "p?[5mmax.dat\n", "p\x1b[5mmax.dat"},
      {"pick_peak_rows, C1 control in the maximum file's name", &kPeak, "p\xc2\x9b.dat", true, 0,
       kPeakDone + "p?max.dat\n", "p\xc2\x9bmax.dat"},
      {"pick_peak_rows, UTF-8 name", &kPeak, "caf\xc3\xa9.dat", true, 0,
       kPeakDone + "caf\xc3\xa9max.dat\n", "caf\xc3\xa9max.dat"},
  };
  for (const Case& c : kCases) {
    ScratchDir dir;
    WriteInputs(dir);
    if (c.present) {
      for (int k = 1; k <= 12; ++k) dir.Write(std::to_string(k) + "/" + c.name, "1\n");
    }
    const ToolResult r = RunTool(*c.exe, {c.name}, dir.path());
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ(c.out, r.out) << c.label;
    EXPECT_EQ("", r.err) << c.label;
    if (!c.output.empty()) {
      EXPECT_EQ(746u, dir.Read(c.output).size()) << c.label;
    }
  }
}

// No row limit: a base table of 100001 rows is selected and written whole,
// the row past the old limit included.
TEST(ToolFaultTest, BaseTableBeyondOldRowLimit) {
  ScratchDir dir;
  const int rows = 100001;
  std::string base;
  for (int i = 0; i < rows; ++i) base += std::to_string(i) + "\n";  // key (i / 100, 0)
  dir.Write("12/p.dat", base);
  // Rows of tables 11 and 1 that win over base rows 100001 and 100000.
  dir.Write("11/p.dat", CellLine({{1, "100000"}, {3, "5.00"}, {4, "6.00"}}) + "\n");
  dir.Write("1/p.dat", CellLine({{1, "99999"}, {3, "7.00"}, {62, "-8.00"}}) + "\n");
  for (int k = 2; k <= 10; ++k) dir.Write(std::to_string(k) + "/p.dat", "");
  const ToolResult r = RunTool(kPeak, {"p.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(" selection of maximum records done!\n  100001 records written in pmax.dat\n", r.out);
  const std::string max = dir.Read("pmax.dat");
  const size_t row_bytes = 62 * 12 + 2;
  ASSERT_EQ(rows * row_bytes, max.size());
  auto row = [&](int i) { return max.substr(static_cast<size_t>(i - 1) * row_bytes, row_bytes); };
  auto fields = [](std::map<int, std::string> f) {
    std::string line;
    for (int m = 1; m <= 62; ++m) line += f.count(m) ? f[m] : "        0.00";
    return line + "\r\n";
  };
  EXPECT_EQ(fields({}), row(1));
  EXPECT_EQ(fields({{1, "      999.99"}, {3, "        7.00"}, {62, "       -8.00"}}), row(100000));
  EXPECT_EQ(fields({{1, "     1000.00"}, {3, "        5.00"}, {4, "        6.00"}}), row(rows));
}

}  // namespace
}  // namespace tabletools
