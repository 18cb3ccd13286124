// Uniform random streams and normal deviates.
#include "random_stream.h"

#include <gtest/gtest.h>

namespace weather {
namespace {

TEST(AunifTest, FirstThreeDrawsOfEachStream) {
  struct Draw { int32_t seed; float uniform; };
  // Seeds and uniforms of the first three draws from the initial seeds.
  const Draw kDraws[3][3] = {
      {{908250607, 0.422937155f}, {654188973, 0.304630488f},
       {1985280218, 0.924468160f}},
      {{1948832765, 0.907495975f}, {611697311, 0.284843743f},
       {792487788, 0.369030893f}},
      {{857034417, 0.399087757f}, {1004626090, 0.467815489f},
       {1234261916, 0.574747980f}},
  };
  for (int32_t stream = 1; stream <= 3; ++stream) {
    SeedArray seeds = kInitialSeeds;
    for (int i = 0; i < 3; ++i) {
      const Draw& want = kDraws[stream - 1][i];
      EXPECT_EQ(want.uniform, AUNIF(seeds, stream))
          << "stream " << stream << " draw " << i + 1;
      EXPECT_EQ(want.seed, seeds[stream - 1])
          << "stream " << stream << " draw " << i + 1;
      // The other two streams never move.
      for (int other = 0; other < 3; ++other) {
        if (other != stream - 1) {
          EXPECT_EQ(kInitialSeeds[other], seeds[other]);
        }
      }
    }
  }
}

TEST(AunifTest, SpecialSeeds) {
  struct Case { int32_t seed; int32_t want_seed; float want_uniform; };
  const Case kCases[] = {
      {1, 16807, 7.82636926e-6f},
      {127773, 2147480811, 0.999998689f},  // negative intermediate -2836
      {739806647, 2147483646, 1.0f},       // top of the range: exactly 1
      {2147483646, 2147466840, 0.999992192f},
      {1407677000, 1, 4.656612873e-10f},   // new seed 1: 2^-31, never 0
  };
  for (const Case& c : kCases) {
    SeedArray seeds = {c.seed, c.seed, c.seed};
    EXPECT_EQ(c.want_uniform, AUNIF(seeds, 2)) << "seed " << c.seed;
    EXPECT_EQ(c.want_seed, seeds[1]) << "seed " << c.seed;
  }
  EXPECT_EQ(0x1p-31f, 4.656612873e-10f);
}

TEST(AdstnTest, Deviates) {
  struct Case { float u1, u2, want; };
  const Case kCases[] = {
      {0.5f, 1.0f, 1.17741001f},
      {0.5f, 0.5f, -1.17741001f},
      {0.5f, 0.25f, 8.88919871e-8f},  // 6.283185 x 0.25 lies just below pi/2
      {0x1p-31f, 1.0f, 6.5555415f},   // largest magnitude
      {0.907495975f, 0.284843743f, -0.095692642f},
      {0.284843743f, 0.369030893f, -1.07782364f},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, ADSTN(c.u1, c.u2)) << c.u1 << ", " << c.u2;
  }
  for (float u2 : {0x1p-31f, 0.3f, 0.75f, 1.0f}) {
    EXPECT_EQ(0.0f, ADSTN(1.0f, u2)) << u2;  // ln 1 = 0; either sign of zero
  }
}

}  // namespace
}  // namespace weather
