// Reading cell rows from a table file.
#include "cell_row.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

// A row read again takes no more of its line than the row needs. The file
// is this process's memory (/proc/self/mem, read at an address), where a
// line runs on into a page that cannot be read: a row that is full before
// that page reads, one that is not fails at the page.
TEST(ReadRowAtTest, TakesNoMoreOfALongLineThanTheRow) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, mapped);
  char* area = static_cast<char*>(mapped);
  InputFile memory("/proc/self/mem", 21, kLevelError);
  ASSERT_TRUE(memory.seekable());
  ASSERT_EQ(0, munmap(area + page, page));
  struct Case {
    const char* label;
    std::string line;  // ends where the unreadable page begins
    bool reads;        // false: the read fails at the page
  };
  const std::string digits(700, '7');
  std::string with_crs;  // 700 characters among 100 CRs
  for (int i = 0; i < 100; ++i) with_crs += "\r123456";
  with_crs += std::string(100, '8');
  const Case kCases[] = {
      {"700 characters", digits, true},
      {"621 characters", digits.substr(0, 621), true},
      {"700 characters among 100 CRs", with_crs, true},
      {"620 characters", digits.substr(0, 620), false},
  };
  for (const Case& c : kCases) {
    char* start = area + page - c.line.size();
    std::memcpy(start, c.line.data(), c.line.size());
    CellRow row;
    errno = 0;
    const bool read = ReadRowAt(memory, reinterpret_cast<intptr_t>(start), &row);
    if (!c.reads) {
      EXPECT_FALSE(read) << c.label;
      EXPECT_NE(0, errno) << c.label;
      continue;
    }
    EXPECT_TRUE(read) << c.label;
    if (!read) continue;
    std::string want = c.line;
    want.erase(std::remove(want.begin(), want.end(), '\r'), want.end());
    EXPECT_EQ(want.substr(0, kCellRowWidth), std::string(row.text, kCellRowWidth)) << c.label;
  }
  munmap(area, page);
}

}  // namespace
}  // namespace tabletools
