// Fixed-column fields of the output records: fixed-point, integer and text.
#ifndef WEATHER_FIXED_POINT_H_
#define WEATHER_FIXED_POINT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace weather {

// Appends `value` in a field of `width` columns with `decimals` decimals,
// right-justified. The exact float value is rounded with ties to the even
// digit; a magnitude below 1 gets a 0 before the point when the field has
// room; a value that rounds to zero has no minus sign; a value that does not
// fit, and a NaN or an infinity, fills the field with asterisks.
//   FormatFixed(0.125f, 5, 2)   -> " 0.12"   (an exact tie goes to even)
//   FormatFixed(-45.678f, 6, 2) -> "-45.68"
//   FormatFixed(-100.0f, 6, 2)  -> "******"
//   FormatFixed(-0.001f, 6, 2)  -> "  0.00"
//   FormatFixed(0.5f, 4, 3)     -> ".500"    (no room for the 0)
// REQUIRES: width >= 1, 0 <= decimals < width.
void AppendFixed(std::string& out, float value, int width, int decimals);
std::string FormatFixed(float value, int width, int decimals);

// Fields up to this width with up to this many decimals are built with
// integer arithmetic. A float it cannot scale is at least 2^52: 16 digits
// and a point, too wide for such a field.
constexpr int kMaxFastWidth = 16;
constexpr int kMaxFastDecimals = 3;

// The field of AppendFixed written to field[0, width).
// REQUIRES: 1 <= width <= kMaxFastWidth, 0 <= decimals <= kMaxFastDecimals,
// decimals < width.
void WriteFixed(char* field, float value, int width, int decimals);

// The same field, rendered through the C library's "%.*f". AppendFixed gives
// the same bytes with integer arithmetic (checked on every float for each
// field of the output records); this is the reference it is checked against.
void AppendFixedByPrintf(std::string& out, float value, int width,
                         int decimals);

// Appends `value` right-justified in `width` columns, asterisks when it
// does not fit.
//   FormatInteger(1990, 4) -> "1990";  FormatInteger(-12, 4) -> " -12";
//   FormatInteger(10000, 4) -> "****"
void AppendInteger(std::string& out, int64_t value, int width);
// The same written to field[0, width).  REQUIRES: width >= 1.
void WriteInteger(char* field, int64_t value, int width);
std::string FormatInteger(int64_t value, int width);

// Appends `text` right-justified in `width` columns; a longer text gives its
// first `width` characters.
//   AppendText(out, "TMX", 4) appends " TMX"
void AppendText(std::string& out, std::string_view text, int width);

}  // namespace weather

#endif  // WEATHER_FIXED_POINT_H_
