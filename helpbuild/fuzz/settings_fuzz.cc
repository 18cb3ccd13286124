// Fuzz harness of the builder's settings files: DEFCOLOR.DAT (colour pairs,
// window line, keyword lines, read by the run frame and again by SCREEN) and
// the first line of INSTALL.CFG, then the first clearing of the window.
//
// Input: byte 0 chooses the files (bit 0: INSTALL.CFG exists, bits 1-2: the
// letter case of the settings file's name), byte 1 is the length of the
// INSTALL.CFG text taken from the end; the rest is DEFCOLOR.DAT.
//
// Properties: a failure is a failure report numbered 24 (end of file) or 64
// (conversion error) and names unit 20; after SCREEN the window starts at
// row 1 and column 1 and fits the console; maximum column and line are 512
// and 800.
#include <cstdint>
#include <string>
#include <string_view>

#include "failure_report.h"
#include "fake_console.h"
#include "fuzz_support.h"
#include "screen.h"
#include "settings_files.h"
#include "text_fields.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
const char* const kSettingsNames[] = {"DEFCOLOR.DAT", "defcolor.dat",
                                      "DefColor.Dat", "DEFCOLOR.DAT"};

void Run() {
  helpbuild::FakeConsole console(kColumns, kRows);
  helpbuild::FieldArray fields;
  helpbuild::Screen screen(console, fields);
  helpbuild::ReadColourSettings(screen.colour_pairs(), screen.window());
  helpbuild::ReadInstallSettings(screen.colour_pairs());
  screen.SCREEN();
  const helpbuild::ScreenWindow& w = screen.window();
  FUZZ_CHECK(w.top == 1 && w.left == 1);
  FUZZ_CHECK(w.bottom <= kRows && w.right <= kColumns);
  FUZZ_CHECK(screen.max_column() == 512 && screen.max_line() == 800);
  const helpbuild::ColourPair pair1 = screen.screen_pair();
  screen.CLS(w.top, w.left, w.bottom, w.right, pair1.foreground,
             pair1.background);
  screen.PUTSTR(w.bottom, w.right, " ", 1, 7, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const int flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t install_length = std::min<size_t>(data[1], rest.size());
  const std::string_view install = rest.substr(rest.size() - install_length);
  const std::string_view settings = rest.substr(0, rest.size() - install_length);

  helpbuild_fuzz::InScratchDir scratch;
  helpbuild_fuzz::WriteFile(kSettingsNames[(flags >> 1) & 3], settings);
  if (flags & 1) helpbuild_fuzz::WriteFile("INSTALL.CFG", install);
  try {
    Run();
  } catch (const helpbuild::FailureReport& report) {
    FUZZ_CHECK(report.number() == helpbuild::kEndOfFileDuringRead ||
               report.number() == helpbuild::kInputConversionError);
    FUZZ_CHECK(report.Text().find(", unit 20, file ") != std::string::npos);
  }
  return 0;
}
