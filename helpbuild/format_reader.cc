// The format-file reader: variable entries, directives and repeat blocks.
#include "format_reader.h"

#include <utility>

#include "failure_report.h"
#include "help_records.h"
#include "placement_checks.h"
#include "prompt_help_index.h"
#include "variable_entry.h"

namespace helpbuild {
namespace {

// The five reads that may meet a directive or start an entry.
enum class Read {
  kEntry,             // at the start and after every variable
  kAfterTimeDate,     // right after a "#TIMEDATE" line
  kAfterRepeat,       // right after a "#REPEAT" line
  kAfterBlockEnd,     // after a "#LOOP" line that closed its block
  kAfterBlockRepeat,  // after a "#LOOP" line that started another pass
};

// Whether `read` passes over `line80` without looking at it further.
bool Skips(Read read, const std::string& line80) {
  switch (read) {
    case Read::kEntry:
      return IsBlankLine(line80) || line80[0] == '!';
    case Read::kAfterTimeDate:
    case Read::kAfterBlockEnd:
      return IsBlankLine(line80) || line80[0] == '!' || line80[0] == ';';
    case Read::kAfterRepeat:
    case Read::kAfterBlockRepeat:
      return false;
  }
  return false;
}

// The directive `read` acts on, or kOther for the start of an entry.
LineKind Recognised(Read read, const std::string& line80) {
  const LineKind kind = KindOf(line80);
  if (kind == LineKind::kTimeDate && read != Read::kEntry) {
    return LineKind::kOther;
  }
  if (kind == LineKind::kLoop && read == Read::kAfterBlockRepeat) {
    return LineKind::kOther;
  }
  return kind;
}

FailureReport FormatFailure(int number, const std::string& text,
                            const FormatFile& format) {
  return FailureReport::ForFile(number, text, kFormatUnit, format.path(),
                                format.line_number(), {"QLND"});
}

// Reads a line inside a variable entry, where the end of the file is a
// failure.
void ReadInEntry(FormatFile& format, std::string& line80) {
  if (!format.ReadLine(line80)) {
    throw FormatFailure(kEndOfFileDuringRead, "end of file during read",
                        format);
  }
}

// A "#REPEAT" line: opens a block at the next level.
void OpenBlock(const std::string& line80, FormatFile& format,
               RepeatState& repeat, FieldArray& fields) {
  // Columns 2-80 and one blank: "#REPEAT 3 ACROSS" -> REPEAT, 3, ACROSS.
  fields.GETCM(line80.substr(1) + " ");
  float count_value = 0.0f;
  CHREAL(fields.field(2), count_value);
  if (repeat.level >= kMaxRepeatLevel) {
    throw FormatFailure(
        kRepeatBlockFault,
        "repeat level beyond 10 (more than nine blocks nested in one another)",
        format);
  }
  // A count that never reaches 1 at a loop line would repeat its block
  // without end.
  if (!(count_value >= 1.0f)) {
    throw FormatFailure(kRepeatBlockFault, "repeat count below 1", format);
  }
  // Truncated toward zero (2.9 gives 2); 2^31 and above stay in range.
  const int32_t count = count_value >= 2147483648.0f
                            ? INT32_MAX
                            : static_cast<int32_t>(count_value);
  ++repeat.level;
  RepeatLevel& level = repeat.levels[repeat.level];
  level.count = count;
  level.pass = 1;
  level.direction = kDown;
  level.body = format.Tell();
  level.has_entry = false;
  if (fields.field(3) == Line80("ACROSS")) {
    level.direction = kAcross;
    repeat.across_counter = 1;
  }
}

// A "#LOOP" line: starts the next pass of the innermost block, or closes it
// after its last pass. Returns the read that follows.
Read CloseOrRepeatBlock(FormatFile& format, RepeatState& repeat) {
  if (repeat.level <= 1) {
    throw FormatFailure(kRepeatBlockFault, "loop line with no open repeat block",
                        format);
  }
  RepeatLevel& level = repeat.levels[repeat.level];
  if (level.count == 1) {
    level.count = -1;
    --repeat.level;
    return Read::kAfterBlockEnd;
  }
  // From the second pass on every pass reads the body the same way: one
  // without any variable entry would be read again and again (up to 2^31
  // passes) without writing anything. (The first pass may differ: a "#LOOP"
  // right after the repeat line closes it, while the next pass reads that
  // line as a variable line.)
  if (!level.has_entry && level.pass >= 2) {
    throw FormatFailure(kRepeatBlockFault,
                        "repeat block without a variable entry", format);
  }
  --level.count;
  ++level.pass;
  level.has_entry = false;
  ++repeat.across_counter;
  // Back to the first line of the body: the same line a step back over the
  // lines of the pass just read reaches, also where the body holds comment or
  // "#TIMEDATE" lines or nested blocks.
  format.Seek(level.body);
  return Read::kAfterBlockRepeat;
}

// Reads the help lines and the numbers line of an entry whose variable line
// is `line80`, and applies the dash rule and the subscript.
void ReadEntry(const std::string& line80, FormatFile& format,
               const RepeatState& repeat, VariableEntry& entry) {
  entry.raw_line = line80;
  entry.variable_line = line80;
  ApplyDashRule(entry.variable_line);
  if (repeat.inside_block()) {
    const int32_t outer =
        repeat.level >= 3 ? repeat.levels[repeat.level - 1].pass : 0;
    WriteSubscript(entry.variable_line,
                   Subscript(repeat.level, outer, repeat.current().pass));
  }
  entry.help_lines.clear();
  std::string help_line;
  while (static_cast<int>(entry.help_lines.size()) < kMaxHelpLines) {
    ReadInEntry(format, help_line);
    entry.help_lines.push_back(help_line);
    if (IsEodLine(help_line)) break;
  }
  std::string numbers_line;
  ReadInEntry(format, numbers_line);
  if (!ReadNumbersLine(numbers_line, entry.numbers)) {
    throw FormatFailure(kInputConversionError, "input conversion error",
                        format);
  }
}

// The read loop shared by the checking and the building pass: reads the
// entries and directives of `format` and hands each variable entry, with its
// number, the repeat state and the offset of its variable line, to
// `on_variable`. Failures of the format file are thrown here, whatever
// `on_variable` does, so both passes meet them at the same line.
template <typename OnVariable>
void ReadVariables(FormatFile& format, FieldArray& fields,
                   DriverCounts& counts, OnVariable on_variable) {
  RepeatState repeat;
  VariableEntry entry;
  int32_t variable_number = 1;

  Read read = Read::kEntry;
  std::string line;
  while (true) {
    const FormatFile::Position line_start = format.Tell();
    if (!format.ReadLine(line)) return;
    if (Skips(read, line)) continue;
    switch (Recognised(read, line)) {
      case LineKind::kTimeDate:
        if (!ReadTimeDate(line, counts.time_date_1, counts.time_date_2)) {
          throw FormatFailure(kInputConversionError, "input conversion error",
                              format);
        }
        read = Read::kAfterTimeDate;
        continue;
      case LineKind::kRepeat:
        OpenBlock(line, format, repeat, fields);
        read = Read::kAfterRepeat;
        continue;
      case LineKind::kLoop:
        read = CloseOrRepeatBlock(format, repeat);
        continue;
      case LineKind::kOther:
        break;
    }
    ReadEntry(line, format, repeat, entry);
    for (int l = 2; l <= repeat.level; ++l) repeat.levels[l].has_entry = true;
    on_variable(entry, variable_number, repeat, line_start.offset);
    if (variable_number == kVariableLimit) return;
    ++variable_number;
    read = Read::kEntry;
  }
}

}  // namespace

FormatFile::FormatFile(std::string contents, std::string path)
    : contents_(std::move(contents)), path_(std::move(path)) {}

bool FormatFile::ReadLine(std::string& line80) {
  if (next_.offset >= contents_.size()) {
    last_line_ = next_.line;
    return false;
  }
  size_t end = contents_.find('\n', next_.offset);
  const size_t after = end == std::string::npos ? contents_.size() : end + 1;
  if (end == std::string::npos) end = contents_.size();
  std::string_view line(contents_.data() + next_.offset, end - next_.offset);
  // Only a CR that stands right before the LF is part of the line end; a
  // last line without LF keeps a CR it ends with.
  if (after > end && !line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  if (line == "\x1A") {
    last_line_ = next_.line;
    return false;
  }
  line80 = Line80(line);
  last_line_ = next_.line;
  next_ = Position{after, next_.line + 1};
  return true;
}

void RunFormatReader(FormatFile& format, LoopContext& ctx) {
  HelpRecords help(ctx.help_file, ctx.screen);
  int32_t last_line = 0;
  ctx.index.clear();
  ctx.counts.largest_line = 0;
  ReadVariables(format, ctx.fields, ctx.counts,
                [&](VariableEntry& entry, int32_t variable_number,
                    RepeatState& repeat, size_t entry_key) {
                  PlaceAndCheck(entry, variable_number, repeat, ctx.screen,
                                last_line, ctx.counts);
                  WriteVariable(entry, variable_number, entry_key, help,
                                ctx.prompt_file, ctx.index);
                });
}

void CheckFormatFile(FormatFile& format) {
  // Scratch state: the repeat lines' fields and the time-date values read
  // here are read again by the building pass.
  FieldArray fields;
  DriverCounts counts;
  ReadVariables(format, fields, counts,
                [](VariableEntry&, int32_t, RepeatState&, size_t) {});
  format.Seek(FormatFile::Position{});
}

}  // namespace helpbuild
