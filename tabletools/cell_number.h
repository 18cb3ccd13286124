// Reading one numeric cell field of a table row.
#ifndef TABLETOOLS_CELL_NUMBER_H_
#define TABLETOOLS_CELL_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace tabletools {

// Decimals implied when a number field holds no decimal point.
constexpr int kImpliedDecimals = 2;

enum class NumberStatus {
  kOk,
  kInvalidCharacter,  // a character that cannot stand in a number
  kOutOfRange,        // magnitude too large for a float
};

struct NumberRead {
  NumberStatus status = NumberStatus::kOk;
  float value = 0.0f;
  // For kInvalidCharacter: offset of the offending character in the field.
  // For the other statuses: 0.
  int bad_offset = 0;
};

// Reads the text of one field as a number with two implied decimals, in one
// rounding to float. Any byte string is accepted (the result then says why it
// is not a number); nothing is allocated.
//
// Grammar, after every blank is removed:
//   [sign] [digits [. digits] | . digits | .] [exponent]  or  [sign] INF | NAN
//   exponent := (E|D|Q|e|d|q) [sign] digits  |  sign digits
// Without a decimal point the last two digits of the digit string are the
// decimals. The exponent scales the value after that.
//   "     12345"  -> 123.45          "1 2 3 4 5" -> 123.45
//   "         5"  -> 0.05            "  50000000" -> 500000.00
//   "   1.5E+07"  -> 15000000.0      "      15E3" -> 150.0
//   "    12345-2" -> 1.2345          "   1.5d2"   -> 150.0
//   "          "  -> 0.0             "         -" -> 0.0    "." -> 0.0
//   "      -inf"  -> -infinity       "  NaN"      -> not-a-number
//   "   1.2.3"    -> invalid at the second point
//   "       1,5"  -> invalid at the comma
//   "  Infinity"  -> invalid at the "i" after "Inf"
//   "    1.5E"    -> invalid at the "E" (an exponent needs digits)
//   "     E5"     -> invalid at the "E" (an exponent needs a number before it)
//   "   1.0E+39"  -> out of range        "1E-50" -> 0.0 (underflow is no error)
NumberRead ReadCellNumber(std::string_view field);

// The value ReadCellNumber gives for a field that holds nothing but digits,
// blanks and at most one point, found faster: digit_bits and point_bits mark
// the columns of its digits and its point (bit 0 the first column).
//   ("  12 345.6", digits at 2,3,5,6,7,9, point at 8) -> 12345.6
// REQUIRES: the field is of that form, at most 19 digits.
float ReadPlainCellNumber(std::string_view field, uint32_t digit_bits, uint32_t point_bits);

// The status ReadCellNumber would give, found with less work where the value
// is not needed.
NumberStatus CheckCellNumber(std::string_view field);

}  // namespace tabletools

#endif  // TABLETOOLS_CELL_NUMBER_H_
