// The driver file <name>.drv.
#include "driver_file.h"

#include "file_names.h"
#include "text_fields.h"

namespace helpbuild {
namespace {

// Columns 11-80 of `line` as an 80-character field.
std::string NameField(const std::string& line) {
  // A line of ten characters or fewer, such as "short", has no name columns and so gives a field
  // of 80 blanks.
  const std::string columns = line.size() > kNameLabelLength
                                  ? line.substr(kNameLabelLength)
                                  : std::string();
  // Cutting to 70 first drops anything past column 80; the outer pad then adds the ten trailing
  // blanks, so "FMAST    [fmt.fmt" gives "fmt.fmt" and 73 blanks.
  return PadTo(PadTo(columns, kNameFieldLength - kNameLabelLength),
               kNameFieldLength);
}

// `value` right-justified in 5 columns, or five asterisks.
std::string FormatCount(int32_t value) {
  std::string text = std::to_string(value);
  // Widths count the sign: -9999 fits in five columns, while -10000 and 100000 give "*****".
  if (text.size() > kDriverCountWidth) return std::string(kDriverCountWidth, '*');
  return std::string(kDriverCountWidth - text.size(), ' ') + text;
}

}  // namespace

DriverRecord ReadDriverFile(const std::string& name) {
  DriverRecord record;
  // Every line this file reads is labelled with unit 24, and a missing required line is reported
  // with the routine "QLND" as its trace.
  TextFile file(name, kDriverUnit, {"QLND"});
  record.format_name = NameField(file.ReadRequiredLine());
  record.prompt_name = NameField(file.ReadRequiredLine());
  record.help_name = WithoutNoHelp(NameField(file.ReadRequiredLine()));

  const std::string line4 =
      PadTo(file.ReadRequiredLine(), kDriverCountCount * kDriverCountWidth);
  int32_t* const counts[kDriverCountCount] = {
      &record.counts.variable_count, &record.counts.first_non_label,
      &record.counts.largest_line,   &record.counts.time_date_1,
      &record.counts.time_date_2,    &record.counts.label_flag};
  for (int k = 0; k < kDriverCountCount; ++k) {
    int32_t value = 0;
    if (!ReadIntegerField(line4.substr(k * kDriverCountWidth, kDriverCountWidth), value)) {
      // Stopping here leaves this count and every later one at its start value.
      break;
    }
    *counts[k] = value;
  }

  record.data_name = NameField(file.ReadRequiredLine());
  record.free_lines.fill(std::string(kFreeLineLength, ' '));
  std::string line;
  // End of file in the free lines is no failure; each line not read keeps the 80 blanks set above.
  for (int k = 0; k < kFreeLineCount && file.ReadLine(line); ++k) {
    record.free_lines[k] = PadTo(line, kFreeLineLength);
  }
  // The rewrite compares the driver against this state, so it must be taken from the file just
  // read.
  record.state = file.state();
  return record;
}

std::string WithoutNoHelp(const std::string& help_field) {
  // sizeof includes the terminating NUL, so the prefix is 7 characters.
  const size_t prefix = sizeof kNoHelpPrefix - 1;
  // The comparison is case-sensitive and starts at column 0 of the field, which is column 11 of
  // the line.
  if (help_field.compare(0, prefix, kNoHelpPrefix) != 0) return help_field;
  // The 73 characters after the prefix are padded back to the 80 of every name field.
  return PadTo(help_field.substr(prefix), kNameFieldLength);
}

std::string TerminatedName(std::string field) {
  // A backslash is not tested for here, so "dir\a b" is still cut at its blank.
  if (field.find_first_of("/:") == std::string::npos) {
    const size_t blank = field.find(' ');
    if (blank != std::string::npos) field[blank] = '\0';
  }
  return field;
}

std::vector<std::string> DriverFileLines(const DriverRecord& record,
                                         const DriverCounts& counts) {
  std::vector<std::string> lines;
  lines.push_back("FMAST    [" + record.format_name);
  lines.push_back("FPROM    [" + record.prompt_name);
  lines.push_back("FHELP    [" + record.help_name);
  std::string line4;
  for (int32_t value : {counts.variable_count, counts.first_non_label,
                        counts.largest_line, counts.time_date_1,
                        counts.time_date_2, counts.label_flag}) {
    line4 += FormatCount(value);
  }
  lines.push_back(line4);
  lines.push_back("FDATA    [" + record.data_name);
  // The five fixed lines and the 20 free lines make the 25 lines of the rewrite.
  lines.insert(lines.end(), record.free_lines.begin(), record.free_lines.end());
  return lines;
}

}  // namespace helpbuild
