// Reading cell rows from a table file.
#include "cell_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system.h"
#include "test_tool_process.h"

namespace tabletools {
namespace {

// Rows of a text read from a file, each without its padding blanks (checked
// separately). Each row must also read the same again at its offset, and the
// record numbers must count the rows.
std::vector<std::string> Rows(const std::string& text) {
  ScratchDir dir;
  dir.Write("t.dat", text);
  InputFile file(dir / "t.dat", 21, kLevelError);
  CellRowFile reader(&file);
  std::vector<std::string> rows;
  CellRow row;
  RowStatus status;
  while ((status = reader.Next(&row)) == RowStatus::kRow) {
    const std::string full(row.text, kCellRowWidth);
    EXPECT_EQ(std::string(kCellRowWidth - row.length, ' '), full.substr(row.length))
        << "padding of row " << rows.size() + 1;
    EXPECT_EQ(static_cast<int64_t>(rows.size() + 1), reader.record());
    CellRow again;
    EXPECT_TRUE(ReadRowAt(file, reader.row_offset(), &again)) << "row " << rows.size() + 1;
    EXPECT_EQ(full, std::string(again.text, kCellRowWidth)) << "row " << rows.size() + 1;
    rows.emplace_back(row.text, static_cast<size_t>(row.length));
  }
  EXPECT_EQ(RowStatus::kEnd, status);
  EXPECT_EQ(RowStatus::kEnd, reader.Next(&row)) << "a second read at the end";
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

TEST(CellRowFileTest, SplitsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const std::string long_line(700, 'x');
  // A line that ends past the reader's buffer, and a CR LF split by it.
  const std::string filler(kRowReadBufferBytes - 5, 'f');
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
      {filler + "\nabcdefgh\nz", {filler.substr(0, 621), "abcdefgh", "z"}},
      {filler + "abc\r\nd\n", {filler.substr(0, 621), "d"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, Rows(c.text)) << '"' << c.text.substr(0, 40) << '"';
  }
}

TEST(CellRowFileTest, NoRowAtTheEndOfTheFile) {
  ScratchDir dir;
  dir.Write("t.dat", "a\n");
  InputFile file(dir / "t.dat", 21, kLevelError);
  CellRow row;
  EXPECT_FALSE(ReadRowAt(file, 2, &row));
}

}  // namespace
}  // namespace tabletools
