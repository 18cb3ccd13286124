// Rounding of computed values to single precision where they are stored.
#include "float_store.h"

#include <cmath>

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

float StoreUnusualFloat(float stored) {
  if (std::isnan(stored)) throw Failure(kNoValue, "floating invalid");
  if (std::isinf(stored)) throw Failure(kFloatOverflow, "floating overflow");
  // A subnormal result, or a double so far below the smallest subnormal
  // that the cast gave zero: an underflow either way.
  CountUnderflow();
  return std::copysign(0.0f, stored);
}

void ResetUnderflows(std::ostream* report) {
  underflow_report = report;
  underflow_count = 0;
}

int UnderflowCount() { return underflow_count; }

}  // namespace weather
