// The failure report that ends a table tool's run.
#include "failure_report.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tabletools {

std::string SystemErrorText(int err) {
  std::string text = std::strerror(err);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

const char* SeverityWord(int level) {
  if (level <= kLevelWarning) return "Warning";
  if (level <= kLevelError) return "Error";
  if (level <= kLevelSerious) return "Serious";
  return "Fatal";
}

namespace {

// Length of the well-formed UTF-8 character of two to four bytes that
// begins at bytes[i]; 0 when none does (overlong forms, surrogates and
// values past U+10FFFF are not well-formed).
size_t Utf8Length(std::string_view bytes, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

// The bytes that one shown unit beginning at bytes[i] takes: a character
// shown as it stands, or a control shown as "?" (*control true).
size_t UnitLength(std::string_view bytes, size_t i, bool* control) {
  const unsigned char b = static_cast<unsigned char>(bytes[i]);
  *control = true;
  if (b < 0x20 || b == 0x7F) return 1;
  if (b < 0x80) {
    *control = false;
    return 1;
  }
  const size_t length = Utf8Length(bytes, i);
  if (length == 2 && b == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) return 2;
  *control = length == 0 && b <= 0x9F;
  return length == 0 ? 1 : length;
}

}  // namespace

std::string ShownText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    bool control;
    const size_t length = UnitLength(bytes, i, &control);
    if (control) {
      shown += '?';
    } else {
      shown.append(bytes, i, length);
    }
    i += length;
  }
  return shown;
}

size_t ShownColumn(std::string_view bytes, size_t offset) {
  size_t column = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    bool control;
    const size_t length = UnitLength(bytes, i, &control);
    if (offset < i + length) return column;
    column += control ? 1 : length;
    i += length;
  }
  return column + (offset - i);
}

void PrintFailureReport(const FailureReport& report, std::ostream& err) {
  // Made whole before it is written: memory running out on the way prints
  // no part of it.
  std::string text = std::string(SeverityWord(report.level)) + " (" +
                     std::to_string(report.level) + "): " + ShownText(report.message) + '\n';
  for (const std::string& line : report.details) text += ShownText(line) + '\n';
  text += "Trace:\n";
  for (const std::string& routine : report.trace) text += "  " + routine + '\n';
  err << text;
  err.flush();
}

int EndOutOfMemory(const char* memory_message, std::ostream& out, std::ostream& err) {
  out.flush();
  err << SeverityWord(kLevelFatal) << " (" << kLevelFatal << "): " << memory_message
      << "\nTrace:\n  MAIN__\n";
  err.flush();
  return kLevelFatal;
}

int EndOnFailure(FailureReport* report, const char* memory_message, std::ostream& out,
                 std::ostream& err) {
  try {
    out.flush();
    report->trace.push_back("MAIN__");
    PrintFailureReport(*report, err);
    return report->level;
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(memory_message, out, err);
  }
}

namespace {

// Room for a bad_alloc in flight and the report's few short strings, with
// much to spare.
constexpr size_t kSetAsideBytes = size_t{64} << 10;
std::atomic<void*> g_set_aside{nullptr};

void GiveBackMemorySetAside() {
  std::set_new_handler(nullptr);  // later failures throw at once
  std::free(g_set_aside.exchange(nullptr));
  throw std::bad_alloc();
}

}  // namespace

bool SetMemoryAsideForReport() {
  void* block = std::malloc(kSetAsideBytes);
  if (block == nullptr) return false;
  std::free(g_set_aside.exchange(block));
  std::set_new_handler(GiveBackMemorySetAside);
  return true;
}

}  // namespace tabletools
