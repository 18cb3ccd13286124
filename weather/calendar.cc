// Simulation calendar.
#include "calendar.h"

namespace weather {

void ALPYR(int64_t year, int32_t& leap_flag, int32_t leap_value) {
  leap_flag = 1;
  // Gregorian rule; C++ remainders of negative multiples are 0 as well.
  const bool leap = (year % 100 != 0) ? (year % 4 == 0) : (year % 400 == 0);
  if (leap) leap_flag = leap_value;
}

void AICL(int32_t day_of_year, int32_t& day_of_month, int32_t month,
          const CumulativeDays& cumulative, int32_t leap_flag) {
  // The table counts a 29-day February: from March on a common year has
  // `leap_flag` days fewer before the month.
  day_of_month = day_of_year - cumulative[month - 1];
  if (month >= 3) day_of_month += leap_flag;
}

void AXMON(int32_t day_of_year, int32_t& month, int32_t leap_flag,
           const CumulativeDays& cumulative) {
  if (day_of_year <= cumulative[1]) {
    month = 1;
    return;
  }
  // Upward only: month m ends on day cumulative[m] - leap_flag (entry m + 1).
  for (int32_t m = month; m <= 12; ++m) {
    if (day_of_year <= cumulative[m] - leap_flag) {
      month = m;
      return;
    }
  }
  month = 1;  // after the last day of the year
}

}  // namespace weather
