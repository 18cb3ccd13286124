// The failure report that ends a table tool's run.
#include "failure_report.h"

#include <cstring>
#include <new>

namespace tabletools {

std::string SystemErrorText(int err) {
  std::string text = std::strerror(err);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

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

int RunMainRoutine(const char* memory_message, std::ostream& out,
                   std::ostream& err, const std::function<int()>& body) {
  FailureReport report;
  try {
    return body();
  } catch (FailureReport& thrown) {
    report = std::move(thrown);
  } catch (const std::bad_alloc&) {
    report.level = kLevelFatal;
    report.message = memory_message;
  }
  out.flush();
  report.trace.push_back("MAIN__");
  PrintFailureReport(report, err);
  return report.level;
}

}  // namespace tabletools
