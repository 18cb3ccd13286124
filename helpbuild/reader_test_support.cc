// Test support for the read loop.
#include "reader_test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace helpbuild {
namespace {

// Reads record k from byte (k - 1) x length; a record cut short by the end of the file comes back
// shorter, and one past the end comes back empty.
std::string ReadRecord(const std::filesystem::path& path, int length, int k) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(k - 1) * length);
  std::string bytes(length, '\0');
  in.read(bytes.data(), length);
  bytes.resize(in.gcount());
  return bytes;
}

}  // namespace

std::string Numbers(int32_t line, int32_t column, int32_t length,
                    int32_t format_code, const char* reals, int32_t int_min,
                    int32_t int_max, int32_t conversion, int32_t zero_option) {
  // The reals go left-aligned into columns 1-16, then eight fields of 4 in the order int_min,
  // int_max, conversion, line, column, length, format_code, zero_option, which is not the
  // parameter order. For example, Numbers(5, 10, 8) gives "0  10   0   5  10   8   1   0" after
  // the reals.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-16s%4d%4d%4d%4d%4d%4d%4d%4d", reals,
                int_min, int_max, conversion, line, column, length,
                format_code, zero_option);
  return buffer;
}

std::string Entry(const std::string& variable_line,
                  const std::vector<std::string>& help,
                  const std::string& numbers) {
  std::string text = variable_line + "\n";
  for (const std::string& line : help) text += line + "\n";
  return text + "EOD\n" + numbers + "\n";
}

// mkdtemp makes a fresh directory, and the run moves into it so the relative names "test.prm" and
// "test.hlp" land there.
LoopRun::LoopRun() : screen(console, fields) {
  old_dir_ = std::filesystem::current_path();
  char templ[] = "/tmp/reader_test_XXXXXX";
  dir = mkdtemp(templ);
  std::filesystem::current_path(dir);
  screen.window() = ScreenWindow{0, 24, 0, 79};
  screen.SCREEN();  // no settings file here: window 1-25 x 1-80
}

LoopRun::~LoopRun() {
  // The old directory is entered again before the scratch one is removed; the error_code keeps a
  // failed removal from throwing out of the destructor.
  std::filesystem::current_path(old_dir_);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void LoopRun::Read(const std::string& format_text) {
  // Both files are opened only on the first Read, so a later Read writes into the same files.
  if (!prompt_file.is_open()) prompt_file.Open("test.prm", kPromptRecordBytes, 23);
  if (!help_file.is_open()) help_file.Open("test.hlp", kHelpRecordBytes, 25);
  FormatFile format(format_text, "test.fmt");
  LoopContext ctx{screen, fields, counts, prompt_file, help_file, index};
  // The records written, also before a failure, are put in place for the
  // test to read.
  try {
    RunFormatReader(format, ctx);
  } catch (...) {
    prompt_file.Flush();
    help_file.Flush();
    throw;
  }
  prompt_file.Flush();
  help_file.Flush();
}

std::string LoopRun::PromptRecord(int k) const {
  return ReadRecord(dir / "test.prm", kPromptRecordBytes, k);
}

std::string LoopRun::HelpRecord(int r) const {
  return ReadRecord(dir / "test.hlp", kHelpRecordBytes, r);
}

std::string LoopRun::PromptText(int k) const {
  std::string text = PromptRecord(k).substr(0, 80);
  // A prompt of blanks only gives find_last_not_of npos, npos + 1 is 0, and the text becomes
  // empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int32_t LoopRun::PromptInt(int k, int offset) const {
  const std::string record = PromptRecord(k);
  int32_t value = 0;
  std::memcpy(&value, record.data() + offset, 4);
  return value;
}

std::vector<std::string> LoopRun::Names() const {
  std::vector<std::string> names;
  // Prompt record k is read for each index entry k, from 1 to index.size().
  for (size_t k = 1; k <= index.size(); ++k) names.push_back(PromptText(k));
  return names;
}

}  // namespace helpbuild
