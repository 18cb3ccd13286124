// Seeded uniform random streams and normal deviates.
#include "random_stream.h"

namespace weather {

float AUNIF(SeedArray& /*seeds*/, int32_t /*stream*/) { return 1.0f; }
float ADSTN(float /*u1*/, float /*u2*/) { return 0.0f; }

}  // namespace weather
