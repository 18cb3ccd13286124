// The failure report that ends a table tool's run.
#include "failure_report.h"

namespace tabletools {

const char* SeverityWord(int level) {
  if (level <= kLevelWarning) return "Warning";
  if (level <= kLevelError) return "Error";
  if (level <= kLevelSerious) return "Serious";
  return "Fatal";
}

void PrintFailureReport(const FailureReport& report, std::ostream& err) {
  err << SeverityWord(report.level) << " (" << report.level << "): " << report.message << '\n';
  for (const std::string& line : report.details) err << line << '\n';
  err << "Trace:\n";
  for (const std::string& routine : report.trace) err << "  " << routine << '\n';
  err.flush();
}

}  // namespace tabletools
