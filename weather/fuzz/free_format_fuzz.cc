// Fuzz target: the free-format reader of the station files, checked against
// a small independent model of the same rules.
//
// For any byte string, read as a yearly file (a year and 12 values per read)
// and as an extremes file (12 values per read):
//   - every read gives the status, the year and the values that the model
//     gives (the model splits the lines first and then walks the items);
//   - a value is either left as it was or a finite float;
//   - each successful read takes at least one line, so the reads end;
//     after the end of the file every further read is the end again;
//   - through InputFile a failure is always report 24 or 64 naming the unit
//     and the file, and nothing else is thrown.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "failure_report.h"
#include "free_format_reader.h"
#include "station_files.h"

namespace {

using weather::Failure;
using weather::FreeFormatReader;
using weather::InputFile;
using weather::ReadStatus;

constexpr int kMonths = 12;

void Require(bool ok, const char* what, std::string_view data) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\ninput (%zu bytes)\n", what,
               data.size());
  std::abort();
}

// The lines of a file: split at LF, a CR before an LF dropped, a line that
// holds only 0x1A ends the file; text after the last LF is a last line.
std::vector<std::string> ModelLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t lf = data.find('\n', pos);
    std::string line(data.substr(pos, lf == std::string_view::npos
                                          ? std::string_view::npos
                                          : lf - pos));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line == "\x1A") break;
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return lines;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits, within 32 bits.
std::optional<int32_t> ModelInteger(const std::string& token) {
  size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  if (i == token.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t k = i; k < token.size(); ++k) {
    if (!Digit(token[k])) return std::nullopt;
    value = value * 10 + (token[k] - '0');
    if (value > (int64_t{1} << 32)) return std::nullopt;
  }
  if (token[0] == '-') value = -value;
  if (value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// [sign] mantissa with at least one digit [E|D [sign] digits], as strtof
// reads it with the exponent letter made an "e"; no infinity.
std::optional<float> ModelFloat(const std::string& token) {
  std::string text;
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
  int digits = 0;
  for (; i < token.size() && Digit(token[i]); ++i, ++digits) text += token[i];
  if (i < token.size() && token[i] == '.') {
    text += token[i++];
    for (; i < token.size() && Digit(token[i]); ++i, ++digits) text += token[i];
  }
  if (digits == 0) return std::nullopt;
  if (i < token.size()) {
    if (std::strchr("EeDd", token[i]) == nullptr || token[i] == '\0') {
      return std::nullopt;
    }
    text += 'e';
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    int exponent_digits = 0;
    for (; i < token.size() && Digit(token[i]); ++i, ++exponent_digits) {
      text += token[i];
    }
    if (exponent_digits == 0 || i != token.size()) return std::nullopt;
  }
  const float value = std::strtof(text.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// One read of the model: items are the year (when `year` is set) and the
// values; the read starts on line `*line`, which it advances past the line
// it ends on.
ReadStatus ModelRead(const std::vector<std::string>& lines, size_t* line,
                     int32_t* year, std::span<float> values) {
  const size_t items = (year ? 1 : 0) + values.size();
  if (*line >= lines.size()) return ReadStatus::kEndOfFile;
  size_t item = 0;
  bool comma_pending = true;  // a comma here would be an empty item
  while (true) {
    const std::string& text = lines[(*line)++];
    size_t pos = 0;
    while (item < items) {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
      if (pos == text.size()) break;
      if (text[pos] == '/') return ReadStatus::kOk;
      if (text[pos] == ',') {
        if (comma_pending) ++item;
        comma_pending = true;
        ++pos;
        continue;
      }
      const size_t end = text.find_first_of(" \t,/", pos);
      const std::string token = text.substr(pos, end - pos);
      pos = end == std::string::npos ? text.size() : end;
      comma_pending = false;
      if (year && item == 0) {
        const std::optional<int32_t> v = ModelInteger(token);
        if (!v) return ReadStatus::kConversionError;
        *year = *v;
      } else {
        const std::optional<float> v = ModelFloat(token);
        if (!v) return ReadStatus::kConversionError;
        values[item - (year ? 1 : 0)] = *v;
      }
      ++item;
    }
    if (item == items) return ReadStatus::kOk;
    if (*line >= lines.size()) return ReadStatus::kEndOfFile;
  }
}

bool SameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads `data` with records of a year (when `with_year`) and 12 values, until
// a read is not kOk, comparing each read with the model.
void CompareWithModel(std::string_view data, bool with_year) {
  const std::vector<std::string> lines = ModelLines(data);
  FreeFormatReader reader(data);
  size_t model_line = 0;
  const float kUnset = std::numeric_limits<float>::quiet_NaN();
  std::array<float, kMonths> got, want;
  got.fill(kUnset);
  want.fill(kUnset);
  int32_t got_year = -7, want_year = -7;
  size_t reads = 0;
  while (true) {
    Require(++reads <= lines.size() + 1, "a read took no line", data);
    const ReadStatus status =
        reader.Read(with_year ? &got_year : nullptr, got);
    const ReadStatus model =
        ModelRead(lines, &model_line, with_year ? &want_year : nullptr, want);
    Require(status == model, "status differs from the model", data);
    Require(got_year == want_year, "year differs from the model", data);
    for (int m = 0; m < kMonths; ++m) {
      Require(SameFloat(got[m], want[m]), "value differs from the model", data);
      Require(std::isnan(got[m]) || std::isfinite(got[m]),
              "a value that is not finite", data);
    }
    if (status != ReadStatus::kOk) break;
  }
  if (reader.Read(nullptr, got) == ReadStatus::kEndOfFile) {
    Require(reader.Read(nullptr, got) == ReadStatus::kEndOfFile,
            "the end of the file came back", data);
    std::string_view line;
    Require(!reader.ReadLine(&line), "a line after the end of the file", data);
  }
}

// The file as a run reads it: failures are reports 24 or 64 naming the file.
void ReadAsStationFiles(std::string_view data) {
  const std::string kPath = "/fuzz/ST.PCP";
  const std::string kWant64 =
      "Error (64): input conversion error, unit 12, file " + kPath;
  const std::string kWant24 =
      "Error (24): end of file during read, unit 12, file " + kPath;
  try {
    InputFile pcp(12, kPath, std::string(data));
    std::array<float, kMonths> values{};
    int32_t year = 0;
    for (size_t n = 0; pcp.ReadRecord(&year, values); ++n) {
      Require(n <= data.size(), "endless records", data);
    }
  } catch (const Failure& failure) {
    Require(failure.number() == 64 && failure.Line() == kWant64,
            "a yearly file failed with another report", data);
  }
  try {
    InputFile ext(12, kPath, std::string(data));
    std::array<float, kMonths> values{};
    ext.ReadRequired(nullptr, values);
    ext.ReadRequired(nullptr, values);
  } catch (const Failure& failure) {
    Require((failure.number() == 24 && failure.Line() == kWant24) ||
                (failure.number() == 64 && failure.Line() == kWant64),
            "an extremes file failed with another report", data);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  CompareWithModel(data, true);
  CompareWithModel(data, false);
  ReadAsStationFiles(data);
  return 0;
}
