// Fuzz target: the run-control file, from its bytes to the station name and
// the names of the station files.
//
// For any byte string:
//   - the run ends with report 24 naming unit 11 exactly when the file has
//     no first line (empty, or a first line of only 0x1A);
//   - otherwise the name is columns 1-8 of the first line (CR before LF
//     dropped), blank-filled: all blanks give no station; any other name is
//     8 characters, holds the same characters, keeps one whose column 8 is
//     not blank and otherwise ends in a non-blank with its blanks moved in
//     front;
//   - every station file name is the name without its blanks around it
//     followed by the extension;
//   - a report naming a file by these bytes holds no byte that a terminal
//     takes as a control (0x00-0x1F, 0x7F, C2 80 to C2 9F; a byte 0x80-0x9F
//     only as a continuation byte after a lead byte), and shows bytes that
//     hold none of 0x00-0x1F, 0x7F and 0x80-0x9F unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "failure_report.h"
#include "station_files.h"

namespace {

using weather::Failure;
using weather::InputFile;

void Require(bool ok, const char* what, std::string_view data) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\ninput (%zu bytes)\n", what,
               data.size());
  std::abort();
}

// The report properties above, for a file named by `data`.
void CheckReportShowsNoControl(std::string_view data) {
  const std::string prefix =
      "Error (24): end of file during read, unit 11, file ";
  const std::string line = Failure::File(24, "end of file during read", 11,
                                         data).Line();
  Require(line.compare(0, prefix.size(), prefix) == 0, "report text", data);
  const std::string_view shown = std::string_view(line).substr(prefix.size());
  bool plain = true;  // no byte that may be shown otherwise
  for (const char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      plain = false;
    }
  }
  if (plain) Require(shown == data, "plain bytes changed", data);
  // Continuation bytes still expected after the last lead byte seen.
  int continuations = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    Require(byte >= 0x20 && byte != 0x7F, "a C0 control or DEL shown", data);
    if (byte >= 0x80 && byte <= 0x9F) {
      Require(continuations > 0, "a stray 0x80-0x9F shown", data);
      Require(i == 0 || static_cast<unsigned char>(shown[i - 1]) != 0xC2,
              "a C1 control shown", data);
    }
    if (byte >= 0x80 && byte <= 0xBF) {
      continuations = continuations > 0 ? continuations - 1 : 0;
    } else {
      continuations =
          byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  CheckReportShowsNoControl(data);
  const size_t lf = data.find('\n');
  std::string first(data.substr(0, lf));
  if (lf != std::string_view::npos && !first.empty() && first.back() == '\r') {
    first.pop_back();
  }
  const bool no_line = data.empty() || first == "\x1A";
  const std::string kPath = "/fuzz/MRVNRUN.DAT";

  std::optional<std::string> name;
  try {
    InputFile run_control(11, kPath, std::string(data));
    name = weather::ReadRunControl(run_control);
    Require(!no_line, "a name from a file without a line", data);
  } catch (const Failure& failure) {
    Require(no_line, "a failure on a file with a line", data);
    Require(failure.Line() ==
                "Error (24): end of file during read, unit 11, file " + kPath,
            "another report than 24 on unit 11", data);
    return 0;
  }

  std::string columns = first.substr(0, 8);
  columns.resize(8, ' ');
  const bool blank = columns.find_first_not_of(' ') == std::string::npos;
  Require(blank == !name.has_value(), "blank name not recognised", data);
  if (!name) return 0;
  Require(name->size() == 8, "name not 8 characters", data);
  std::string sorted_name = *name, sorted_columns = columns;
  std::sort(sorted_name.begin(), sorted_name.end());
  std::sort(sorted_columns.begin(), sorted_columns.end());
  Require(sorted_name == sorted_columns, "characters changed", data);
  if (columns[7] != ' ') {
    Require(*name == columns, "a full name changed", data);
  } else {
    Require(name->back() != ' ', "not right-justified", data);
    const size_t last = columns.find_last_not_of(' ');
    Require(name->substr(7 - last) == columns.substr(0, last + 1),
            "the order of the characters changed", data);
  }
  const size_t begin = name->find_first_not_of(' ');
  const size_t end = name->find_last_not_of(' ');
  const std::string stem = name->substr(begin, end - begin + 1);
  for (const char* ext : {".PCP", ".WTD", ".TMX", ".TMN", ".EXT", ".DLY",
                          ".OUT", ".WP1"}) {
    Require(weather::StationFileName(*name, ext) == stem + ext,
            "station file name", data);
  }
  return 0;
}
