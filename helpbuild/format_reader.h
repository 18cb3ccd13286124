// The format-file reader: variable entries, directives and repeat blocks.
#ifndef HELPBUILD_FORMAT_READER_H_
#define HELPBUILD_FORMAT_READER_H_

#include <array>
#include <cstdint>
#include <string>

#include "builder_state.h"

namespace helpbuild {

// The format file (unit 22), held in memory so that a return to a remembered
// line is exact. Lines end at LF; a CR before the LF is dropped; a line that
// holds only the byte 0x1A ends the file, as does the end of the contents (a
// last line without LF still counts).
class FormatFile {
 public:
  // Where the next read starts: a byte offset and its 1-based line number.
  struct Position {
    size_t offset = 0;
    int64_t line = 1;
  };

  // `contents`: the whole file; `path`: its name for failure reports.
  FormatFile(std::string contents, std::string path);

  // Reads the next line as 80 characters (blank-padded, cut after column 80).
  // Returns false at the end of the file, where the position stays.
  bool ReadLine(std::string& line80);

  // The position of the next read; Seek returns there.
  Position Tell() const { return next_; }
  void Seek(Position position) { next_ = position; }

  // Line number of the line last read (0 before the first read); after an
  // unsuccessful read, the number the missing line would have had.
  int64_t line_number() const { return last_line_; }

  const std::string& path() const { return path_; }

 private:
  std::string contents_;
  std::string path_;
  Position next_;
  int64_t last_line_ = 0;
};

constexpr int kMaxRepeatLevel = 10;
constexpr int32_t kDown = -1;
constexpr int32_t kAcross = 0;

// One level of the repeat-block state.
struct RepeatLevel {
  int32_t count = -1;       // passes still to read, this one included; -1 closed
  int32_t direction = kDown;
  int32_t pass = 1;         // 1 on the first pass
  // Where the block's body begins (the line after its repeat line): each new
  // pass starts reading there again.
  FormatFile::Position body;
  // Whether the current pass has read a variable entry, also one of a block
  // nested in it.
  bool has_entry = false;
};

// The repeat-block state the reader keeps and placement reads.
struct RepeatState {
  int32_t level = 1;  // 1 outside every block
  // Element l for level l; element 0 unused. Levels 4-10 start with count 0
  // (never opened).
  std::array<RepeatLevel, kMaxRepeatLevel + 1> levels;
  int32_t across_counter = 0;

  RepeatState() {
    for (int l = 4; l <= kMaxRepeatLevel; ++l) levels[l].count = 0;
  }
  const RepeatLevel& current() const { return levels[level]; }
  // Inside a block: the repeat count of the current level is above 0.
  bool inside_block() const { return current().count > 0; }
};

// Reads every variable entry of `format`, and for each one runs placement,
// status rows and checks and writes its help records, prompt record and index
// entry. ctx.index is cleared first and then holds one entry per variable
// written (element k - 1 for variable k); ctx.counts gets the time-date
// values, the largest line (set to 0 first), the label flag and the first
// non-label variable.
//
// Returns when the file ends between entries or after the 100,000th
// variable. Throws FailureReport (unit 22, the format file's path and the
// line number of the failed read, trace "QLND"):
//   24  the file ends inside a variable entry (help lines or numbers line);
//   64  a numbers-line field or a "#TIMEDATE" field is no number;
//   161 a repeat block beyond the reader's table: a tenth nested block
//       (repeat level above 10), a repeat count below 1, or a "#LOOP" line
//       with no open block.
// Prompt and help records written before the failure stay written: the run
// checks the file with CheckFormatFile first.
void RunFormatReader(FormatFile& format, LoopContext& ctx);

// The checking pass: reads `format` line by line as RunFormatReader does,
// without placing, drawing, waiting for a key or writing anything. Throws
// the FailureReport RunFormatReader would throw on it (the same number, text
// and line) and returns where it would return: after the file's last entry
// or the 100,000th variable. Per-variable check failures are not looked at.
// Leaves `format` at its start.
void CheckFormatFile(FormatFile& format);

}  // namespace helpbuild

#endif  // HELPBUILD_FORMAT_READER_H_
