// Numeric input fields of fixed-column records, and the fixed-width number
// fields of the builder's status rows and check messages.
#ifndef HELPBUILD_NUMERIC_FIELDS_H_
#define HELPBUILD_NUMERIC_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace helpbuild {

// Integer input fields are read by ReadIntegerField (text_fields.h).

// Reads a real input field with `decimals` implied decimals: blanks, one sign
// before the digits, digits and at most one decimal point. Blanks anywhere in
// it are ignored; an all-blank field (or only a sign) reads as 0. A field
// without a decimal point takes its last `decimals` digits as decimals. The
// decimal value is rounded once to single precision. Returns false for any
// other character (an exponent letter or a sign after a digit included), a
// second point, or a point without a digit.
//   ReadRealField("  12345 ", 3) -> 12.345f     ReadRealField("  12.5  ", 3) -> 12.5f
//   ReadRealField("-1      ", 3) -> -0.001f     ReadRealField("1.5E2   ", 3) -> false
//   ReadRealField("12-5    ", 3) -> false       ReadRealField("1.2.3   ", 3) -> false
bool ReadRealField(std::string_view field, int decimals, float& value);

// `value` right-justified in `width` columns; asterisks over the whole field
// when it does not fit.
//   FormatInteger(42, 5) -> "   42"     FormatInteger(123456, 5) -> "*****"
std::string FormatInteger(int64_t value, int width);

// `value` right-justified in `width` columns with `decimals` decimals, the
// exact float value rounded with ties to the even digit; a 0 before the point
// when the magnitude is below 1 and the field has room; no minus sign when the
// rounded value is zero; asterisks over the field when it does not fit.
//   FormatFixed(2.0f, 13, 4)     -> "       2.0000"
//   FormatFixed(-0.00001f, 8, 4) -> "  0.0000"   (rounds to zero: no sign)
//   FormatFixed(-0.5f, 6, 4)     -> "-.5000"     (no room for the 0)
//   FormatFixed(1.0e9f, 13, 4)   -> "*************"
std::string FormatFixed(float value, int width, int decimals);

}  // namespace helpbuild

#endif  // HELPBUILD_NUMERIC_FIELDS_H_
