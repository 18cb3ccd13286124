// Fixed-point rendering of a float in a field of fixed width, as the
// maximum file writes its values.
#ifndef TABLETOOLS_FIXED_FIELD_H_
#define TABLETOOLS_FIXED_FIELD_H_

namespace tabletools {

// Significant digits taken from a float; later digit positions print 0.
constexpr int kSignificantDigits = 9;

// Writes `value` right-justified into out[0..width) with `decimals` decimals
// (no terminating NUL). The exact float value is rounded once, half away from
// zero, at the last digit printed: the d-th decimal, or the 9th significant
// digit when that comes earlier. A 0 stands before the point when the
// magnitude is below 1 and there is room; a value that rounds to zero has no
// minus sign; a value that does not fit gives asterisks over the whole field.
// Not-a-number and infinity are written as "NaN" and "Inf", with "-" before
// them when the sign is negative, from the first column, the rest blank.
// REQUIRES: 1 <= decimals <= 4, 1 <= width <= 14.
//   (1234567.89f, 12, 2) -> "  1234567.88"   (the float is 1234567.875)
//   (0.125f, 12, 2)      -> "        0.13"   (an exact tie goes away from 0)
//   (1.005f, 12, 2)      -> "        1.00"   (the float is 1.00499999...)
//   (123456789.f, 12, 2) -> "123456792.00"   (the float; 9 digits, then 0s)
//   (987654321.f, 12, 2) -> "987654336.00"
//   (999999999.f, 12, 2) -> "************"   (the float is 1e9)
//   (-99999992.f, 12, 2) -> "-99999992.00"
//   (-0.001f, 12, 2)     -> "        0.00"
//   (-0.005f, 12, 2)     -> "        0.00"   (the float is -0.00499999988...)
//   (-0.125f, 12, 2)     -> "       -0.13"
//   (-NaN, 12, 2)        -> "-NaN        "
void FormatFixedField(float value, int width, int decimals, char* out);

}  // namespace tabletools

#endif  // TABLETOOLS_FIXED_FIELD_H_
