// The failure report that ends a builder run.
#include "failure_report.h"

#include <filesystem>
#include <utility>

#include "shown_text.h"

namespace helpbuild {

FailureReport::FailureReport(int number, std::string text,
                             std::vector<std::string> trace)
    : number_(number),
      line_("Error (" + std::to_string(number) + "): " + std::move(text)),
      trace_(std::move(trace)) {}

FailureReport FailureReport::ForFile(int number, std::string text, int unit,
                                     const std::string& path, int64_t line,
                                     std::vector<std::string> trace) {
  text += ", unit " + std::to_string(unit) + ", file " + AbsolutePath(path);
  if (line > 0) text += ", line " + std::to_string(line);
  return FailureReport(number, std::move(text), std::move(trace));
}

std::string FailureReport::Text() const {
  // Line by line, so that a line end inside a file name shows as one
  // substitute too.
  std::string out = ShownText(line_) + "\n";
  for (const std::string& routine : trace_) out += ShownText(routine) + "\n";
  return out;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return abs.lexically_normal().string();
}

}  // namespace helpbuild
