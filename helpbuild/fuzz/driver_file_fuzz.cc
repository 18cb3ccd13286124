// Fuzz harness of the driver file: read, rewritten, and read again.
//
// Properties: a failure is a failure report numbered 24 (end of file in
// lines 1-5) naming unit 24; the rewrite has 25 lines of 90, 90, 90, 30,
// 90 and 80 characters; the rewritten file reads back to the same names,
// counts and free lines (a help name still starting with "NOHELP:" loses
// it once more).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver_file.h"
#include "failure_report.h"
#include "file_names.h"
#include "fuzz_support.h"

namespace {

bool SameRecord(const helpbuild::DriverRecord& a,
                const helpbuild::DriverRecord& b) {
  const helpbuild::DriverCounts& x = a.counts;
  const helpbuild::DriverCounts& y = b.counts;
  return a.format_name == b.format_name && a.prompt_name == b.prompt_name &&
         a.help_name == b.help_name && a.data_name == b.data_name &&
         a.free_lines == b.free_lines && x.variable_count == y.variable_count &&
         x.first_non_label == y.first_non_label &&
         x.largest_line == y.largest_line && x.time_date_1 == y.time_date_1 &&
         x.time_date_2 == y.time_date_2 && x.label_flag == y.label_flag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  helpbuild_fuzz::InScratchDir scratch;
  helpbuild_fuzz::WriteFile("fuzz.drv",
                            std::string_view(reinterpret_cast<const char*>(data), size));
  helpbuild::DriverRecord record;
  try {
    record = helpbuild::ReadDriverFile("fuzz.drv");
  } catch (const helpbuild::FailureReport& report) {
    FUZZ_CHECK(report.number() == helpbuild::kEndOfFileDuringRead);
    FUZZ_CHECK(report.Text().find(", unit 24, file ") != std::string::npos);
    return 0;
  }
  for (const std::string* name : {&record.format_name, &record.prompt_name,
                                  &record.help_name, &record.data_name}) {
    FUZZ_CHECK(name->size() == 80);
    helpbuild::TerminatedName(*name);
  }

  // The counts as read are written back as they are: every 5-column field
  // that reads as an integer fits in 5 columns again.
  const std::vector<std::string> lines =
      helpbuild::DriverFileLines(record, record.counts);
  FUZZ_CHECK(lines.size() == 25);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t want = i == 3 ? 30 : i < 5 ? 90 : 80;
    FUZZ_CHECK(lines[i].size() == want);
  }
  FUZZ_CHECK(lines[3].find('*') == std::string::npos);
  helpbuild::WriteTextLines("fuzz.drv", lines, helpbuild::kDriverUnit, {"QLND"});
  const helpbuild::DriverRecord again = helpbuild::ReadDriverFile("fuzz.drv");
  // A help name that held "NOHELP:" twice loses the second one on the next
  // read, as any help line that starts with it does.
  record.help_name = helpbuild::WithoutNoHelp(record.help_name);
  FUZZ_CHECK(SameRecord(record, again));
  return 0;
}
