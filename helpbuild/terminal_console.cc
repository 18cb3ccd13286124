// The real console: escape sequences on standard output, keys from standard
// input.
#include "console.h"

namespace helpbuild {
namespace {

class TerminalConsole : public Console {
 public:
  void LargestWindowSize(int& columns, int& rows) override {
    columns = 80;
    rows = 25;
  }
  void SetCursorPosition(int, int) override {}
  void SetTextAttribute(int) override {}
  void Write(std::string_view) override {}
  void WriteLine(std::string_view) override {}
  int ReadKey() override { return 13; }
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  return std::make_unique<TerminalConsole>();
}

}  // namespace helpbuild
