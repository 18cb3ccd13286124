// Rounding of computed values to single precision where they are stored.
#include "float_store.h"

#include <cmath>
#include <limits>

#include "failure_report.h"

namespace weather {
namespace {

constexpr int kReportedUnderflows = 2;

std::ostream* underflow_report = nullptr;
int underflow_count = 0;

void CountUnderflow() {
  ++underflow_count;
  if (underflow_count <= kReportedUnderflows && underflow_report != nullptr) {
    *underflow_report << "Warning (74): floating underflow\n";
    underflow_report->flush();
  }
}

}  // namespace

float StoreFloat(double value) {
  const float stored = static_cast<float>(value);
  if (std::isnan(stored)) throw Failure(kNoValue, "floating invalid");
  if (std::isinf(stored)) throw Failure(kFloatOverflow, "floating overflow");
  if (stored != 0.0f &&
      std::fabs(stored) < std::numeric_limits<float>::min()) {
    CountUnderflow();
    return std::signbit(stored) ? -0.0f : 0.0f;
  }
  // A double far below the smallest subnormal rounds to zero in the cast: it
  // underflowed all the same.
  if (stored == 0.0f && value != 0.0) CountUnderflow();
  return stored;
}

void ResetUnderflows(std::ostream* report) {
  underflow_report = report;
  underflow_count = 0;
}

int UnderflowCount() { return underflow_count; }

}  // namespace weather
