// The builder's screen layer.
#include "screen.h"

#include <algorithm>

#include "failure_report.h"
#include "file_names.h"
#include "settings_files.h"

namespace helpbuild {
namespace {

// Only the first 30 columns of a keyword line are split into fields.
constexpr int kKeywordColumns = 30;
constexpr int kMaxKeywordLines = 16;
constexpr int kDirectoryLength = 80;

// Foreground and background attributes of colour numbers 0-15; any other
// number gives 0.
constexpr int kForeground[16] = {0, 1, 2, 3, 4, 5, 14, 15, 0, 0, 0, 0, 0, 0, 14, 15};
constexpr int kBackground[16] = {0, 16, 32, 48, 64, 80, 96, 112, 0, 0, 0, 0, 0, 0, 0, 0};

// "yes" gives 1, "no" gives 0, anything else leaves `setting`.
void SetYesNo(const std::string& value, int32_t& setting) {
  // Values arrive blank-padded to kFieldLength, so each match is exact and case-sensitive; any
  // other value changes nothing.
  if (value == PadTo("yes", kFieldLength)) setting = 1;
  if (value == PadTo("no", kFieldLength)) setting = 0;
}

// `middle` between `first` and `last`.
std::string Framed(char first, const std::string& middle, char last) {
  std::string line(1, first);
  line.append(middle);
  line.push_back(last);
  return line;
}

}  // namespace

Screen::Screen(Console& console, FieldArray& fields)
    : console_(console), fields_(fields) {}

std::optional<FileId> Screen::ReadSettings() {
  TextFile file("defcolor.dat", kSettingsUnit, {"SCREEN", "QLND"});
  int32_t dropped[4];
  ReadSettingsNumbers(file, file.ReadRequiredLine(), 4, dropped);
  ReadSettingsNumbers(file, file.ReadRequiredLine(), 2, dropped);
  ReadSettingsNumbers(file, file.ReadRequiredLine(), 2, dropped);
  int32_t line4[6];
  ReadSettingsNumbers(file, file.ReadRequiredLine(), 6, line4);
  window_.top = line4[0];
  window_.bottom = line4[1];
  window_.left = line4[2];
  window_.right = line4[3];
  max_column_ = line4[4];
  max_line_ = line4[5];

  std::string line;
  for (int n = 0; n < kMaxKeywordLines && file.ReadLine(line); ++n) {
    // Padding to 30, then to kWorkStringLength, cuts the line at column 30 before GETCM fills
    // fields_: field 1 is the keyword, field 2 its value.
    fields_.GETCM(PadTo(PadTo(line, kKeywordColumns), kWorkStringLength));
    const std::string& key = fields_.field(1);
    const std::string& value = fields_.field(2);
    auto is = [&key](const char* word) { return key == PadTo(word, kFieldLength); };
    // A keyword counts only in lower case, so "Windd" changes nothing; a repeated keyword
    // overwrites the earlier one.
    if (is("backup")) {
      SetYesNo(value, settings_.backup);
    } else if (is("search")) {
      SetYesNo(value, settings_.search);
    } else if (is("delete")) {
      settings_.delete_setting = NUM(value);
    } else if (is("insert")) {
      settings_.insert = NUM(value);
    } else if (is("language")) {
      if (value == PadTo("english", kFieldLength)) settings_.language = 1;
      if (value == PadTo("french", kFieldLength)) settings_.language = 2;
      if (value == PadTo("spanish", kFieldLength)) settings_.language = 3;
    } else if (is("srchar")) {
      // A blank value leaves srchar as it was; otherwise only its first character is kept.
      if (TrimmedLength(value) > 0) settings_.srchar = value[0];
    } else if (is("soild")) {
      settings_.soil_directory = PadTo(value, kDirectoryLength);
    } else if (is("weatd")) {
      settings_.weather_directory = PadTo(value, kDirectoryLength);
    } else if (is("windd")) {
      settings_.wind_directory = PadTo(value, kDirectoryLength);
    } else if (is("datad")) {
      settings_.data_directory = PadTo(value, kDirectoryLength);
    } else if (is("progd")) {
      settings_.program_directory = PadTo(value, kDirectoryLength);
    } else if (is("orbad")) {
      settings_.editor_directory = PadTo(value, kDirectoryLength);
    }
  }
  return FileIdOf(file.path());
}

std::optional<FileId> Screen::SCREEN() {
  std::optional<FileId> settings;
  // A file spelled "DEFCOLOR.DAT" is found here too, as the tests show; without one, window_ keeps
  // what the caller set.
  if (FileExists("defcolor.dat")) settings = ReadSettings();
  max_column_ = kMaxColumn;
  max_line_ = kMaxLine;

  int largest_columns = 0;
  int largest_rows = 0;
  console_.LargestWindowSize(largest_columns, largest_rows);

  if (window_.left == 0) window_.left = 1;
  if (window_.right == 79) window_.right = 80;
  if (window_.top == 0) window_.top = 1;
  if (window_.bottom == 24) window_.bottom = 25;

  // The buffer and window requests need nothing on a terminal; only the
  // limits they put on the window remain.
  if (window_.right >= largest_columns) window_.right = largest_columns;
  if (window_.bottom >= largest_rows) window_.bottom = largest_rows;
  // Top and left always end as 1, so "9 3 50 4" gives rows 1-3 and columns 1-4.
  window_.top = 1;
  window_.left = 1;
  // A window without rows or columns (none given, or a settings file whose
  // bottom row or right column is 0 or less) would show no box and no
  // "Press <Enter>" line while the builder waits for Enter: it is no window,
  // and the largest one is used.
  if (window_.bottom < window_.top || window_.right < window_.left) {
    // E.g. "1 -3 1 80" on 80 x 25: bottom -3 is above top 1, so the window becomes rows 1-25,
    // columns 1-80.
    window_.bottom = largest_rows;
    window_.right = largest_columns;
  }
  return settings;
}

void Screen::POSCUR(int32_t row, int32_t column) {
  // The console takes a 0-based column first, then the row: (3, 5) goes to x 4, y 2.
  console_.SetCursorPosition(column - 1, row - 1);
}

void Screen::PUTSTR(int32_t row, int32_t column, std::string_view text,
                    int32_t count, int32_t foreground, int32_t background) {
  POSCUR(row, column);
  // Position and colour come before the count check, so a count of 0 or less still moves the
  // cursor and sets the colour.
  console_.SetTextAttribute(Attribute(foreground, background));
  if (count <= 0) return;
  const size_t n = static_cast<size_t>(count);
  if (text.size() >= n) {
    console_.Write(text.substr(0, n));
  } else {
    console_.Write(PadTo(text, n));
  }
}

void Screen::CLS(int32_t top, int32_t left, int32_t bottom, int32_t right,
                 int32_t foreground, int32_t background) {
  // With right < left the blanks are empty and PUTSTR gets a negative count, writing nothing; with
  // bottom < top no row is visited.
  const std::string blanks(std::max<int32_t>(right - left + 1, 0), ' ');
  for (int32_t row = top; row <= bottom; ++row) {
    PUTSTR(row, left, blanks, right - left + 1, foreground, background);
  }
}

void Screen::PUTCHR(int32_t row, int32_t column, char character,
                    int32_t foreground, int32_t background) {
  CLS(row, column, row, column, foreground, background);
  // The character lands one row down and one column right of the blanked cell, in its colours:
  // PUTCHR(10, 20, ...) writes at (11, 21).
  POSCUR(row + 1, column + 1);
  console_.Write(std::string_view(&character, 1));
}

void Screen::BOX(int32_t row, int32_t column, int32_t lines, int32_t width) {
  const ColourPair pair = box_pair();
  const std::string dashes(std::max<int32_t>(width - 2, 0), '-');
  const std::string border = width <= 2 ? "++" : Framed('+', dashes, '+');
  PUTSTR(row, column, border, width, pair.foreground, pair.background);
  for (int32_t i = 1; i <= lines; ++i) {
    const std::string side =
        width <= 2 ? "||"
                   : Framed('|', PadTo(message_line(i - 1), width - 2), '|');
    PUTSTR(row + i, column, side, width, pair.foreground, pair.background);
  }
  const int32_t bottom_row = lines > 0 ? row + lines + 1 : row + 1;
  std::string bottom_border = border;
  int32_t count = width;
  // The line count, not the box's last row, is compared with the window's bottom: with bottom 10,
  // nine or more lines take this path.
  if (lines >= window_.bottom - 1) {
    // The box reaches the window's last row: its bottom border stops one
    // column short.
    PUTCHR(window_.bottom, window_.right, '+', pair.foreground, pair.background);
    // Framing with '\0' and dropping it leaves "+" and the dashes, width - 1 characters, so the
    // last column is not written.
    bottom_border = Framed('+', dashes, '\0');
    bottom_border.pop_back();
    count = width - 1;
  }
  POSCUR(23, 1);
  PUTSTR(bottom_row, column, bottom_border, count, pair.foreground,
         pair.background);
}

void Screen::GETCHAR(int32_t& key, int32_t& done) {
  done = 0;
  if (key_wait_hook_) key_wait_hook_();
  key = console_.ReadKey();
  // A 224 is returned as 0; the code after it comes from the next call.
  if (key == 224) key = 0;
  done = 1;
}

void Screen::MessageLine(std::string_view text) {
  // One leading blank and at most 79 characters of the text per line.
  constexpr size_t kPerLine = kConsoleMessageWidth - 1;
  size_t start = 0;
  do {
    std::string line(1, ' ');
    line.append(text.substr(std::min(start, text.size()), kPerLine));
    console_.WriteLine(line);
    // E.g. 263 characters start lines at 0, 79, 158 and 237; the last holds a blank and 26
    // characters.
    start += kPerLine;
  } while (start < text.size());
}

int Screen::Attribute(int32_t foreground, int32_t background) {
  // E.g. (7, 6) gives 15 + 96 = 111; (-1, 1) gives 0 + 16 = 16.
  const int fg = foreground >= 0 && foreground < 16 ? kForeground[foreground] : 0;
  const int bg = background >= 0 && background < 16 ? kBackground[background] : 0;
  return fg + bg;
}

std::string& Screen::message_line(int i) {
  if (static_cast<int>(message_lines_.size()) <= i) {
    // Missing lines up to i are added as 256 blanks; growing the vector can move earlier strings,
    // so a returned reference lasts only until a larger i is asked for.
    message_lines_.resize(i + 1, std::string(kMessageLineLength, ' '));
  }
  return message_lines_[i];
}

}  // namespace helpbuild
