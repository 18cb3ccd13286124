// Command-line and console conventions of the table tools.
#include "tool_command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "failure_report.h"

namespace tabletools {
namespace {

// JoinArgs takes char**, so each case builds a mutable argv from the literals. The const_cast
// holds because JoinArgs only reads argv.
TEST(JoinArgsTest, JoinsEveryArgumentWithOneBlank) {
  struct Case {
    std::vector<const char*> args;
    const char* want;
  };
  const Case kCases[] = {
      {{"tool"}, ""},
      {{"tool", "a.dat"}, "a.dat"},
      {{"tool", "my", "table.dat"}, "my table.dat"},
      {{"tool", "", "x"}, " x"},
      {{"tool", "a  b", "c"}, "a  b c"},  // blanks inside one argument stay
  };
  for (const Case& c : kCases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(c.want, JoinArgs(static_cast<int>(argv.size()), argv.data()))
        << c.args.size() << " args";
  }
}

// The long name is 252 + 4 = 256 characters, one over the limit. The 255 x's followed by blanks
// pass because trailing blanks are not counted.
TEST(CommandTailTest, PadsTo255AndRefusesLongerNames) {
  EXPECT_EQ(std::string(255, ' '), CommandTail(""));
  EXPECT_EQ("a b.txt" + std::string(248, ' '), CommandTail("a b.txt"));
  EXPECT_EQ(std::string(255, 'x'), CommandTail(std::string(255, 'x')));
  EXPECT_EQ(std::string(255, 'x'), CommandTail(std::string(255, 'x') + "   "));  // blanks only
  const std::string long_name = std::string(252, 'x') + ".dat";
  try {
    CommandTail(long_name);
    FAIL() << "a name of 256 characters was taken";
  } catch (const FailureReport& r) {
    EXPECT_EQ(kLevelError, r.level);
    EXPECT_EQ("Malformed file name in INQUIRE, file " + long_name + ": longer than 255 characters",
              r.message);
  }
  // Padding is undone by NameLength and InputName: the original length comes back, and a leading
  // blank stays part of the name.
  EXPECT_EQ(0, NameLength(CommandTail("")));
  EXPECT_EQ(7, NameLength(CommandTail("a b.txt")));
  EXPECT_EQ(" x.dat", InputName(CommandTail(" x.dat")));
}

// The cases cover dots in directories under both separators, the first of several dots ("a.b.c"
// gives "amax.b.c"), and full tails that grow past 255: "a." plus 253 z's is 255 characters and
// becomes 258.
TEST(MarkedNameTest, InsertsMarkerBeforeFirstDotOfFileName) {
  struct Case {
    std::string name;
    const char* marker;
    std::string want;
  };
  const Case kCases[] = {
      {"data.txt", "r", "datar.txt"},
      {"..\\in\\data.txt", "r", "..\\in\\datar.txt"},
      {"run.2\\data.txt", "r", "run.2\\datar.txt"},
      {"./cells.dat", "r", "./cellsr.dat"},
      {"data.v2/cells.dat", "r", "data.v2/cellsr.dat"},
      {"a/b\\c.d.e", "max", "a/b\\cmax.d.e"},
      {"run.2\\data", "r", "run.2\\datar"},  // no dot in the file name
      {"data.txt", "max", "datamax.txt"},
      {"a b.txt", "r", "a br.txt"},
      {"data", "r", "datar"},
      {"a.b.c", "max", "amax.b.c"},
      // Nothing is cut from a full tail: a cut name would name another file.
      {"a." + std::string(253, 'z'), "max", "amax." + std::string(253, 'z')},
      {std::string(255, 'q'), "r", std::string(255, 'q') + "r"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, MarkedName(CommandTail(c.name), c.marker)) << c.name.substr(0, 20);
  }
}

// Most fields come from CommandTail and carry trailing blanks, so a separator ends the field only
// when the name fills all 255 columns. The "1\\" prefix moves the tail two columns right. "
// \\x.txt" then has its blank at index 2 and is malformed. "1\\" before an empty tail has a
// backslash followed by a blank and preceded by "1", so it is not malformed.
TEST(ExistenceTestTest, MalformedNames) {
  struct Case {
    std::string field;
    bool malformed;
  };
  const Case kCases[] = {
      {CommandTail("a\\b.txt"), false},
      {CommandTail("a\\\\b.txt"), false},  // "\" then "\" is allowed
      {CommandTail("a/b.txt"), false},
      {CommandTail("a \\b.txt"), true},  // directly after a blank
      {CommandTail("a /b.txt"), true},
      {CommandTail("\\b.txt"), false},   // first column
      {CommandTail(" \\b.txt"), false},  // the blank before it is in the first column
      {CommandTail(" /b.txt"), false},
      {CommandTail("  \\b.txt"), true},  // a blank in the second column
      {"1\\" + CommandTail(" \\x.txt"), true},  // the tail's first column is the field's third
      {CommandTail("a\\/b.txt"), true},  // directly before "/"
      {CommandTail("a//b.txt"), true},
      {CommandTail(std::string(254, 'a') + "\\"), true},  // last column
      {"1\\" + CommandTail("/x.txt"), true},
      {"1\\" + CommandTail(""), false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.malformed, IsMalformedName(c.field)) << c.field.substr(0, 20);
  }
  // The report is thrown before the file system is consulted, and its message quotes the name
  // without trailing blanks.
  try {
    ExistenceTest(CommandTail("a \\b.txt"));
    FAIL() << "no failure report";
  } catch (const FailureReport& r) {
    EXPECT_EQ(kLevelError, r.level);
    EXPECT_EQ("Malformed file name in INQUIRE, file a \\b.txt", r.message);
  }
  // An all-blank field returns false without any file-system lookup.
  EXPECT_FALSE(ExistenceTest(CommandTail("")));
}

// 9999 fills width 4 exactly, while 10000 needs five digits and turns into four asterisks. Console
// and usage lines start with one blank; count lines start with their padding instead.
TEST(ConsoleLinesTest, ExactText) {
  std::ostringstream out;
  WriteConsoleLine(out, "data.txt not exists");
  WriteCountLine(out, 3, 4, " cells");
  WriteCountLine(out, 9999, 4, " cells");
  WriteCountLine(out, 10000, 4, " cells");
  WriteCountLine(out, 12, 8, " records");
  WriteUsageLines(out, "scrub_cells");
  EXPECT_EQ(
      " data.txt not exists\n"
      "   3 cells\n"
      "9999 cells\n"
      "**** cells\n"
      "      12 records\n"
      " program starts with parameter!\n"
      " call: scrub_cells <FileNname>\n",
      out.str());
}

}  // namespace
}  // namespace tabletools
