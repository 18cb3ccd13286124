// One day of generated weather.
#include "daily_generator.h"

namespace weather {

void DailyGenerator::WRWD(const GeneratorParams&, DayTable&,
                          const StreamNumbers&, SeedArray&, int32_t, int32_t) {}
void DailyGenerator::WGN(const GeneratorParams&, const DayTable&,
                         ResidualPair&, float&, float&, const StreamNumbers&,
                         SeedArray&, int32_t, int32_t) {}
void DailyGenerator::WTAIR(const GeneratorParams&, DayTable&, DayTable&,
                           const ResidualPair&, float, int32_t, int32_t) {}

}  // namespace weather
