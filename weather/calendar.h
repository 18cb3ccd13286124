// Simulation calendar: leap years, day of the month and month of a day.
#ifndef WEATHER_CALENDAR_H_
#define WEATHER_CALENDAR_H_

#include <array>
#include <cstdint>

namespace weather {

// Days of a leap year before the first day of months 1..12, then the length
// of a leap year; element month - 1.
using CumulativeDays = std::array<int32_t, 13>;
constexpr CumulativeDays kCumulativeDays = {0,   31,  60,  91,  121, 152, 182,
                                            213, 244, 274, 305, 335, 366};

// Sets `leap_flag` to 1 in a common year and to `leap_value` in a leap year
// (Gregorian rule). The year is 64 bits wide so that the years after a
// first year near the 32-bit limit stay well defined.
void ALPYR(int64_t year, int32_t& leap_flag, int32_t leap_value);

// Sets `day_of_month` for `day_of_year`, which `month` (1..12) must hold.
void AICL(int32_t day_of_year, int32_t& day_of_month, int32_t month,
          const CumulativeDays& cumulative, int32_t leap_flag);

// Sets `month` to the month of `day_of_year`, searching upward from the
// current `month` only; 1 after the last day of the year.
void AXMON(int32_t day_of_year, int32_t& month, int32_t leap_flag,
           const CumulativeDays& cumulative);

}  // namespace weather

#endif  // WEATHER_CALENDAR_H_
