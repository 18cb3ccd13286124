// Rounding of computed values to single precision where they are stored.
#ifndef WEATHER_FLOAT_STORE_H_
#define WEATHER_FLOAT_STORE_H_

#include <cmath>
#include <limits>
#include <ostream>

namespace weather {

// Rounds `value` to the nearest float (ties to even), as every stored result
// of the weather program is rounded. A nonzero result whose magnitude is below
// the smallest normal float is an underflow: it becomes 0.0 (with the sign of
// `value`), and the first two underflows of a run are reported, one line each,
// on the stream given to ResetUnderflows. A result beyond the float range
// (an infinity, also one from a division by zero) or a NaN cannot be stored:
// it ends the run with Failure 72 (floating overflow) or 65 (floating
// invalid), so no output file ever holds one.
//   StoreFloat(0.1) -> 0.1f;  StoreFloat(1e-40) -> 0.0f (underflow)
//   StoreFloat(1e39) -> throws Failure 72
inline float StoreFloat(double value);

// The stored results StoreFloat does not simply return: a NaN, an infinity,
// a subnormal or a zero from a nonzero value.
float StoreUnusualFloat(float stored);

inline float StoreFloat(double value) {
  const float stored = static_cast<float>(value);
  const float magnitude = std::fabs(stored);
  // A normal float (a NaN fails both tests), or an exact zero.
  if ((magnitude >= std::numeric_limits<float>::min() &&
       magnitude <= std::numeric_limits<float>::max()) ||
      value == 0.0) {
    return stored;
  }
  return StoreUnusualFloat(stored);
}

// Starts a run: no underflow seen yet; reports go to `report` (may be null).
void ResetUnderflows(std::ostream* report);

// Number of underflows since the last ResetUnderflows.
int UnderflowCount();

}  // namespace weather

#endif  // WEATHER_FLOAT_STORE_H_
