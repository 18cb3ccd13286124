// The builder's settings files: colour pairs and window from DEFCOLOR.DAT,
// the monochrome switch of INSTALL.CFG.
#ifndef HELPBUILD_SETTINGS_FILES_H_
#define HELPBUILD_SETTINGS_FILES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "file_names.h"
#include "screen.h"

namespace helpbuild {

constexpr int kSettingsUnit = 20;
constexpr int kSettingsNumberWidth = 4;
// The first line of INSTALL.CFG that turns the colours monochrome.
constexpr char kMonochromeLine[] = " Color Monitor :NO";  // 18 characters

// Reads `count` numeric input fields of 4 columns holding integers from the
// start of `line` (a short line reads as padded with blanks) into `values`.
// Throws FailureReport (64, input conversion error) naming `file` and its
// line when a field holds anything else.
//   "  15   0" -> 15, 0     "   7" with count 2 -> 7, 0
void ReadSettingsNumbers(const TextFile& file, const std::string& line,
                         int count, int32_t* values);

// When "DEFCOLOR.DAT" exists: colour pairs 1-3 from columns 1-8 of lines
// 1-3 (foreground, background) and the window from columns 1-16 of line 4
// (top, bottom, left, right; columns 17-24 are read but not used). Throws
// FailureReport on an end of file or conversion error in those lines.
// Returns the identity of the file read, or nullopt when there is none.
std::optional<FileId> ReadColourSettings(std::array<ColourPair, 3>& pairs,
                                         ScreenWindow& window);

// When "INSTALL.CFG" exists and its first line starts with exactly
// kMonochromeLine: pairs become (15, 0), (0, 7), (0, 7). Throws
// FailureReport when the file is empty. Returns the identity of the file
// read, or nullopt when there is none.
std::optional<FileId> ReadInstallSettings(std::array<ColourPair, 3>& pairs);

}  // namespace helpbuild

#endif  // HELPBUILD_SETTINGS_FILES_H_
