// Simulation calendar.
#include "calendar.h"

namespace weather {

void ALPYR(int32_t, int32_t& leap_flag, int32_t) { leap_flag = 1; }
void AICL(int32_t, int32_t& day_of_month, int32_t, const CumulativeDays&,
          int32_t) {
  day_of_month = 1;
}
void AXMON(int32_t, int32_t& month, int32_t, const CumulativeDays&) {
  month = 1;
}

}  // namespace weather
