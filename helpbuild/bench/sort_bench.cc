// Times SORT over 100,000 index names in four orders: random names, names of
// a repeat block in file order (A(1), B(1), ..., A(2), ...), already sorted,
// and reversed. Prints one line per order: the seconds taken and whether the
// result came out sorted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "builder_state.h"
#include "console.h"
#include "prompt_help_index.h"
#include "screen.h"
#include "text_fields.h"

namespace {

// A console that shows nothing: the sort's progress rows cost no terminal.
class NullConsole : public helpbuild::Console {
 public:
  void LargestWindowSize(int& columns, int& rows) override {
    columns = 80;
    rows = 25;
  }
  void SetCursorPosition(int, int) override {}
  void SetTextAttribute(int) override {}
  void Write(std::string_view) override {}
  void WriteLine(std::string_view) override {}
  void Flush() override {}
  int ReadKey() override { return 13; }
  void Finish() override {}
};

constexpr int kEntries = 100000;

std::vector<helpbuild::IndexEntry> FromNames(const std::vector<std::string>& names) {
  std::vector<helpbuild::IndexEntry> index;
  for (const std::string& name : names) {
    index.push_back(helpbuild::MakeIndexEntry(name, static_cast<int32_t>(index.size() + 1)));
  }
  return index;
}

void Time(const char* what, std::vector<helpbuild::IndexEntry> index) {
  NullConsole console;
  helpbuild::FieldArray fields;
  helpbuild::Screen screen(console, fields);
  screen.window() = helpbuild::ScreenWindow{1, 25, 1, 80};
  const auto start = std::chrono::steady_clock::now();
  helpbuild::SORT(index, kEntries, screen);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  bool sorted = true;
  for (int i = 1; i < kEntries; ++i) sorted = sorted && !(index[i].name < index[i - 1].name);
  std::printf("%-28s %8.3f s  %s\n", what, took.count(), sorted ? "sorted" : "NOT SORTED");
}

}  // namespace

int main() {
  std::mt19937 random(20261214);
  std::vector<std::string> names;
  const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < kEntries; ++i) {
    std::string name;
    for (int c = 0; c < 8; ++c) name += kLetters[random() % 36];
    names.push_back(name);
  }
  Time("random names", FromNames(names));

  // 100 variables of a block, 1000 passes, in the order the reader writes them.
  std::vector<std::string> block;
  for (int pass = 1; pass <= 1000; ++pass) {
    for (int v = 0; v < 100; ++v) {
      char name[32];
      std::snprintf(name, sizeof name, "V%03d(%d)", v, pass);
      block.push_back(name);
    }
  }
  Time("repeat block in file order", FromNames(block));

  std::vector<helpbuild::IndexEntry> sorted = FromNames(names);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  Time("already sorted", sorted);
  std::reverse(sorted.begin(), sorted.end());
  Time("reversed", sorted);
  return 0;
}
