// The builder's settings files.
#include "settings_files.h"

#include "failure_report.h"

namespace helpbuild {

void ReadSettingsNumbers(const TextFile& file, const std::string& line,
                         int count, int32_t* values) {
  // Padding to count * 4 makes a short or empty line read as blank fields; columns past count * 4
  // are never looked at.
  const std::string padded =
      PadTo(line, static_cast<size_t>(count) * kSettingsNumberWidth);
  for (int k = 0; k < count; ++k) {
    const std::string_view field = std::string_view(padded).substr(
        k * kSettingsNumberWidth, kSettingsNumberWidth);
    // Field k covers columns 4k+1 to 4k+4; the first field that ReadIntegerField rejects throws,
    // naming the file's current line.
    if (!ReadIntegerField(field, values[k])) {
      throw FailureReport::ForFile(kInputConversionError, "input conversion error",
                                   file.unit(), file.path(), file.line_number(),
                                   file.trace());
    }
  }
}

std::optional<FileId> ReadColourSettings(std::array<ColourPair, 3>& pairs,
                                         ScreenWindow& window) {
  if (!FileExists("DEFCOLOR.DAT")) return std::nullopt;
  TextFile file("DEFCOLOR.DAT", kSettingsUnit, {"QLND"});
  for (ColourPair& pair : pairs) {
    int32_t values[2];
    ReadSettingsNumbers(file, file.ReadRequiredLine(), 2, values);
    pair = {values[0], values[1]};
  }
  int32_t line4[6];
  ReadSettingsNumbers(file, file.ReadRequiredLine(), 6, line4);
  window = {line4[0], line4[1], line4[2], line4[3]};
  return FileIdOf(file.path());
}

std::optional<FileId> ReadInstallSettings(std::array<ColourPair, 3>& pairs) {
  if (!FileExists("INSTALL.CFG")) return std::nullopt;
  TextFile file("INSTALL.CFG", kSettingsUnit, {"QLND"});
  const std::string first = PadTo(file.ReadRequiredLine(), 80);
  // Only the 18 characters of kMonochromeLine from column 1 are compared; anything after them is
  // ignored.
  if (first.compare(0, sizeof kMonochromeLine - 1, kMonochromeLine) == 0) {
    pairs = {ColourPair{15, 0}, ColourPair{0, 7}, ColourPair{0, 7}};
  }
  return FileIdOf(file.path());
}

}  // namespace helpbuild
