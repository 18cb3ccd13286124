// One day of generated weather.
#include "daily_generator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace weather {
namespace {

// The seed whose next step is `target`: 1407677000 is 16807^-1 mod 2^31 - 1.
int32_t SeedBefore(int32_t target) {
  return static_cast<int32_t>(static_cast<int64_t>(target) * 1407677000 %
                              2147483647);
}

// A month (January) with the given wet probabilities; rain 5.0 per wet day.
GeneratorParams WetParams(float after_dry, float after_wet) {
  GeneratorParams params;
  params.wet_probability[0][0] = after_dry;
  params.wet_probability[1][0] = after_wet;
  params.rain_per_wet_day[0] = 5.0f;
  return params;
}

// One decision from state "dry" (a fresh generator) with the stream-1 uniform
// that `next_seed` gives.
bool FirstDecisionWet(float after_dry, int32_t next_seed) {
  DailyGenerator gen;
  SeedArray seeds = kInitialSeeds;
  seeds[0] = SeedBefore(next_seed);
  DayTable rain{};
  gen.WRWD(WetParams(after_dry, 0.0f), rain, kStreamNumbers, seeds, 1, 1);
  return gen.wet_dry_state() == 2;
}

TEST(WrwdTest, Threshold) {
  // Seed 2147483646 gives u = 1.0, so t = 0; seed 1 gives u = 2^-31, t = 1.
  constexpr int32_t kTopSeed = 2147483646;
  constexpr int32_t kBottomSeed = 1;
  // A seed whose uniform lies near 0.9985: t near 0.0015 has the binade of
  // 0.001, so a table value can make P + 0.001 equal t exactly.
  constexpr int32_t kNearOneSeed = 2144262487;
  SeedArray probe = {SeedBefore(kNearOneSeed), 1, 1};
  const float t = static_cast<float>(1.0 - AUNIF(probe, 1));
  const float p_equal =
      static_cast<float>(static_cast<double>(t) - static_cast<double>(0.001f));
  ASSERT_EQ(static_cast<double>(t),
            static_cast<double>(p_equal) + static_cast<double>(0.001f));

  struct Case { float after_dry; int32_t next_seed; bool want_wet; };
  const Case kCases[] = {
      {0.0f, kTopSeed, true},      // t = 0: always wet
      {-0.001f, kTopSeed, true},   // P + 0.001 exactly t = 0
      {-0.0011f, kTopSeed, false},
      {0.999f, kBottomSeed, true}, // t = 1 needs P + 0.001 >= 1
      {0.998f, kBottomSeed, false},
      {p_equal, kNearOneSeed, true},  // equality is wet
      {std::nextafter(p_equal, -1.0f), kNearOneSeed, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want_wet, FirstDecisionWet(c.after_dry, c.next_seed))
        << "P " << c.after_dry << " seed " << c.next_seed;
  }
}

TEST(WrwdTest, FirstWetAmountFromInitialSeeds) {
  DailyGenerator gen;
  SeedArray seeds = kInitialSeeds;
  DayTable rain{};
  // t = 0.577062845 from u = 0.422937155: 0.5 + 0.001 stays dry and draws
  // nothing from stream 3.
  gen.WRWD(WetParams(0.5f, 0.0f), rain, kStreamNumbers, seeds, 4, 1);
  EXPECT_EQ(0.0f, rain[3]);
  EXPECT_EQ(1, gen.wet_dry_state());
  EXPECT_EQ(kInitialSeeds[2], seeds[2]);

  // The first wet decision draws v = 0.399087757; a^1.3 = 0.895464474 with
  // the exponent as the float 1.3.
  gen.WRWD(WetParams(1.0f, 0.0f), rain, kStreamNumbers, seeds, 5, 1);
  EXPECT_EQ(4.47732258f, rain[4]);
  EXPECT_EQ(2, gen.wet_dry_state());
  EXPECT_EQ(857034417, seeds[2]);
  EXPECT_EQ(kInitialSeeds[1], seeds[1]);
}

TEST(WrwdTest, WetDecisionWithZeroAmount) {
  struct Case { int32_t next_rain_seed; float rain_per_wet_day; };
  const Case kCases[] = {{2147483646, 5.0f},   // v = 1.0: ln v = 0
                         {857034417, 0.0f}};
  for (const Case& c : kCases) {
    DailyGenerator gen;
    SeedArray seeds = kInitialSeeds;
    seeds[2] = SeedBefore(c.next_rain_seed);
    GeneratorParams params = WetParams(1.0f, 1.0f);
    params.rain_per_wet_day[0] = c.rain_per_wet_day;
    DayTable rain;
    rain.fill(9.0f);
    gen.WRWD(params, rain, kStreamNumbers, seeds, 1, 1);
    EXPECT_EQ(0.0f, rain[0]) << c.next_rain_seed;
    EXPECT_EQ(2, gen.wet_dry_state()) << c.next_rain_seed;
  }
}

// The state picks the row: after a dry day the "always wet" row, after a
// wet day the "never wet" row, so the days alternate.
TEST(WrwdTest, StateSelectsRow) {
  DailyGenerator gen;
  SeedArray seeds = kInitialSeeds;
  DayTable rain{};
  const GeneratorParams params = WetParams(1.0f, -1.0f);
  for (int32_t day = 1; day <= 6; ++day) {
    gen.WRWD(params, rain, kStreamNumbers, seeds, day, 1);
    EXPECT_EQ(day % 2 == 1 ? 2 : 1, gen.wet_dry_state()) << "day " << day;
  }
}

// The routines draw through the stream table, not by a fixed stream number.
TEST(DailyGeneratorTest, DrawsThroughStreamTable) {
  const StreamNumbers kStreams = {3, 1, 2};  // decision 3, deviates 1, rain 2
  DailyGenerator gen;
  SeedArray seeds = kInitialSeeds;
  DayTable rain{};
  gen.WRWD(WetParams(1.0f, 1.0f), rain, kStreams, seeds, 1, 1);
  SeedArray want = kInitialSeeds;
  AUNIF(want, 3);
  AUNIF(want, 2);
  EXPECT_EQ(want, seeds);

  ResidualPair residuals{};
  float day_mean_max = 0.0f;
  float carried = 0.5f;
  gen.WGN(WetParams(1.0f, 1.0f), rain, residuals, day_mean_max, carried,
          kStreams, seeds, 1, 1);
  AUNIF(want, 1);
  AUNIF(want, 1);
  EXPECT_EQ(AUNIF(want, 1), carried);
  EXPECT_EQ(want, seeds);
}

TEST(WgnTest, DayMeanMaximum) {
  struct Case { float mean_max, mean_min, fraction, want_dry, want_wet; };
  const Case kCases[] = {
      {20.0f, 10.0f, 0.4f, 22.0f, 17.0f},
      // h = 6.59999943 is rounded before both uses
      {25.3f, 12.1f, 0.37f, 27.7419987f, 21.1419983f},
  };
  for (const Case& c : kCases) {
    for (bool wet : {false, true}) {
      GeneratorParams params;
      params.mean_max[5] = c.mean_max;
      params.mean_min[5] = c.mean_min;
      params.wet_fraction[5] = c.fraction;
      DayTable rain{};
      rain[9] = wet ? 0x1p-149f : 0.0f;  // any positive amount is wet
      DailyGenerator gen;
      SeedArray seeds = kInitialSeeds;
      ResidualPair residuals{};
      float day_mean_max = 0.0f;
      float carried = 0.5f;
      gen.WGN(params, rain, residuals, day_mean_max, carried, kStreamNumbers,
              seeds, 6, 10);
      EXPECT_EQ(wet ? c.want_wet : c.want_dry, day_mean_max)
          << c.mean_max << " " << c.mean_min << " " << c.fraction
          << (wet ? " wet" : " dry");
    }
  }
}

TEST(WgnTest, FirstTwoResidualPairsFromInitialSeeds) {
  DailyGenerator gen;
  SeedArray seeds = kInitialSeeds;
  float carried = AUNIF(seeds, kStreamNumbers[1]);  // the driver's first draw
  EXPECT_EQ(0.907495975f, carried);
  const GeneratorParams params;
  const DayTable rain{};
  ResidualPair residuals{};
  float day_mean_max = 0.0f;

  struct Step { float carried_after; ResidualPair want; };
  const Step kSteps[] = {
      {0.302062482f, {-0.0733962581f, -0.774944484f}},
      {0.513922513f, {0.00169799477f, -0.580118895f}},
  };
  for (int i = 0; i < 2; ++i) {
    gen.WGN(params, rain, residuals, day_mean_max, carried, kStreamNumbers,
            seeds, 1, i + 1);
    EXPECT_EQ(kSteps[i].carried_after, carried) << "call " << i + 1;
    EXPECT_EQ(kSteps[i].want, residuals) << "call " << i + 1;
    EXPECT_EQ(kSteps[i].want, gen.previous_residuals()) << "call " << i + 1;
  }
  EXPECT_EQ(kInitialSeeds[0], seeds[0]);
  EXPECT_EQ(kInitialSeeds[2], seeds[2]);
}

TEST(WtairTest, Temperatures) {
  struct Case {
    float spread_max, spread_min, day_mean_max, mean_min;
    ResidualPair residuals;
    float want_max, want_min;
  };
  const Case kCases[] = {
      {3.0f, 2.0f, 22.0f, 10.0f, {1.0f, -2.0f}, 25.0f, 6.0f},
      // A minimum above the maximum is pulled below it.
      {1.0f, 0.0f, -10.0f, 100.0f, {0.0f, 0.0f}, -10.0f, -12.0f},
      {1.0f, 0.0f, 10.0f, 100.0f, {0.0f, 0.0f}, 10.0f, 8.0f},
      {1.0f, 0.0f, 0.0f, 100.0f, {0.0f, 0.0f}, 0.0f, 0.0f},
      {1.0f, 0.0f, 7.3f, 100.0f, {0.0f, 0.0f}, 7.3f, 5.84000015f},
      // An equal minimum stays.
      {1.0f, 0.0f, 7.3f, 7.3f, {0.0f, 0.0f}, 7.3f, 7.3f},
  };
  for (const Case& c : kCases) {
    GeneratorParams params;
    params.spread_max[11] = c.spread_max;
    params.spread_min[11] = c.spread_min;
    params.mean_min[11] = c.mean_min;
    DayTable daily_min{}, daily_max{};
    DailyGenerator::WTAIR(params, daily_min, daily_max, c.residuals,
                          c.day_mean_max, 12, 31);
    EXPECT_EQ(c.want_max, daily_max[30]) << c.day_mean_max << " " << c.mean_min;
    EXPECT_EQ(c.want_min, daily_min[30]) << c.day_mean_max << " " << c.mean_min;
  }
}

}  // namespace
}  // namespace weather
