// Command-line conventions of the table tools.
#include "tool_command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabletools {
namespace {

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
  };
  for (const Case& c : kCases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(c.want, JoinArgs(static_cast<int>(argv.size()), argv.data()))
        << c.args.size() << " args";
  }
}

}  // namespace
}  // namespace tabletools
