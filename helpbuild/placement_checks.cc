// Placement, status rows and checks of one variable.
#include "placement_checks.h"

#include "numeric_fields.h"

namespace helpbuild {
namespace {

// `text` blank-padded to `length`.
std::string Padded(std::string text, size_t length) {
  // resize cuts a longer text as well as padding a shorter one, so the result is always exactly
  // `length` characters.
  text.resize(length, ' ');
  return text;
}

// Fixed texts of the check messages; each begins with a blank.
constexpr char kRealMinRange[] = " REAL MIN RANGE ";
constexpr char kGreaterThanMax[] = " GREATER THAN MAX ";
constexpr char kIntegerMinRange[] = " INTEGER MIN RANGE ";
constexpr char kGreaterThanMaxDot[] = " GREATER THAN MAX.";
constexpr char kInvalidConversion[] = " INVALID CONVERSION CODE:";
constexpr char kLineTooLarge[] = " LINE NUMBER GREATER THAN 800";
constexpr char kColumnTooLarge[] = " COLUMN NUMBER GREATER THAN ";
constexpr char kLengthRange[] = " LENGTH MUST BE 1-80 ONLY:";
constexpr char kColumnPlusLength[] = " COLUMN NUMBER+LENGTH1";
constexpr char kGreaterThan[] = " GREATER THAN ";
constexpr char kFormatCodeRange[] =
    " FORMAT CODE IS LESS THAN 1 OR GREATER THAN 22";
// Their columns in the message line, after the leading blank of column 1.
static_assert(sizeof kRealMinRange - 1 == 16);        // columns 2-17
// The value before it fills columns 18-30: one blank, 16 text characters, then FormatFixed width
// 13. The max value after it then fills columns 49-61.
static_assert(sizeof kGreaterThanMax - 1 == 18);      // columns 31-48
static_assert(sizeof kIntegerMinRange - 1 == 19);     // columns 2-20
// The minimum, FormatInteger width 5, fills columns 21-25 between the two texts.
static_assert(sizeof kGreaterThanMaxDot - 1 == 18);   // columns 26-43
static_assert(sizeof kInvalidConversion - 1 == 25);   // columns 2-26
static_assert(sizeof kLineTooLarge - 1 == 29);        // columns 2-30
static_assert(sizeof kColumnTooLarge - 1 == 28);      // columns 2-29
static_assert(sizeof kLengthRange - 1 == 26);         // columns 2-27
static_assert(sizeof kColumnPlusLength - 1 == 22);    // columns 2-23
// It follows the last column, which fills columns 24-28, and comes before the maximum column in
// 43-47.
static_assert(sizeof kGreaterThan - 1 == 14);         // columns 29-42
static_assert(sizeof kFormatCodeRange - 1 == 46);     // columns 2-47

// These bounds are inclusive: code 22 or length 80 passes, while 23 or 81 fails.
constexpr int32_t kMaxConversionCode = 22;
constexpr int32_t kMaxFormatCode = 22;
constexpr int32_t kMaxFieldLength = 80;

}  // namespace

void PlaceVariable(VariableEntry& entry, int32_t variable_number,
                   RepeatState& repeat, int32_t max_column, int32_t& last_line,
                   DriverCounts& counts) {
  NumbersLine& n = entry.numbers;
  // Only 0 is changed; a negative column is kept as it stands.
  if (n.screen_column == 0) n.screen_column = 1;
  if (n.format_code == kFormatCodeLabel) {
    entry.variable_line = entry.raw_line;
    counts.label_flag = 1;
    // The first non-label variable moves only when it is this one. So labels 4, 5, 6 in a row push
    // it from 4 to 7, one step per label.
    if (counts.first_non_label == variable_number) ++counts.first_non_label;
  }
  if (repeat.inside_block() && repeat.current().direction == kAcross) {
    // From the second pass the line becomes 0, which resolves below to `last_line`, so the pass
    // stays on the line of the variable before it.
    if (repeat.current().pass > 1) n.screen_line = 0;
    // 64-bit sums: a long block with a large field length passes the 32-bit
    // range only on the way to a wrap.
    const int64_t column =
        n.screen_column +
        (static_cast<int64_t>(repeat.across_counter) - 1) * n.field_length;
    // Worked example: column 1, across counter 3, length 8 gives 1 + 2 x 8 = 17. The wrap test
    // below uses the 64-bit `column`, not this narrowed copy.
    n.screen_column = static_cast<int32_t>(column);
    if (column + n.field_length - 1 > max_column) {
      // Line -1 resolves below to last_line + 1, so a wrapped field starts column 1 of the next
      // line. With max column 512, column 505 and length 10 end at 514 and wrap.
      n.screen_line = -1;
      n.screen_column = 1;
      repeat.across_counter = 1;
    }
  }
  if (n.screen_line == 0) {
    n.screen_line = last_line;
  } else if (n.screen_line < 0) {
    n.screen_line = static_cast<int32_t>(static_cast<int64_t>(last_line) -
                                         n.screen_line);
  }
  last_line = n.screen_line;
}

std::vector<StatusRow> StatusRows(const VariableEntry& entry,
                                  int32_t variable_number,
                                  const RepeatState& repeat) {
  const NumbersLine& n = entry.numbers;
  auto row = [](int32_t r, std::string text) {
    return StatusRow{r, Padded(std::move(text), kStatusTextLength)};
  };
  // Row 11 is "Line " + 8 + 10 blanks + "  Column " + 8, which is 40 characters. Padded brings
  // every row to 80.
  return {
      row(7, "Variable" + FormatInteger(variable_number, 8)),
      row(9, entry.variable_line),
      row(11, "Line " + FormatInteger(n.screen_line, 8) + std::string(10, ' ') +
                  "  Column " + FormatInteger(n.screen_column, 8)),
      row(13, "Nesting Level" + FormatInteger(repeat.level, 8)),
      row(15, "Repeating Level" + FormatInteger(repeat.current().count, 8)),
  };
}

std::vector<std::string> CheckMessages(const NumbersLine& n,
                                       int32_t max_column) {
  std::vector<std::string> messages;
  const std::string blank = " ";
  // Each message is a blank plus a text that starts with its own blank, so every line opens with
  // two blanks.
  if (n.real_min > n.real_max) {
    messages.push_back(blank + kRealMinRange + FormatFixed(n.real_min, 13, 4) +
                       kGreaterThanMax + FormatFixed(n.real_max, 13, 4));
  }
  if (n.int_min > n.int_max) {
    messages.push_back(blank + kIntegerMinRange + FormatInteger(n.int_min, 5) +
                       kGreaterThanMaxDot + FormatInteger(n.int_max, 5));
  }
  if (n.conversion_code < 0 || n.conversion_code > kMaxConversionCode) {
    messages.push_back(blank + kInvalidConversion +
                       FormatInteger(n.conversion_code, 5));
  }
  // 800 itself passes; only lines above it fail.
  if (n.screen_line > kLineLimit) messages.push_back(blank + kLineTooLarge);
  // These checks see the coordinates after placement. A negative column passes both this check and
  // the sum check when the field still ends within `max_column`.
  if (n.screen_column > max_column) {
    messages.push_back(blank + kColumnTooLarge + FormatInteger(max_column, 5));
  }
  if (n.field_length < 1 || n.field_length > kMaxFieldLength) {
    messages.push_back(blank + kLengthRange + FormatInteger(n.field_length, 5));
  }
  // Example: column 510 and length 4 give last column 513 > 512. A column of 513 fails this check
  // and the column check above together.
  const int64_t last_column =
      static_cast<int64_t>(n.screen_column) + n.field_length - 1;
  if (last_column > max_column) {
    messages.push_back(blank + kColumnPlusLength +
                       FormatInteger(last_column, 5) + kGreaterThan +
                       FormatInteger(max_column, 5));
  }
  if (n.format_code < 1 || n.format_code > kMaxFormatCode) {
    messages.push_back(blank + kFormatCodeRange);
  }
  return messages;
}

void ShowErrorBox(Screen& screen, const std::vector<std::string>& messages) {
  const int32_t n = static_cast<int32_t>(messages.size());
  if (n == 0) return;
  // The count takes 4 columns, for example "Found    2 errors with this variable".
  screen.message_line(0) =
      Padded("Found " + FormatInteger(n, 4) + " errors with this variable",
             kMessageLineLength);
  for (int32_t i = 1; i <= n; ++i) {
    screen.message_line(i) = Padded(messages[i - 1], kMessageLineLength);
  }
  screen.message_line(n + 1) =
      Padded("Press <Enter> to continue", kMessageLineLength);
  const ScreenWindow& w = screen.window();
  // The box is n + 2 lines high, covering the header, the n messages and the footer.
  screen.BOX(kBoxTopRow, 1, n + 2, w.right - w.left + 1);
  int32_t key = 0;
  int32_t done = 0;
  // Every key but 13 is read and ignored, including 0 and extended codes. `done` is not consulted.
  do {
    screen.GETCHAR(key, done);
  } while (key != kEnterKey);
  const ColourPair pair = screen.screen_pair();
  // The cleared area uses the screen's colour pair, so the rows below the status rows look
  // untouched afterwards.
  screen.CLS(kBoxTopRow, w.left, w.bottom - 1, w.right, pair.foreground,
             pair.background);
}

void PlaceAndCheck(VariableEntry& entry, int32_t variable_number,
                   RepeatState& repeat, Screen& screen, int32_t& last_line,
                   DriverCounts& counts) {
  // Placement comes first, so the status rows and checks see the resolved line and column.
  // `largest_line` is updated only after any error box has been closed.
  PlaceVariable(entry, variable_number, repeat, screen.max_column(), last_line,
                counts);
  const ScreenWindow& w = screen.window();
  const ColourPair pair = screen.screen_pair();
  for (const StatusRow& row : StatusRows(entry, variable_number, repeat)) {
    // Each row is written across the window's width, for example 80 for a window of columns 0-79.
    screen.PUTSTR(row.row, 1, row.text, w.right - w.left + 1,
                  pair.foreground, pair.background);
  }
  ShowErrorBox(screen, CheckMessages(entry.numbers, screen.max_column()));
  if (entry.numbers.screen_line > counts.largest_line) {
    counts.largest_line = entry.numbers.screen_line;
  }
}

}  // namespace helpbuild
