// Rounding to single precision at the store points: underflow and overflow.
#include "float_store.h"

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "failure_report.h"

namespace weather {
namespace {

TEST(StoreFloatTest, RoundsOnceToNearestEven) {
  EXPECT_EQ(0.1f, StoreFloat(0.1));
  // 1 + 2^-24 lies halfway between 1 and the next float: ties to even.
  EXPECT_EQ(1.0f, StoreFloat(1.0 + std::ldexp(1.0, -24)));
  EXPECT_EQ(std::numeric_limits<float>::max(),
            StoreFloat(std::numeric_limits<float>::max()));
}

TEST(StoreFloatTest, UnderflowGivesZeroAndReportsTheFirstTwo) {
  std::ostringstream report;
  ResetUnderflows(&report);
  // Subnormal results and results below the smallest subnormal alike.
  for (double value : {1e-40, -1e-39, 1e-50}) {
    EXPECT_EQ(0.0f, StoreFloat(value)) << value;
  }
  EXPECT_EQ(0.0f, StoreFloat(0.0));  // an exact zero is no underflow
  EXPECT_EQ(3, UnderflowCount());
  EXPECT_EQ("Warning (74): floating underflow\n"
            "Warning (74): floating underflow\n",
            report.str());
  ResetUnderflows(nullptr);
}

TEST(StoreFloatTest, OverflowAndNanEndTheRun) {
  struct Case { double value; int number; const char* line; };
  const Case kCases[] = {
      {1e39, 72, "Error (72): floating overflow"},
      {-1e39, 72, "Error (72): floating overflow"},
      {1.0 / 0.0, 72, "Error (72): floating overflow"},
      {std::nan(""), 65, "Error (65): floating invalid"},
  };
  for (const Case& c : kCases) {
    try {
      StoreFloat(c.value);
      ADD_FAILURE() << c.value << " stored";
    } catch (const Failure& failure) {
      EXPECT_EQ(c.number, failure.number()) << c.value;
      EXPECT_EQ(c.line, failure.Line()) << c.value;
    }
  }
}

}  // namespace
}  // namespace weather
