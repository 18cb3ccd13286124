// Layouts of the records of the station output files .DLY, .OUT and .WP1.
// Each function returns one record without its line end.
#ifndef WEATHER_OUTPUT_RECORDS_H_
#define WEATHER_OUTPUT_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "daily_generator.h"
#include "generated_stats.h"
#include "station_files.h"

namespace weather {

// Report row labels, in the order of the label table.
using LabelTable = std::array<std::string_view, 7>;
constexpr LabelTable kLabels = {" PCP", "SDPC", "WTDA", " TMX",
                                " TMN", "SDTX", "SDTN"};

constexpr int kMonthHeaderWidth = 10 + 12 * 8 - 5;   // 101
constexpr int kReportRowWidth = 1 + 4 + 12 * 8;       // 101
constexpr int kComparisonHeaderWidth = 66;
constexpr int kComparisonLineWidth = 1 + 4 + 4 + 6 * 10;  // 69
constexpr int kAnnualLineWidth = 1 + 4 + 10;              // 15
constexpr int kDayRecordWidth = 2 + 3 * 4 + 6 + 3 * 6 + 5;  // 43
constexpr int kParameterRowWidth = 12 * 6 + 1 + 4;          // 77
static_assert(kMonthHeaderWidth == 101 && kReportRowWidth == 101);
static_assert(kComparisonLineWidth == 69 && kDayRecordWidth == 43);

constexpr std::string_view kMinAboveMaxFlag = "*****";
constexpr std::string_view kBlankFlag = "     ";

// Month header: an empty record, then the month names, "JAN" in columns
// 11-13 and month m in columns 8m+3 to 8m+5.
std::array<std::string, 2> MonthHeader();

// Report row: blank, the label right-justified in 4 columns, 12 values in
// fields of 8 with 2 decimals.
//   ReportRow("WTDA", {8.5, ...}) -> " WTDA    8.50..."
std::string ReportRow(std::string_view label, const MonthTable& values);

// Comparison header: two empty records, then the column titles.
std::array<std::string, 3> ComparisonHeader();

// Comparison line: year and month in 4 columns each, then PCPI, PCPS,
// TMXI, TMXS, TMNI, TMNS in fields of 10 with 3 decimals.
//   ComparisonLine(1990, 1, {12.5, ...}) -> " 1990   1    12.500..."
std::string ComparisonLine(int64_t year, int32_t month,
                           const std::array<float, 6>& values);

// Annual line: year in 4 columns, the annual precipitation in 10 with 1
// decimal.   AnnualLine(1990, 812.25f) -> " 1990     812.2"
std::string AnnualLine(int64_t year, float annual_precipitation);

// Generated-day record: 2 blanks, year, month, day in 4 columns each,
// 6 blanks, maximum and minimum in 6 columns with 2 decimals, precipitation
// in 6 with 1 decimal, and the 5-column flag.
//   DayRecord(1990, 1, 5, 12.345f, -3.0f, 0.0f, kBlankFlag)
//     -> "  1990   1   5       12.35 -3.00   0.0     "
std::string DayRecord(int64_t year, int32_t month, int32_t day, float max,
                      float min, float rain, std::string_view flag);
// The same record written to record[0, kDayRecordWidth), without building
// a string.  REQUIRES: flag holds 5 characters.
void WriteDayRecord(char* record, int64_t year, int32_t month, int32_t day,
                    float max, float min, float rain, std::string_view flag);

// Parameter row: 12 values in 6 columns with `decimals` decimals, a blank,
// the label right-justified in 4 columns.
std::string ParameterRow(const MonthTable& values, int decimals,
                         std::string_view label);

// Blank parameter record: 8 blanks.
std::string BlankParameterRecord();

// The closing records of a run: the month header and seven report rows to
// `out`, then ten parameter rows and five blank parameter records to `wp1`.
void WriteFinalTables(const FinalStats& stats, const LabelTable& labels,
                      RecordWriter& out, RecordWriter& wp1);

}  // namespace weather

#endif  // WEATHER_OUTPUT_RECORDS_H_
