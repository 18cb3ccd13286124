// Writes cell tables for the table tools' benchmark:
//   tabletools_make_tables peak <dir> <rows>   -> <dir>/1/peak.dat .. <dir>/12/peak.dat
//   tabletools_make_tables cells <dir> <rows>  -> <dir>/cells.dat
// Peak tables share their keys: row i of every table has key (i % 1000 + 1,
// i / 1000 + 1), so every base row meets one row of each other table. The
// cells table mixes plain values with cells the cleaning tool replaces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kFields = 62;
constexpr int kRowWidth = 11 + 61 * 10;  // 621

// Writes cents as a right-justified number with two decimals.
void PutCents(int64_t cents, int width, char* out) {
  char text[24];
  int n = 0;
  const bool negative = cents < 0;
  uint64_t v = negative ? static_cast<uint64_t>(-cents) : static_cast<uint64_t>(cents);
  text[n++] = static_cast<char>('0' + v % 10);
  v /= 10;
  text[n++] = static_cast<char>('0' + v % 10);
  v /= 10;
  text[n++] = '.';
  do {
    text[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) text[n++] = '-';
  std::memset(out, ' ', static_cast<size_t>(width));
  for (int i = 0; i < n && i < width; ++i) out[width - 1 - i] = text[i];
}

int FieldOffset(int k) { return k == 1 ? 0 : 10 * k - 9; }
int FieldWidth(int k) { return k == 1 ? 11 : 10; }

void WriteTable(const std::string& path, long rows, bool cells, std::mt19937_64& rng) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  char line[kRowWidth + 2];
  line[kRowWidth] = '\r';
  line[kRowWidth + 1] = '\n';
  for (long i = 0; i < rows; ++i) {
    PutCents((i % 1000 + 1) * 100, 11, line);
    PutCents((i / 1000 + 1) * 100, 10, line + FieldOffset(2));
    for (int k = 3; k <= kFields; ++k) {
      const int64_t cents = static_cast<int64_t>(rng() % 20000000) - 1000000;  // -10000..190000
      PutCents(cents, FieldWidth(k), line + FieldOffset(k));
      if (cells) {
        const uint64_t roll = rng() % 1000;
        char* field = line + FieldOffset(k);
        if (roll == 0) std::memcpy(field, "       NaN", 10);
        if (roll == 1) std::memcpy(field, "    ******", 10);
        if (roll == 2) PutCents(250000000, 10, field);  // 2500000.00: out of range
      }
    }
    std::fwrite(line, 1, sizeof line, f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s peak|cells <dir> <rows>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  const long rows = std::atol(argv[3]);
  std::mt19937_64 rng(20240601);
  if (mode == "peak") {
    for (int k = 1; k <= 12; ++k) {
      const std::string sub = dir + "/" + std::to_string(k);
      std::filesystem::create_directories(sub);
      WriteTable(sub + "/peak.dat", rows, false, rng);
    }
  } else if (mode == "cells") {
    std::filesystem::create_directories(dir);
    WriteTable(dir + "/cells.dat", rows, true, rng);
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  return 0;
}
