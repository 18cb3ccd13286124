// Line-level rules of the format-file reader.
#include "variable_entry.h"

#include "numeric_fields.h"
#include "text_fields.h"

namespace helpbuild {
namespace {

constexpr int kDashTargetColumn = 16;   // where the dash rule puts the "-"
constexpr int kMovedTextLength = 64;    // columns 16-79
constexpr int kSubscriptColumns = 8;    // a subscript starts in columns 1-8

}  // namespace

// Cuts to the first 80 characters, then pads with blanks, so the rules below can index columns
// 1-80 with no length check; an empty line becomes 80 blanks.
std::string Line80(std::string_view line) {
  std::string out(line.substr(0, kLineLength));
  out.resize(kLineLength, ' ');
  return out;
}

// Only the leading columns are compared, so whatever follows the directive word is left to the
// caller.
LineKind KindOf(std::string_view line80) {
  if (line80.substr(0, 9) == "#TIMEDATE") return LineKind::kTimeDate;
  if (line80.substr(0, 7) == "#REPEAT") return LineKind::kRepeat;
  if (line80.substr(0, 5) == "#LOOP") return LineKind::kLoop;
  return LineKind::kOther;
}

bool IsBlankLine(std::string_view line80) {
  return line80.find_first_not_of(' ') == std::string_view::npos;
}

// Expects the 80-column form from Line80, so columns 4-80 exist to be checked for blanks.
bool IsEodLine(std::string_view line80) {
  return line80.substr(0, 3) == "EOD" && IsBlankLine(line80.substr(3));
}

void ApplyDashRule(std::string& line) {
  const size_t dash = line.find('-');
  if (dash == std::string::npos) return;
  const int d = static_cast<int>(dash) + 1;  // 1-based column D
  // The text from the dash on is set aside before the line is blanked from the dash to the end. A
  // dash in column 2 sets aside 79 characters, and only the first 64 are written back.
  std::string moved = line.substr(dash);     // columns D-80
  moved.resize(kMovedTextLength, ' ');
  line.replace(dash, std::string::npos, kLineLength - dash, ' ');
  line.replace(kDashTargetColumn - 1, kMovedTextLength, moved);
  line[kLineLength - 1] = ' ';
  // Columns 1 to D as they now stand; for D above 16 that takes in the first
  // D - 15 characters of the moved text.
  std::string head = line.substr(0, d);
  // CAPS lowers only A-Z, so the dash and any other character in columns 1 to D stay as they are.
  CAPS(head);
  line.replace(0, d, head.substr(0, d));
}

std::string Subscript(int32_t repeat_level, int32_t outer_pass,
                      int32_t pass) {
  std::string text = "(";
  if (repeat_level == 2) {
    // Only level 2 takes the one-number form; every other level, including levels below 2, takes
    // "(i,j)", so the longest result is "(999,9999)" with 10 characters.
    if (pass < 0 || pass > 9999) return "";
  } else {
    if (outer_pass < 0 || outer_pass > 999 || pass < 0 || pass > 9999) {
      return "";
    }
    text += std::to_string(outer_pass);
    text += ',';
  }
  text += std::to_string(pass);
  text += ')';
  return text;
}

void WriteSubscript(std::string& line, std::string_view subscript) {
  if (subscript.empty()) return;
  // The search stops at column 8, so at most 10 characters end by column 17. The replace
  // overwrites as many characters as the subscript has, and resize restores 80 columns when a
  // shorter line grew.
  const size_t k = line.substr(0, kSubscriptColumns).find_first_of(" (");
  if (k == std::string::npos) return;
  line.replace(k, subscript.size(), subscript);
  line.resize(kLineLength, ' ');
}

bool ReadNumbersLine(std::string_view line80, NumbersLine& numbers) {
  const std::string line = Line80(line80);
  auto real = [&line](int column, float& value) {
    return ReadRealField(std::string_view(line).substr(column - 1,
                                                       kRealFieldWidth),
                         kRealDecimals, value);
  };
  // Integer field `k` (1-based) of the eight after the two reals.
  auto integer = [&line](int k, int32_t& value) {
    // Integer field k starts after the 16 real columns: k = 1 gives column 17, and k = 8 gives
    // column 45, which ends the read at column 48.
    const int column = 2 * kRealFieldWidth + (k - 1) * kIntegerFieldWidth + 1;
    return ReadIntegerField(
        std::string_view(line).substr(column - 1, kIntegerFieldWidth), value);
  };
  // Fields go into a local copy first, so on any failure the caller's numbers stay as they were.
  NumbersLine n;
  if (!real(1, n.real_min) || !real(9, n.real_max) ||
      !integer(1, n.int_min) || !integer(2, n.int_max) ||
      !integer(3, n.conversion_code) || !integer(4, n.screen_line) ||
      !integer(5, n.screen_column) || !integer(6, n.field_length) ||
      !integer(7, n.format_code) || !integer(8, n.zero_option)) {
    return false;
  }
  numbers = n;
  return true;
}

bool ReadTimeDate(std::string_view line80, int32_t& first, int32_t& second) {
  const std::string line = Line80(line80);
  int32_t a = 0;
  int32_t b = 0;
  // Columns 10-13 and 14-17. The outputs are set only once both fields read.
  if (!ReadIntegerField(std::string_view(line).substr(9, 4), a) ||
      !ReadIntegerField(std::string_view(line).substr(13, 4), b)) {
    return false;
  }
  first = a;
  second = b;
  return true;
}

}  // namespace helpbuild
