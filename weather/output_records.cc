// Layouts of the records of the station output files.
#include "output_records.h"

#include <cstring>

#include "fixed_point.h"

namespace weather {
namespace {

constexpr std::string_view kMonthNames[12] = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Blank records that close the .WP1 file after its ten parameter rows.
constexpr int kBlankParameterRecords = 5;

}  // namespace

// Names sit 8 columns apart: 10 blanks, then 3 letters plus 5 blanks per month. JAN takes columns
// 11-13 and DEC 99-101, 101 columns in all.
std::array<std::string, 2> MonthHeader() {
  std::string names(10, ' ');
  for (int m = 0; m < 12; ++m) {
    if (m > 0) names.append(5, ' ');
    names += kMonthNames[m];
  }
  // The empty first record is part of the header and is written as its own record.
  return {std::string(), names};
}

std::string ReportRow(std::string_view label, const MonthTable& values) {
  // 1 + 4 + 12 x 8 = 101 columns, lining each value's last column up under its month name.
  std::string row(" ");
  AppendText(row, label, 4);
  for (float value : values) AppendFixed(row, value, 8, 2);
  return row;
}

std::array<std::string, 3> ComparisonHeader() {
  return {std::string(), std::string(),
          "   YR  MO   PCPI      PCPS      TMXI      TMXS      TMNI      "
          "TMNS"};
}

// 1 + 4 + 4 + 6 x 10 = 69 columns. The values go out in the order PCPI, PCPS, TMXI, TMXS, TMNI,
// TMNS.
std::string ComparisonLine(int64_t year, int32_t month,
                           const std::array<float, 6>& values) {
  std::string line(" ");
  // A year wider than 4 digits fills its field with asterisks rather than widening the line.
  AppendInteger(line, year, 4);
  AppendInteger(line, month, 4);
  for (float value : values) AppendFixed(line, value, 10, 3);
  return line;
}

std::string AnnualLine(int64_t year, float annual_precipitation) {
  std::string line(" ");
  AppendInteger(line, year, 4);
  AppendFixed(line, annual_precipitation, 10, 1);
  return line;
}

// Fills a stack buffer of exactly kDayRecordWidth characters. The string is built from that
// length, so no terminator is needed.
std::string DayRecord(int64_t year, int32_t month, int32_t day, float max,
                      float min, float rain, std::string_view flag) {
  char record[kDayRecordWidth];
  WriteDayRecord(record, year, month, day, max, min, rain, flag);
  return std::string(record, kDayRecordWidth);
}

void WriteDayRecord(char* record, int64_t year, int32_t month, int32_t day,
                    float max, float min, float rain, std::string_view flag) {
  // Offsets (0-based): blanks 0-1, year 2-5, month 6-9, day 10-13, blanks 14-19, maximum 20-25,
  // minimum 26-31, rain 32-37, flag 38-42.
  std::memset(record, ' ', 2);
  WriteInteger(record + 2, year, 4);
  WriteInteger(record + 6, month, 4);
  WriteInteger(record + 10, day, 4);
  std::memset(record + 14, ' ', 6);
  WriteFixed(record + 20, max, 6, 2);
  WriteFixed(record + 26, min, 6, 2);
  WriteFixed(record + 32, rain, 6, 1);
  // copy writes at most 5 characters and pads nothing, hence the requirement of a 5-character
  // flag.
  flag.copy(record + 38, 5);
}

std::string ParameterRow(const MonthTable& values, int decimals,
                         std::string_view label) {
  // No leading blank: 12 x 6 + 1 + 4 = 77 columns, with the label in columns 74-77.
  std::string row;
  for (float value : values) AppendFixed(row, value, 6, decimals);
  row += ' ';
  AppendText(row, label, 4);
  return row;
}

std::string BlankParameterRecord() { return std::string(8, ' '); }

void WriteFinalTables(const FinalStats& stats, const LabelTable& labels,
                      RecordWriter& out, RecordWriter& wp1) {
  // .OUT rows do not follow the label table's order. WTDA (labels[2]) comes first, then PCP, SDPC,
  // TMX, SDTX, TMN, SDTN, each label paired with its table.
  for (const std::string& record : MonthHeader()) out.WriteRecord(record);
  out.WriteRecord(ReportRow(labels[2], stats.dayp));
  out.WriteRecord(ReportRow(labels[0], stats.prcp));
  out.WriteRecord(ReportRow(labels[1], stats.sdrf));
  out.WriteRecord(ReportRow(labels[3], stats.mean_max));
  out.WriteRecord(ReportRow(labels[5], stats.sd_max));
  out.WriteRecord(ReportRow(labels[4], stats.mean_min));
  out.WriteRecord(ReportRow(labels[6], stats.sd_min));

  wp1.WriteRecord(ParameterRow(stats.mean_max, 2, "TMX"));
  wp1.WriteRecord(ParameterRow(stats.mean_min, 2, "TMN"));
  wp1.WriteRecord(ParameterRow(stats.sd_max, 2, "SDMX"));
  wp1.WriteRecord(ParameterRow(stats.sd_min, 2, "SDMN"));
  wp1.WriteRecord(ParameterRow(stats.prcp, 2, "PRCP"));
  wp1.WriteRecord(ParameterRow(stats.sdrf, 2, "SDRF"));
  // SKRF and the two wet probabilities take 3 decimals; every other row takes 2.
  wp1.WriteRecord(ParameterRow(stats.skrf, 3, "SKRF"));
  wp1.WriteRecord(ParameterRow(stats.pw_d, 3, "PW|D"));
  wp1.WriteRecord(ParameterRow(stats.pw_w, 3, "PW|W"));
  wp1.WriteRecord(ParameterRow(stats.dayp, 2, "DAYP"));
  // Ten parameter rows plus these five make 15 .WP1 records.
  for (int i = 0; i < kBlankParameterRecords; ++i) {
    wp1.WriteRecord(BlankParameterRecord());
  }
}

}  // namespace weather
