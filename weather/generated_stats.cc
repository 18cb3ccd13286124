// Monthly statistics of the generated days.
#include "generated_stats.h"

namespace weather {

void GeneratedStats::Clear() {}
void GeneratedStats::CountMonthLength(int32_t, int32_t) {}
void GeneratedStats::RecordAdjustedDay(int32_t, float, float, float) {}
void GeneratedStats::AddMonthSums(int32_t, float, float, float) {}
FinalStats GeneratedStats::Finish(int32_t) const { return FinalStats(); }

}  // namespace weather
