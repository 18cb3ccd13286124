// Fuzz harness of the format-file reader: the whole read loop over one
// format file, with placement, checks, status rows and error boxes on a
// fake console (every wait for Enter gets Enter), the prompt and help files
// in a scratch directory, then the sort and the index file.
//
// The work of a run grows with the product of its repeat counts; inputs whose
// lines times that product exceed kMaxLineReads are passed over, so that no
// input takes more than a fraction of a second.
//
// Properties: the loop ends normally or with a failure report numbered 24
// (end of file inside an entry), 64 (conversion error) or 161 (repeat block
// beyond the reader's table) naming unit 22; the prompt file holds one
// 528-byte record per variable, the help file whole 320-byte records; each
// prompt record's help range lies in the help file; the index file holds the
// sorted names and the closing record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "builder_state.h"
#include "failure_report.h"
#include "fake_console.h"
#include "format_reader.h"
#include "fuzz_support.h"
#include "prompt_help_index.h"
#include "record_file.h"
#include "screen.h"
#include "text_fields.h"
#include "variable_entry.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;
constexpr double kMaxLineReads = 10000;

// An upper bound of the lines a run reads: the lines of the file times the
// product of the counts of every line that starts with "#REPEAT", each read
// as the reader reads it.
double LineReadBound(std::string_view text) {
  double lines = 1;
  double product = 1;
  helpbuild::FieldArray fields;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line80 = helpbuild::Line80(text.substr(start, end - start));
    if (line80.compare(0, 7, "#REPEAT") == 0) {
      fields.GETCM(line80.substr(1) + " ");
      float count = 0.0f;
      helpbuild::CHREAL(fields.field(2), count);
      if (count > 1.0f) product *= count;
    }
    ++lines;
    start = end + 1;
  }
  return lines * product;
}

int32_t IntAt(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void CheckFiles(const std::vector<helpbuild::IndexEntry>& index) {
  const std::string prompts = helpbuild_fuzz::ReadFile("fuzz.prm");
  const std::string help = helpbuild_fuzz::ReadFile("fuzz.hlp");
  FUZZ_CHECK(help.size() % helpbuild::kHelpRecordBytes == 0);
  FUZZ_CHECK(prompts.size() % helpbuild::kPromptRecordBytes == 0);
  const size_t records = prompts.size() / helpbuild::kPromptRecordBytes;
  // A failure inside an entry comes before its prompt record is written.
  FUZZ_CHECK(records == index.size());
  FUZZ_CHECK(index.size() <= static_cast<size_t>(helpbuild::kVariableLimit));
  const int64_t help_records = help.size() / helpbuild::kHelpRecordBytes;
  for (size_t k = 1; k <= records; ++k) {
    const std::string record = prompts.substr((k - 1) * helpbuild::kPromptRecordBytes,
                                              helpbuild::kPromptRecordBytes);
    const int32_t first = IntAt(record, 116);
    const int32_t end = IntAt(record, 120);
    FUZZ_CHECK(first >= 1 && first <= end &&
               end - first <= helpbuild::kMaxHelpLines);
    FUZZ_CHECK(end == first || end - 1 <= help_records);
    FUZZ_CHECK(record.find_first_not_of('\0', 128) == std::string::npos);
    FUZZ_CHECK(index[k - 1].pointer == static_cast<int32_t>(k));
    FUZZ_CHECK(index[k - 1].name == record.substr(0, 15) + " ");
  }
}

void CheckIndex(std::vector<helpbuild::IndexEntry> index,
                helpbuild::Screen& screen) {
  const int32_t n = static_cast<int32_t>(index.size());
  helpbuild::SORT(index, n, screen);
  for (int32_t k = 1; k < n; ++k) {
    FUZZ_CHECK(std::memcmp(index[k - 1].name.data(), index[k].name.data(),
                           helpbuild::kIndexNameLength) <= 0);
  }
  helpbuild::RecordFile index_file;
  index_file.Open("fuzz.ind", helpbuild::kIndexRecordBytes, 26);
  helpbuild::WriteIndex(index_file, index, n);
  index_file.Close();
  const std::string bytes = helpbuild_fuzz::ReadFile("fuzz.ind");
  FUZZ_CHECK(bytes.size() == static_cast<size_t>(n + 1) * helpbuild::kIndexRecordBytes);
  FUZZ_CHECK(bytes.substr(bytes.size() - helpbuild::kIndexRecordBytes) ==
             helpbuild::ClosingIndexRecord());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (LineReadBound(text) > kMaxLineReads) return 0;

  helpbuild_fuzz::InScratchDir scratch;
  helpbuild::FakeConsole console(80, 25);
  helpbuild::FieldArray fields;
  helpbuild::Screen screen(console, fields);
  screen.window() = helpbuild::ScreenWindow{0, 24, 0, 79};
  screen.SCREEN();
  helpbuild::DriverCounts counts;
  std::vector<helpbuild::IndexEntry> index;
  helpbuild::RecordFile prompt_file;
  helpbuild::RecordFile help_file;
  prompt_file.Open("fuzz.prm", helpbuild::kPromptRecordBytes, 23);
  help_file.Open("fuzz.hlp", helpbuild::kHelpRecordBytes, 25);
  helpbuild::FormatFile format(text, "fuzz.fmt");
  helpbuild::LoopContext ctx{screen, fields, counts, prompt_file, help_file, index};
  bool normal = false;
  try {
    helpbuild::RunFormatReader(format, ctx);
    normal = true;
  } catch (const helpbuild::FailureReport& report) {
    FUZZ_CHECK(report.number() == helpbuild::kEndOfFileDuringRead ||
               report.number() == helpbuild::kInputConversionError ||
               report.number() == helpbuild::kRepeatBlockFault);
    FUZZ_CHECK(report.Text().find(", unit 22, file ") != std::string::npos);
  }
  prompt_file.Close();
  help_file.Close();
  CheckFiles(index);
  FUZZ_CHECK(counts.label_flag == 0 || counts.label_flag == 1);
  FUZZ_CHECK(counts.largest_line >= 0 && counts.first_non_label >= 1);
  if (normal) CheckIndex(index, screen);
  return 0;
}
