// Splitting table text into cell rows.
#include "cell_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletools {
namespace {

// Rows of a text, each without its padding blanks checked separately.
std::vector<std::string> Rows(const std::string& text) {
  CellRowSplitter splitter(text);
  std::vector<std::string> rows;
  CellRow row;
  while (splitter.Next(&row)) {
    const std::string full(row.text, kCellRowWidth);
    EXPECT_EQ(std::string(kCellRowWidth - row.length, ' '), full.substr(row.length))
        << "padding of row " << rows.size() + 1;
    rows.emplace_back(row.text, static_cast<size_t>(row.length));
  }
  return rows;
}

TEST(CellRowTest, FieldLayout) {
  EXPECT_EQ(0, FieldOffset(1));
  EXPECT_EQ(11, FieldOffset(2));
  EXPECT_EQ(21, FieldOffset(3));
  EXPECT_EQ(611, FieldOffset(62));
  CellRow row;
  for (int i = 0; i < kCellRowWidth; ++i) row.text[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ("abcdefghijk", Field(row, 1));
  EXPECT_EQ("lmnopqrstu", Field(row, 2));
}

TEST(CellRowTest, SplitsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const std::string long_line(700, 'x');
  const Case kCases[] = {
      {"", {}},
      {"a\r\nbc\n", {"a", "bc"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\r\nb\rc\n", {"a", "bc"}},  // every CR is dropped
      {"a\nb\x1A" "c\nd\n", {"a", "b"}},  // 0x1A ends the text
      {"\x1A" "a\n", {}},
      {"a\n\r", {"a"}},  // a last line of CRs alone is no row
      {long_line + "\nz", {std::string(621, 'x'), "z"}},
      {std::string(620, 'y') + "\r\r12\n", {std::string(620, 'y') + "1"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, Rows(c.text)) << '"' << c.text.substr(0, 40) << '"';
}

}  // namespace
}  // namespace tabletools
