// The failure report of the weather program.
#include "failure_report.h"

namespace weather {

Failure Failure::File(int number, std::string_view text, int unit,
                      std::string_view path) {
  std::string full(text);
  full += ", unit ";
  full += std::to_string(unit);
  full += ", file ";
  full += path;
  return Failure(number, std::move(full));
}

std::string Failure::Line() const {
  return "Error (" + std::to_string(number_) + "): " + text_;
}

void Failure::Print(std::ostream& err) const {
  err << Line() << '\n';
  for (const std::string& routine : trace_) err << routine << '\n';
  err.flush();
}

}  // namespace weather
