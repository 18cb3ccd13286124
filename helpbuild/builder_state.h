// What the builder's run frame and its read loop share during one run.
#ifndef HELPBUILD_BUILDER_STATE_H_
#define HELPBUILD_BUILDER_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "record_file.h"
#include "screen.h"
#include "text_fields.h"

namespace helpbuild {

constexpr int32_t kVariableLimit = 100000;

// Units of the files that the run frame opens and the read loop uses; failure
// reports name them.
constexpr int kFormatUnit = 22;
constexpr int kPromptUnit = 23;
constexpr int kHelpUnit = 25;
constexpr int kIndexUnit = 26;
constexpr int kPromptRecordBytes = 528;
constexpr int kHelpRecordBytes = 320;
constexpr int kIndexRecordBytes = 15 + 6;  // 21
constexpr int kIndexNameLength = 16;

// Line 4 of the driver file, read at the start and rewritten at the normal end.
struct DriverCounts {
  int32_t variable_count = 1;
  int32_t first_non_label = 1;
  int32_t largest_line = 1;
  int32_t time_date_1 = 0;
  int32_t time_date_2 = 0;
  int32_t label_flag = 0;
};

// One entry of the index: the first 15 characters of the prompt text and a
// blank, and the variable number.
struct IndexEntry {
  std::string name;  // kIndexNameLength characters
  int32_t pointer = 0;
};

// What the read loop works with; owned by the run frame.
struct LoopContext {
  Screen& screen;
  FieldArray& fields;
  DriverCounts& counts;
  RecordFile& prompt_file;  // unit 23
  RecordFile& help_file;    // unit 25
  // Index entries in variable order: element k - 1 for variable number k.
  std::vector<IndexEntry>& index;
};

}  // namespace helpbuild

#endif  // HELPBUILD_BUILDER_STATE_H_
