// The builder's screen layer: settings file, window, coloured text at a row
// and column, cleared rectangles, message boxes and keys.
#ifndef HELPBUILD_SCREEN_H_
#define HELPBUILD_SCREEN_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "file_names.h"
#include "text_fields.h"

namespace helpbuild {

constexpr int32_t kMaxColumn = 512;
constexpr int32_t kMaxLine = 800;
constexpr int kMessageLineLength = 256;
constexpr int kConsoleMessageWidth = 80;

// Rows and columns of the console, 1-based.
struct ScreenWindow {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t left = 0;
  int32_t right = 0;
};

// Foreground and background colour numbers 0-15.
struct ColourPair {
  int32_t foreground = 0;
  int32_t background = 0;
};

// Settings kept for the data-file editor; nothing in the builder reads them.
struct EditorSettings {
  int32_t backup = 0;
  int32_t search = 0;
  int32_t delete_setting = 0;
  int32_t insert = 0;
  int32_t language = 0;
  char srchar = '\0';
  std::string soil_directory = std::string(80, '\0');
  std::string weather_directory = std::string(80, '\0');
  std::string wind_directory = std::string(80, '\0');
  std::string data_directory = std::string(80, '\0');
  std::string program_directory = std::string(80, '\0');
  std::string editor_directory = std::string(80, '\0');
};

class Screen {
 public:
  // `fields` is the builder's field array, which SCREEN uses as scratch.
  Screen(Console& console, FieldArray& fields);

  // SCREEN: reads the settings file "defcolor.dat" of the current directory
  // (when it exists), sets the maximum column and line, corrects the window
  // and sizes it to the largest console window. A window without rows or
  // columns (bottom row or right column 0 or less after the correction, as
  // without a settings file and without a window given before) is replaced
  // by the largest console window, so that the boxes and their prompt show.
  // Throws FailureReport on an end of file or conversion error in lines 1-4.
  // Returns the identity of the settings file read, or nullopt when there is
  // none (it may be another file than the "DEFCOLOR.DAT" of
  // ReadColourSettings, where both spellings exist).
  std::optional<FileId> SCREEN();

  void POSCUR(int32_t row, int32_t column);
  // Writes max(count, 0) characters of `text` (blank-padded when shorter)
  // at (row, column) in the colour pair.
  void PUTSTR(int32_t row, int32_t column, std::string_view text,
              int32_t count, int32_t foreground, int32_t background);
  void PUTCHR(int32_t row, int32_t column, char character, int32_t foreground,
              int32_t background);
  void CLS(int32_t top, int32_t left, int32_t bottom, int32_t right,
           int32_t foreground, int32_t background);
  // Draws message lines 0..lines-1 in a frame at (row, column), colour pair 2.
  void BOX(int32_t row, int32_t column, int32_t lines, int32_t width);
  // Waits for one key: key = its code (224 given as 0), done = 1. Calls the
  // hook set by OnKeyWait first.
  void GETCHAR(int32_t& key, int32_t& done);
  // What is to be done before the builder waits for a key (putting the
  // records written so far in place, so that they stay should the user end
  // the run there).
  void OnKeyWait(std::function<void()> hook) { key_wait_hook_ = std::move(hook); }

  // Writes `text` as console message lines: each begins with one blank and
  // holds at most 80 columns; longer text goes on in further lines.
  void MessageLine(std::string_view text);

  // Console attribute of a colour pair, from the colour table.
  static int Attribute(int32_t foreground, int32_t background);

  ScreenWindow& window() { return window_; }
  // Colour pairs 1..3 (element pair - 1), as the settings files set them.
  std::array<ColourPair, 3>& colour_pairs() { return colour_pairs_; }
  // Pair 1: the cleared window, the title and the status rows.
  const ColourPair& screen_pair() const { return colour_pairs_[0]; }
  // Pair 2: the file rows, the sort's rows and the error box.
  const ColourPair& box_pair() const { return colour_pairs_[1]; }
  // Message line i (0-based), 256 characters; BOX shows line i - 1 on row i.
  std::string& message_line(int i);
  int32_t max_column() const { return max_column_; }
  int32_t max_line() const { return max_line_; }
  const EditorSettings& editor_settings() const { return settings_; }

 private:
  // Lines 1-4 and the keyword lines of the settings file; returns its
  // identity.
  std::optional<FileId> ReadSettings();

  Console& console_;
  FieldArray& fields_;
  ScreenWindow window_;
  std::array<ColourPair, 3> colour_pairs_ = {
      ColourPair{15, 0}, ColourPair{0, 15}, ColourPair{0, 15}};
  std::vector<std::string> message_lines_;
  int32_t max_column_ = 0;
  int32_t max_line_ = 0;
  EditorSettings settings_;
  std::function<void()> key_wait_hook_;
};

}  // namespace helpbuild

#endif  // HELPBUILD_SCREEN_H_
