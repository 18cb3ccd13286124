// The help file: one 320-byte record per help line, shared by every reading
// of a variable entry.
#ifndef HELPBUILD_HELP_RECORDS_H_
#define HELPBUILD_HELP_RECORDS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "record_file.h"
#include "screen.h"

namespace helpbuild {

constexpr int kHelpTextLength = 80;
static_assert(kHelpTextLength + 240 == 320);  // text, then zero bytes

// The text of the missing-end message (it holds two double quotes).
inline constexpr char kMissingEodMessage[] =
    "A VARIABLE'S HELP FILE DOES NOT HAVE AN \"EOD\"";

// Help record r: the 80-character help line and 240 zero bytes.
std::string EncodeHelpRecord(const std::string& line80);

// Help records of a variable: `first` is the number of its first record,
// `end` one past its last (equal to `first` without help lines).
struct HelpRange {
  int32_t first = 1;
  int32_t end = 1;
};

// Hands out help records. The first reading of a variable entry writes its
// help lines from the next free record; every later reading of the same entry
// (a later pass of any repeat block around it) gets the records of the first
// reading and writes nothing. Records are numbered from 1, and every new
// entry uses its number of help lines plus one record numbers (the record
// numbered `end` is left unwritten). Outside blocks and in unnested blocks
// this gives the same records as a pair table filled on a block's first pass:
//   V (3 lines) -> 1-3 (1, 4); block of 3 passes: A (2) -> 5-6 (5, 7),
//   B (1) -> 8 (8, 9) on every pass; the next variable starts at 10.
class HelpRecords {
 public:
  HelpRecords(RecordFile& help_file, Screen& screen)
      : help_file_(help_file), screen_(screen) {}

  // The help records of the entry whose variable line starts at byte offset
  // `entry_key` of the format file. On its first reading, writes help lines
  // up to the first "EOD" line (exact, trailing blanks ignored), which is not
  // written; when all lines are written without one (500 lines from the
  // reader), shows the missing-end message. Throws FailureReport when a record cannot be written.
  HelpRange ForEntry(size_t entry_key, const std::vector<std::string>& lines);

 private:
  RecordFile& help_file_;
  Screen& screen_;
  int32_t next_first_ = 1;
  std::unordered_map<size_t, HelpRange> ranges_;
};

}  // namespace helpbuild

#endif  // HELPBUILD_HELP_RECORDS_H_
