// Cleaning one cell row.
#include "scrub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace tabletools {
namespace {

// A row of blanks with the given fields, each right-justified in its field.
CellRow RowWith(const std::map<int, std::string>& fields) {
  CellRow row;
  std::memset(row.text, ' ', kCellRowWidth);
  row.length = kCellRowWidth;
  for (const auto& [k, text] : fields) {
    std::memcpy(row.text + FieldOffset(k) + FieldWidth(k) - text.size(), text.data(), text.size());
  }
  return row;
}

std::string Text(const CellRow& row) { return std::string(row.text, kCellRowWidth); }

TEST(ScrubRowTest, ReplacesAndCounts) {
  struct Case {
    std::map<int, std::string> in;
    std::map<int, std::string> want;  // fields as written after cleaning
    int64_t text_cells;
    int64_t range_cells;
  };
  const std::string p10 = "      0.00";
  const Case kCases[] = {
      // Text test over all 62 fields; field 1 takes all 11 placeholder columns.
      {{{1, "ab*"}}, {{1, "      0.00 "}}, 1, 0},
      {{{1, "*"}, {2, "NaN"}, {5, "n/a"}, {62, "Inf"}}, {{1, "      0.00 "}, {2, p10}, {5, p10}, {62, p10}}, 4, 0},
      {{{7, "NA"}, {8, "***"}, {9, "nan"}}, {{7, p10}, {8, p10}, {9, p10}}, 3, 0},
      {{{4, "N*n"}}, {{4, p10}}, 1, 0},  // counted once
      // Fields 1 and 2 are never read as numbers.
      {{{1, "99999999"}, {2, "abc"}}, {{1, "99999999"}, {2, "abc"}}, 0, 0},
      {{{3, "99999999"}}, {{3, "99999999"}}, 0, 0},  // 999999.99
      // Range test over fields 3 to 62: the bound table.
      {{{3, "-100000.00"}}, {{3, "-100000.00"}}, 0, 0},
      {{{3, "-100000.01"}}, {{3, p10}}, 0, 1},
      {{{3, "1000000.00"}}, {{3, "1000000.00"}}, 0, 0},
      {{{3, "1000000.01"}}, {{3, "1000000.01"}}, 0, 0},
      {{{3, "1000000.10"}}, {{3, p10}}, 0, 1},
      {{{3, "50000000"}}, {{3, "50000000"}}, 0, 0},
      {{{3, "1.5E+07"}}, {{3, p10}}, 0, 1},
      {{{3, "15E6"}}, {{3, "15E6"}}, 0, 0},
      {{{62, "-1E8"}, {30, "1E9"}}, {{62, p10}, {30, p10}}, 0, 2},
      // Other letters are the range test's concern only.
      {{{3, "1.5e2"}}, {{3, "1.5e2"}}, 0, 0},
  };
  for (const Case& c : kCases) {
    CellRow row = RowWith(c.in);
    ScrubCounts counts;
    const FieldStop stop = ScrubRow(&row, &counts);
    const std::string label = c.in.begin()->second;
    EXPECT_EQ(0, stop.field) << label;
    EXPECT_EQ(Text(RowWith(c.want)), Text(row)) << label;
    EXPECT_EQ(c.text_cells, counts.text_cells) << label;
    EXPECT_EQ(c.range_cells, counts.range_cells) << label;
  }
}

TEST(ScrubRowTest, PlaceholderInFieldOneKeepsItsTrailingBlank) {
  CellRow row = RowWith({{1, "xxxxxxxxxx*"}, {2, "NNNNNNNNNN"}});
  ScrubCounts counts;
  ScrubRow(&row, &counts);
  EXPECT_EQ("      0.00       0.00", Text(row).substr(0, 21));
}

TEST(ScrubRowTest, StopsAtFieldThatIsNoNumber) {
  struct Case {
    int field;
    std::string text;
    NumberStatus status;
  };
  const Case kCases[] = {
      {3, "abc", NumberStatus::kInvalidCharacter},
      {3, "ERROR", NumberStatus::kInvalidCharacter},
      {40, "1.2.3", NumberStatus::kInvalidCharacter},
      {62, "1\t5", NumberStatus::kInvalidCharacter},
      {3, "1.0E+39", NumberStatus::kOutOfRange},
  };
  for (const Case& c : kCases) {
    CellRow row = RowWith({{c.field, c.text}, {2, "*"}});
    ScrubCounts counts;
    const FieldStop stop = ScrubRow(&row, &counts);
    EXPECT_EQ(c.field, stop.field) << c.text;
    EXPECT_EQ(c.status, stop.read.status) << c.text;
  }
}

// Random fields of digits, blanks, points and signs: each field is replaced
// exactly when the general reader puts it outside the bounds, so deciding
// most fields from their digits alone changes nothing.
TEST(ScrubRowTest, RangeTestAsGeneralReader) {
  std::mt19937 rng(3);
  int outside_fields = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    CellRow row;
    std::memset(row.text, ' ', kCellRowWidth);
    row.length = kCellRowWidth;
    for (int k = 3; k <= kCellFields; ++k) {
      // Blanks, then perhaps a sign, digits (a blank now and then among
      // them) and perhaps one point; now and then a stray sign or point.
      char* field = row.text + FieldOffset(k);
      int i = static_cast<int>(rng() % 4);
      if (rng() % 3 == 0) field[i++] = "-+"[rng() % 2];
      const int point_at = rng() % 2 == 0 ? i + static_cast<int>(rng() % 10) : -1;
      for (; i < kFieldWidth; ++i) {
        const unsigned roll = rng() % 40;
        field[i] = i == point_at ? '.'
                   : roll == 0   ? ' '
                   : roll == 1   ? '-'
                   : roll == 2   ? '.'
                                 : static_cast<char>('0' + rng() % 10);
      }
    }
    const CellRow before = row;
    ScrubCounts counts;
    const FieldStop stop = ScrubRow(&row, &counts);
    for (int k = 3; k <= kCellFields; ++k) {
      const NumberRead read = ReadCellNumber(Field(before, k));
      if (read.status != NumberStatus::kOk) {
        ASSERT_EQ(k, stop.field) << std::string(Field(before, k));
        break;
      }
      const bool outside = read.value < kLowerBound || read.value > kUpperBound;
      outside_fields += outside;
      ASSERT_EQ(outside, Field(row, k) != Field(before, k))
          << '"' << std::string(Field(before, k)) << '"';
    }
  }
  EXPECT_GT(outside_fields, 1000);  // both outcomes were met often
}

}  // namespace
}  // namespace tabletools
