// Test support for the read loop: a scratch directory with the prompt and
// help files, a fake console of 80 x 25, and format-file text builders.
#ifndef HELPBUILD_READER_TEST_SUPPORT_H_
#define HELPBUILD_READER_TEST_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "builder_state.h"
#include "fake_console.h"
#include "format_reader.h"
#include "record_file.h"
#include "screen.h"
#include "text_fields.h"

namespace helpbuild {

// A numbers line: reals in columns 1-16, then the eight integer fields.
//   Numbers(5, 10, 8) -> "       0   10000   0  10   0   5  10   8   1   0"
std::string Numbers(int32_t line, int32_t column, int32_t length,
                    int32_t format_code = 1, const char* reals = "       0   10000",
                    int32_t int_min = 0, int32_t int_max = 10,
                    int32_t conversion = 0, int32_t zero_option = 0);

// A variable entry: its variable line, help lines (an "EOD" line added) and
// numbers line, each ended by LF.
std::string Entry(const std::string& variable_line,
                  const std::vector<std::string>& help,
                  const std::string& numbers);

// A whole read loop over a format text, in a fresh scratch directory.
class LoopRun {
 public:
  LoopRun();
  ~LoopRun();

  // Runs the read loop over `format_text` (file "test.fmt"). Throws what
  // the loop throws.
  void Read(const std::string& format_text);

  // Bytes of record k (1-based) of the prompt or help file as written.
  std::string PromptRecord(int k) const;
  std::string HelpRecord(int r) const;
  // The prompt text of record k without trailing blanks.
  std::string PromptText(int k) const;
  // 32-bit integer at `offset` of prompt record k.
  int32_t PromptInt(int k, int offset) const;
  int32_t first_help(int k) const { return PromptInt(k, 116); }
  int32_t end_help(int k) const { return PromptInt(k, 120); }
  int32_t screen_line(int k) const { return PromptInt(k, 100); }
  int32_t screen_column(int k) const { return PromptInt(k, 104); }
  // The trimmed prompt texts of all variables written, in order.
  std::vector<std::string> Names() const;

  std::filesystem::path dir;
  FakeConsole console;
  FieldArray fields;
  Screen screen;
  DriverCounts counts;
  RecordFile prompt_file;
  RecordFile help_file;
  std::vector<IndexEntry> index;

 private:
  std::filesystem::path old_dir_;
};

}  // namespace helpbuild

#endif  // HELPBUILD_READER_TEST_SUPPORT_H_
