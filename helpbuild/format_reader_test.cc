// The read loop over whole format texts: directives, repeat blocks,
// subscripts, help records of repeated entries, and the failures.
#include "format_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_report.h"
#include "reader_test_support.h"
#include "variable_entry.h"

namespace helpbuild {
namespace {

using Names = std::vector<std::string>;

// The numbers line most entries share; the tests that look at placement, labels or the variable
// limit pass their own.
const std::string kNums = Numbers(-1, 1, 8);

TEST(FormatFile, LinesPaddedCutAndEnded) {
  FormatFile file("short\r\n" + std::string(90, 'x') + "\nlast", "f");
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ("short" + std::string(75, ' '), line);
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(std::string(80, 'x'), line);
  // Tell before the read gives where the third line starts, so the Seek to it below reads that
  // same line again.
  const FormatFile::Position third = file.Tell();
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(3, file.line_number());
  EXPECT_EQ("last", line.substr(0, 4));
  // At the end the read fails and line_number gives 4, the number the missing line would have had.
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_EQ(4, file.line_number());
  file.Seek(third);
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ("last", line.substr(0, 4));
}

TEST(FormatFile, ControlZLineEndsTheFile) {
  // The CR before the LF is dropped, so the second line is exactly 0x1A and ends the file; b is
  // never read.
  FormatFile file("a\n\x1A\r\nb\n", "f");
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_FALSE(file.ReadLine(line));
  // A failed read leaves the position before the 0x1A line, so every further read fails as well.
  EXPECT_FALSE(file.ReadLine(line));
}

TEST(FormatFile, OnlyACrBeforeTheLfIsDropped) {
  struct Case {
    std::string contents;
    std::vector<std::string> want;  // the lines read, before padding
  };
  // "a\r\r\n" loses only the CR before the LF and keeps "a\r". "\x1A\r" has no LF, so it keeps its
  // CR, is not the end line and is read as a line.
  const Case kCases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      // A last line without LF keeps the CR it ends with.
      {"a\r\nb\r", {"a", "b\r"}},
      {"a\r\r\n", {"a\r"}},
      {"a\n\x1A\r", {"a", "\x1A\r"}},
  };
  for (const Case& c : kCases) {
    FormatFile file(c.contents, "f");
    std::vector<std::string> got;
    std::string line;
    while (file.ReadLine(line)) got.push_back(line);
    std::vector<std::string> want;
    for (const std::string& w : c.want) want.push_back(Line80(w));
    EXPECT_EQ(want, got) << testing::PrintToString(c.contents);
  }
}

TEST(ReadLoop, OneEntryThenNormalEnd) {
  LoopRun run;
  EXPECT_NO_THROW(run.Read(Entry("V1 -First", {"help"}, kNums)));
  // The expected text shows the dash rule at work: the name is in small letters and the dash
  // stands in column 16.
  EXPECT_EQ(Names({"v1             -First"}), run.Names());
  EXPECT_EQ(1, run.index[0].pointer);
}

TEST(ReadLoop, SkippedLinesAndVariableLinesByRead) {
  struct Case {
    const char* what;
    std::string format;
    Names want;
  };
  // The cases follow Skips and Recognised. After "#REPEAT 2" the first "#LOOP" is a directive: it
  // starts pass 2, which is allowed without an entry on pass 1. Reading from the body again, the
  // kAfterBlockRepeat read takes the same "#LOOP" as a variable line with subscript 2.
  const Case kCases[] = {
      {"blank and ! lines skipped at the entry read, ; starts an entry",
       "\n! note\n" + Entry(";SEMI", {}, kNums), {";SEMI"}},
      {"a blank line right after a repeat line is a variable line",
       "#REPEAT 1\n" + Entry("", {}, kNums) + "#LOOP\n", {"(1)"}},
      {"! and ; and blank lines skipped after a block end",
       "#REPEAT 1\n" + Entry("A", {}, kNums) + "#LOOP\n\n!x\n;y\n" +
           Entry("B", {}, kNums),
       {"A(1)", "B"}},
      {"after #TIMEDATE: ; skipped, a second #TIMEDATE is a variable line",
       "#TIMEDATE1200 930\n;c\n" + Entry("#TIMEDATE0001", {}, kNums),
       {"#TIMEDATE0001"}},
      {"#repeat in small letters is a variable line",
       Entry("#repeat 3", {}, kNums), {"#repeat 3"}},
      {"#LOOP met by the read after a block repeat is a variable line",
       "#REPEAT 2\n#LOOP\n" + Entry("", {}, kNums), {"#LOOP(2)"}},
  };
  for (const Case& c : kCases) {
    LoopRun run;
    EXPECT_NO_THROW(run.Read(c.format)) << c.what;
    EXPECT_EQ(c.want, run.Names()) << c.what;
  }
}

TEST(ReadLoop, TimeDateValues) {
  LoopRun run;
  // The second "#TIMEDATE", met at an entry read, is a directive again and overwrites the first
  // one's values. The expected 120 and 0 are what it leaves.
  run.Read("#TIMEDATE1200 930\n" + Entry("A", {}, kNums) +
           "#TIMEDATE 1200\n");
  EXPECT_EQ(120, run.counts.time_date_1);
  EXPECT_EQ(0, run.counts.time_date_2);
}

TEST(ReadLoop, BlockOfThreePasses) {
  // Each "#LOOP" before the last pass seeks back to the saved body position, so A and B are read
  // three times.
  LoopRun run;
  run.Read("#REPEAT 3\n" + Entry("A", {"a"}, kNums) + Entry("B", {"b"}, kNums) +
           "#LOOP\n");
  EXPECT_EQ(Names({"A(1)", "B(1)", "A(2)", "B(2)", "A(3)", "B(3)"}),
            run.Names());
}

TEST(ReadLoop, NestedBlockOrder) {
  LoopRun run;
  // X gets the outer pass and its own pass. After the inner block closes, the outer "#LOOP"
  // restarts at A. Z, read at level 1 where the count is -1, gets no subscript.
  run.Read("#REPEAT 3\n" + Entry("A", {}, kNums) + "#REPEAT 2\n" +
           Entry("X", {}, kNums) + "#LOOP\n#LOOP\n" + Entry("Z", {}, kNums));
  EXPECT_EQ(Names({"A(1)", "X(1,1)", "X(1,2)", "A(2)", "X(2,1)", "X(2,2)",
                   "A(3)", "X(3,1)", "X(3,2)", "Z"}),
            run.Names());
}

TEST(ReadLoop, DashRuleAndSubscript) {
  LoopRun run;
  run.Read("#REPEAT 2\n" + Entry("TMAX -Max Temp", {}, kNums) + "#LOOP\n" +
           Entry("NODASH Here", {}, kNums));
  EXPECT_EQ(Names({"tmax(1)        -Max Temp", "tmax(2)        -Max Temp",
                   "NODASH Here"}),
            run.Names());
}

TEST(ReadLoop, CountIsTruncatedAndBlockOfOneGetsSubscript) {
  LoopRun run;
  // 2.9 truncates to 2 passes. The block of one still subscripts B, because its count stays 1
  // until its "#LOOP" closes it.
  run.Read("#REPEAT 2.9 ACROSS\n" + Entry("A", {}, kNums) + "#LOOP\n" +
           "#REPEAT 1\n" + Entry("B", {}, kNums) + "#LOOP\n");
  EXPECT_EQ(Names({"A(1)", "A(2)", "B(1)"}), run.Names());
}

// Comment and "#TIMEDATE" lines inside a body, and a nested block of count 1:
// every pass starts again at the body's first line.
TEST(ReadLoop, PassesRestartAtTheBodysFirstLine) {
  LoopRun run;
  // "! note" is skipped and "#TIMEDATE0001" is taken as a directive at the entry read after A.
  // "#REPEAT 1" then opens the nested block at the kAfterTimeDate read.
  run.Read("#REPEAT 2\n" + Entry("A", {}, kNums) + "! note\n#TIMEDATE0001\n" +
           "#REPEAT 1\n" + Entry("X", {}, kNums) + "#LOOP\n" +
           Entry("B", {}, kNums) + "#LOOP\n" + Entry("Z", {}, kNums));
  EXPECT_EQ(Names({"A(1)", "X(1,1)", "B(1)", "A(2)", "X(2,1)", "B(2)", "Z"}),
            run.Names());
}

TEST(ReadLoop, PassTenThousandHasNoSubscript) {
  LoopRun run;
  run.Read("#REPEAT 10001\n" + Entry("P", {}, Numbers(1, 1, 8)) + "#LOOP\n");
  // Each of the 10001 passes reads P once, so there is one index entry per pass.
  ASSERT_EQ(10001u, run.index.size());
  EXPECT_EQ("P(9999)", run.PromptText(9999));
  EXPECT_EQ("P", run.PromptText(10000));
  EXPECT_EQ("P", run.PromptText(10001));
}

TEST(ReadLoop, HelpTextOf500LinesWithoutEod) {
  LoopRun run;
  std::string format = "LONG\n";
  for (int i = 1; i <= 500; ++i) format += "line " + std::to_string(i) + "\n";
  format += kNums + "\n" + Entry("NEXT", {"n"}, kNums);
  run.Read(format);
  ASSERT_EQ(Names({"LONG", "NEXT"}), run.Names());
  EXPECT_EQ(1, run.first_help(1));
  EXPECT_EQ(501, run.end_help(1));
  EXPECT_EQ("line 500", run.HelpRecord(500).substr(0, 8));
  EXPECT_EQ(502, run.first_help(2));
  EXPECT_EQ(std::vector<std::string>(
                {" A VARIABLE'S HELP FILE DOES NOT HAVE AN \"EOD\""}),
            run.console.lines());
}

TEST(ReadLoop, EodOnlyInExactForm) {
  LoopRun run;
  // Only the padded "EOD" line ends the help. " EOD" and "eod", which differ in case or column,
  // become help records 1 and 2.
  run.Read("V\n EOD\neod\nEOD   \n" + kNums + "\n");
  EXPECT_EQ(1, run.first_help(1));
  EXPECT_EQ(3, run.end_help(1));
  EXPECT_EQ(" EOD", run.HelpRecord(1).substr(0, 4));
  EXPECT_EQ("eod ", run.HelpRecord(2).substr(0, 4));
}

// V with 3 help lines, then a block of three passes over A (2) and B (1).
TEST(ReadLoop, HelpRecordsOfAnUnnestedBlock) {
  LoopRun run;
  run.Read(Entry("V", {"v1", "v2", "v3"}, kNums) + "#REPEAT 3\n" +
           Entry("A", {"a1", "a2"}, kNums) + Entry("B", {"b1"}, kNums) +
           "#LOOP\n" + Entry("W", {"w1"}, kNums));
  struct Want {
    int first, end;
  };
  // The eight variables are V, then A and B of passes 1 to 3, then W. Passes 2 and 3 repeat the
  // records of pass 1, and W starts at the next free record, 10.
  const Want kWant[] = {{1, 4}, {5, 7}, {8, 9}, {5, 7}, {8, 9},
                        {5, 7}, {8, 9}, {10, 11}};
  ASSERT_EQ(8u, run.index.size());
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(kWant[k - 1].first, run.first_help(k)) << "variable " << k;
    EXPECT_EQ(kWant[k - 1].end, run.end_help(k)) << "variable " << k;
  }
  EXPECT_EQ("a1", run.HelpRecord(5).substr(0, 2));
  EXPECT_EQ("b1", run.HelpRecord(8).substr(0, 2));
  EXPECT_EQ("w1", run.HelpRecord(10).substr(0, 2));
  // Past its first 80 columns the help record holds 240 zero bytes.
  EXPECT_EQ(std::string(240, '\0'), run.HelpRecord(10).substr(80));
}

// Every reading of an entry, in any pass of any block, carries the help of
// its first reading; new help starts at the next free record.
TEST(ReadLoop, HelpRecordsOfNestedBlocks) {
  LoopRun run;
  run.Read("#REPEAT 2\n" + Entry("A", {"a"}, kNums) + "#REPEAT 2\n" +
           Entry("X", {"x1", "x2"}, kNums) + "#LOOP\n" +
           Entry("B", {"b"}, kNums) + "#LOOP\n" + Entry("Z", {"z"}, kNums));
  ASSERT_EQ(Names({"A(1)", "X(1,1)", "X(1,2)", "B(1)", "A(2)", "X(2,1)",
                   "X(2,2)", "B(2)", "Z"}),
            run.Names());
  // X in every pass keeps records 3 to 5 from its first reading, and B keeps record 6. Z takes
  // record 8, the first one free after them.
  const int kFirst[] = {1, 3, 3, 6, 1, 3, 3, 6, 8};
  const int kEnd[] = {2, 5, 5, 7, 2, 5, 5, 7, 9};
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(kFirst[k - 1], run.first_help(k)) << run.PromptText(k);
    EXPECT_EQ(kEnd[k - 1], run.end_help(k)) << run.PromptText(k);
  }
  EXPECT_EQ("x2", run.HelpRecord(4).substr(0, 2));
  EXPECT_EQ("z", run.HelpRecord(8).substr(0, 1));
}

TEST(ReadLoop, AcrossAndDownPlacementThroughPasses) {
  LoopRun run;
  run.Read("#REPEAT 4 ACROSS\n" + Entry("A", {}, Numbers(5, 10, 8)) +
           "#LOOP\n#REPEAT 3 DOWN\n" + Entry("D", {}, Numbers(-1, 3, 4)) +
           "#LOOP\n");
  const int kLine[] = {5, 5, 5, 5, 6, 7, 8};
  const int kColumn[] = {10, 18, 26, 34, 3, 3, 3};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(kLine[k - 1], run.screen_line(k)) << "variable " << k;
    EXPECT_EQ(kColumn[k - 1], run.screen_column(k)) << "variable " << k;
  }
  EXPECT_EQ(8, run.counts.largest_line);
}

TEST(ReadLoop, AcrossBlockWrapsAtTheMaximumColumn) {
  LoopRun run;
  // Field length 80: passes at 1, 81, ..., 401; the 7th (481 + 79 > 512)
  // goes to column 1 of the next line, the 8th follows at 81.
  run.Read("#REPEAT 8 ACROSS\n" + Entry("A", {}, Numbers(2, 1, 80)) +
           "#LOOP\n");
  const int kLine[] = {2, 2, 2, 2, 2, 2, 3, 3};
  const int kColumn[] = {1, 81, 161, 241, 321, 401, 1, 81};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(kLine[k - 1], run.screen_line(k)) << "variable " << k;
    EXPECT_EQ(kColumn[k - 1], run.screen_column(k)) << "variable " << k;
  }
}

TEST(ReadLoop, LabelKeepsTheRawLine) {
  LoopRun run;
  run.counts.first_non_label = 1;
  // The label entries keep their raw line, with no dash rule and no subscript. first_non_label
  // moves from 1 to 3, past both labels, to V.
  run.Read("#REPEAT 2\n" + Entry("LABEL -Text", {}, Numbers(1, 1, 8, 18)) +
           "#LOOP\n" + Entry("V -x", {}, kNums));
  EXPECT_EQ(Names({"LABEL -Text", "LABEL -Text", "v              -x"}),
            run.Names());
  EXPECT_EQ(1, run.counts.label_flag);
  EXPECT_EQ(3, run.counts.first_non_label);
}

TEST(ReadLoop, VariableLimitEndsWithoutFurtherRead) {
  LoopRun run;
  // The line after the limit would fail as an entry without numbers line.
  EXPECT_NO_THROW(run.Read("#REPEAT 100001\n" + Entry("V", {}, Numbers(1, 1, 8)) +
                           "#LOOP\nBROKEN\n"));
  EXPECT_EQ(100000u, run.index.size());
}

struct FailureCase {
  const char* what;
  std::string format;
  int number;
  int64_t line;
  const char* text;
};

// Format texts the read loop fails on, with the report it gives.
const FailureCase kFailureCases[] = {
    {"end of file among the help lines", Entry("A", {}, kNums) + "B\nhelp\n",
     24, 6, "end of file during read"},
    {"end of file at the numbers line", Entry("A", {}, kNums) + "B\nEOD\n",
     24, 6, "end of file during read"},
    {"a numbers-line field that is no number",
     Entry("A", {}, kNums) + Entry("B", {}, "     1.x"), 64, 6,
     "input conversion error"},
    {"a time-date field that is no number", "#TIMEDATE12:0\n", 64, 1,
     "input conversion error"},
    {"a repeat count below 1", "#REPEAT 0\n" + Entry("A", {}, kNums), 161, 1,
     "repeat count below 1"},
    {"a repeat line without count", "\n#REPEAT\n", 161, 2,
     "repeat count below 1"},
    {"a loop line with no open block",
     Entry("A", {}, kNums) + "#LOOP\n", 161, 4,
     "loop line with no open repeat block"},
    {"a repeated block without any entry",
     "#REPEAT 2000000000\n#REPEAT 1\n#LOOP\n#LOOP\n", 161, 4,
     "repeat block without a variable entry"},
    {"a tenth nested block",
     "#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n"
     "#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n#REPEAT 1\n",
     161, 10,
     "repeat level beyond 10 (more than nine blocks nested in one another)"},
};

// The report of `c` on the format file at `path`.
std::string WantedReport(const FailureCase& c, const std::filesystem::path& path) {
  // The wanted report reads number, text, unit 22, file, line, and then the trace "QLND" on its
  // own line.
  return "Error (" + std::to_string(c.number) + "): " + c.text + ", unit 22, file " +
         path.string() + ", line " + std::to_string(c.line) + "\nQLND\n";
}

TEST(ReadLoop, FailuresNameTheFormatFileLine) {
  for (const FailureCase& c : kFailureCases) {
    LoopRun run;
    try {
      run.Read(c.format);
      ADD_FAILURE() << c.what << ": no failure report";
    } catch (const FailureReport& report) {
      EXPECT_EQ(c.number, report.number()) << c.what;
      EXPECT_EQ(WantedReport(c, run.dir / "test.fmt"), report.Text()) << c.what;
    }
  }
}

// The checking pass fails where the read loop fails, with the same report,
// and passes what the loop reads to its normal end: per-variable errors (no
// key awaited: it has no console) and a broken line after the 100,000th
// variable, which is never read.
TEST(CheckFormatFile, FailsWhereTheReadLoopFails) {
  for (const FailureCase& c : kFailureCases) {
    FormatFile format(c.format, "/x/test.fmt");
    try {
      // CheckFormatFile reads with scratch fields and counts and writes nothing, yet its reports
      // must match the building pass text for text.
      CheckFormatFile(format);
      ADD_FAILURE() << c.what << ": no failure report";
    } catch (const FailureReport& report) {
      EXPECT_EQ(WantedReport(c, "/x/test.fmt"), report.Text()) << c.what;
    }
  }
  const std::string kPassing[] = {
      Entry("MINMAX", {}, Numbers(1, 600, 90, 30, "   50000   10000")),
      "#REPEAT 100001\n" + Entry("V", {}, Numbers(1, 1, 8)) + "#LOOP\nBROKEN\n",
  };
  for (const std::string& text : kPassing) {
    FormatFile format(text, "test.fmt");
    EXPECT_NO_THROW(CheckFormatFile(format)) << text.substr(0, 20);
    // The building pass then reads the file from its start.
    std::string line;
    ASSERT_TRUE(format.ReadLine(line));
    EXPECT_EQ(1, format.line_number());
  }
}

TEST(ReadLoop, RecordsBeforeAFailureStayWritten) {
  LoopRun run;
  // B's help is read but fails at end of file before its numbers line, after A was fully written.
  EXPECT_THROW(run.Read(Entry("A", {"a"}, kNums) + "B\nb\n"), FailureReport);
  ASSERT_EQ(1u, run.index.size());
  EXPECT_EQ("A", run.PromptText(1));
  EXPECT_EQ("a", run.HelpRecord(1).substr(0, 1));
  // The record after A's help stays empty, because nothing of B is written.
  EXPECT_EQ("", run.HelpRecord(3));  // B's help never written
}

TEST(ReadLoop, NineNestedBlocksStayWithinTheTable) {
  LoopRun run;
  std::string format;
  // Nine repeat lines bring the level to 10, which equals kMaxRepeatLevel. This is allowed, since
  // OpenBlock checks the level before raising it.
  for (int i = 0; i < 9; ++i) format += "#REPEAT 1\n";
  format += Entry("DEEP", {}, kNums);
  for (int i = 0; i < 9; ++i) format += "#LOOP\n";
  EXPECT_NO_THROW(run.Read(format));
  // The subscript holds only the enclosing pass and the current pass, so the nine nested blocks
  // give DEEP just two numbers.
  EXPECT_EQ(Names({"DEEP(1,1)"}), run.Names());
}

}  // namespace
}  // namespace helpbuild
