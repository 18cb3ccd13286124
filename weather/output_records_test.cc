// Layouts of the records of the station output files.
#include "output_records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace weather {
namespace {

// Text of columns first..last (1-based) of a record.
std::string Columns(const std::string& record, size_t first, size_t last) {
  // Converts 1-based inclusive columns to an offset and a length: columns 11-13 become substr(10,
  // 3).
  return record.substr(first - 1, last - first + 1);
}

// Keeps every record in memory so that a test can check both count and order.
class RecordList : public RecordWriter {
 public:
  void WriteRecord(std::string_view record) override {
    records.emplace_back(record);
  }
  std::vector<std::string> records;
};

TEST(OutputRecordsTest, MonthHeader) {
  const auto header = MonthHeader();
  EXPECT_EQ("", header[0]);
  // 10 blanks + 12 names of 3 + 11 gaps of 5 = 101.
  ASSERT_EQ(101u, header[1].size());
  EXPECT_EQ(std::string(10, ' ') + "JAN     FEB", header[1].substr(0, 21));
  const char* kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (size_t m = 1; m <= 12; ++m) {
    // Month m starts at column 8m + 3: m = 1 gives 11-13, and m = 12 gives 99-101, the last
    // column.
    EXPECT_EQ(kNames[m - 1], Columns(header[1], 8 * m + 3, 8 * m + 5)) << m;
  }
}

TEST(OutputRecordsTest, ReportRow) {
  MonthTable values{};
  values[0] = 8.5f;
  values[11] = -45.678f;
  const std::string row = ReportRow(" TMX", values);
  ASSERT_EQ(101u, row.size());
  // The label " TMX" follows the leading blank, giving two blanks before TMX. A month never set
  // prints 0.00.
  EXPECT_EQ("  TMX    8.50    0.00", row.substr(0, 21));
  // -45.678 rounds to -45.68 in the last 8-column field, columns 94-101.
  EXPECT_EQ("  -45.68", Columns(row, 94, 101));
  // A label already 4 characters long gets no padding.
  EXPECT_EQ(" WTDA", ReportRow("WTDA", values).substr(0, 5));
}

TEST(OutputRecordsTest, ComparisonHeaderAndLine) {
  const auto header = ComparisonHeader();
  EXPECT_EQ("", header[0]);
  EXPECT_EQ("", header[1]);
  ASSERT_EQ(66u, header[2].size());
  EXPECT_EQ("YR", Columns(header[2], 4, 5));
  EXPECT_EQ("MO", Columns(header[2], 8, 9));
  const char* kTitles[] = {"PCPI", "PCPS", "TMXI", "TMXS", "TMNI", "TMNS"};
  for (size_t i = 0; i < 6; ++i) {
    // Each title ends three columns before the end of its field.
    EXPECT_EQ(kTitles[i], Columns(header[2], 13 + 10 * i, 16 + 10 * i));
  }
  const std::string line =
      ComparisonLine(1990, 2, {0.01f, 0.0f, 999.0f, 12.3456f, -1.5f, -0.0f});
  EXPECT_EQ(
      " 1990   2     0.010     0.000   999.000    12.346    -1.500     0.000",
      line);
  EXPECT_EQ(69u, line.size());
}

TEST(OutputRecordsTest, AnnualLineAndDayRecord) {
  EXPECT_EQ(" 1990     812.2", AnnualLine(1990, 812.25f));
  // A year of 5 digits fills its field with asterisks.
  EXPECT_EQ(" ****  123456.8", AnnualLine(10000, 123456.8f));
  // Columns 3-6 of the day record are the 4-column year field.
  EXPECT_EQ("****", DayRecord(10000, 1, 1, 0, 0, 0, kBlankFlag).substr(2, 4));
  const std::string day =
      DayRecord(1990, 12, 31, -45.678f, -100.0f, 10000.0f, kMinAboveMaxFlag);
  // -100.00 and 10000.0 each need 7 columns in a 6-column field. Both fields turn to asterisks,
  // and with the 5-asterisk flag that makes 17 in a row.
  EXPECT_EQ("  1990  12  31      -45.68*****************", day);
  EXPECT_EQ(43u, day.size());
  const std::string dry = DayRecord(2000, 2, 29, 5.0f, 5.0f, 0.0f, kBlankFlag);
  // The blank flag keeps the record at its full 43 columns, ending in 5 blanks.
  EXPECT_EQ("  2000   2  29        5.00  5.00   0.0     ", dry);
}

TEST(OutputRecordsTest, FinalTables) {
  // Tables left unfilled are expected to print as zeros below, e.g. SDPC 0.00 and PW|W 0.000.
  FinalStats stats;
  stats.mean_max.fill(20.0f);
  stats.mean_min.fill(-5.25f);
  stats.skrf.fill(1.458f);
  stats.pw_d.fill(0.1f);
  stats.dayp.fill(8.0f);
  stats.prcp.fill(123.45f);
  RecordList out, wp1;
  WriteFinalTables(stats, kLabels, out, wp1);
  // Expected .OUT order: the empty record, the month names, then WTDA ahead of PCP as
  // WriteFinalTables orders them.
  const std::vector<std::string> kOutStarts = {
      "", std::string(10, ' ') + "JAN", " WTDA    8.00", "  PCP  123.45",
      " SDPC    0.00", "  TMX   20.00", " SDTX    0.00", "  TMN   -5.25",
      " SDTN    0.00"};
  ASSERT_EQ(kOutStarts.size(), out.records.size());
  for (size_t i = 0; i < kOutStarts.size(); ++i) {
    EXPECT_EQ(kOutStarts[i], out.records[i].substr(0, kOutStarts[i].size()))
        << "record " << i + 1;
  }
  const char* kWp1Ends[] = {" TMX", " TMN", "SDMX", "SDMN", "PRCP",
                            "SDRF", "SKRF", "PW|D", "PW|W", "DAYP"};
  ASSERT_EQ(15u, wp1.records.size());
  for (size_t i = 0; i < 10; ++i) {
    ASSERT_EQ(77u, wp1.records[i].size()) << kWp1Ends[i];
    EXPECT_EQ(kWp1Ends[i], Columns(wp1.records[i], 74, 77));
    // Index 72 is column 73, the single blank between the values and the label.
    EXPECT_EQ(' ', wp1.records[i][72]);
  }
  EXPECT_EQ(" 20.00 20.00", wp1.records[0].substr(0, 12));
  EXPECT_EQ(" -5.25", wp1.records[1].substr(0, 6));
  EXPECT_EQ("123.45", wp1.records[4].substr(0, 6));
  // SKRF uses 3 decimals, so 1.458 keeps every digit in its 6-column field.
  EXPECT_EQ(" 1.458", wp1.records[6].substr(0, 6));  // 3 decimals
  EXPECT_EQ(" 0.100", wp1.records[7].substr(0, 6));
  EXPECT_EQ(" 0.000", wp1.records[8].substr(0, 6));
  EXPECT_EQ("  8.00", wp1.records[9].substr(0, 6));
  // The five closing records are 8 blanks each, not the 77 columns of a parameter row.
  for (size_t i = 10; i < 15; ++i) EXPECT_EQ("        ", wp1.records[i]);
}

}  // namespace
}  // namespace weather
