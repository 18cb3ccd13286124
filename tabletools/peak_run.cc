// The peak record selection tool: one run of pick_peak_rows.
#include "peak_run.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "failure_report.h"
#include "file_system.h"
#include "fixed_field.h"
#include "tool_command_line.h"

namespace tabletools {
namespace {

constexpr char kMarker[] = "max";
constexpr char kProgram[] = "pick_peak_rows";

std::string SourceField(int k, const std::string& tail) {
  return std::to_string(k) + "\\" + tail;
}

// Reads the twelve sources, selects, and only then creates the maximum file,
// so that a source that fails to read leaves a maximum file as it was.
// Returns the number of rows written.
size_t MakeMaxFile(const std::string& tail, const std::string& max_name) {
  RowStore base;
  {
    std::array<std::unique_ptr<InputFile>, kSourceTables> sources;
    std::array<InputFile*, kSourceTables> files;
    for (int k = 1; k <= kSourceTables; ++k) {
      const std::string field = SourceField(k, tail);
      sources[k - 1] = std::make_unique<InputFile>(
          HostPath(field.substr(0, static_cast<size_t>(NameLength(field)))), 20 + k,
          kLevelSerious);
      files[k - 1] = sources[k - 1].get();
    }
    SelectFromSources(files, &base);
    for (auto& source : sources) source.reset();  // units 21 to 32, in order
  }

  // The rows are formatted a buffer at a time, the buffer's rows shared out
  // among threads, and written in order.
  constexpr size_t kRowBytes = kMaxRowWidth + 2;
  constexpr size_t kChunkRows = 4096;
  OutputFile output(HostPath(max_name), kMaxFileUnit, kChunkRows * kRowBytes);
  const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::function<void()>> jobs;
  for (size_t first = 0; first < base.size(); first += kChunkRows) {
    const size_t count = std::min(kChunkRows, base.size() - first);
    char* dest = output.Reserve(count * kRowBytes);
    jobs.clear();
    for (size_t p = 0; p < parts; ++p) {
      const size_t begin = count * p / parts;
      const size_t end = count * (p + 1) / parts;
      if (begin == end) continue;  // a short last buffer: no thread for nothing
      jobs.push_back([&base, first, begin, end, dest] {
        for (size_t i = begin; i < end; ++i)
          FormatMaxRow(base.Row(first + i), dest + i * kRowBytes);
      });
    }
    RunJobs(jobs);
    output.Commit(count * kRowBytes);
  }
  output.Close();
  return base.size();
}

}  // namespace

void FormatMaxRow(const float* values, char* out) {
  for (int m = 0; m < kRowValues; ++m) {
    FormatFixedField(values[m], kMaxFieldWidth, kMaxFieldDecimals, out + m * kMaxFieldWidth);
  }
  out[kMaxRowWidth] = '\r';
  out[kMaxRowWidth + 1] = '\n';
}

int RunPickPeakRows(const std::string& joined_args, std::ostream& out, std::ostream& err) {
  return RunMainRoutine("Not enough memory to hold the tables", out, err, [&]() -> int {
    const std::string tail = CommandTail(joined_args);
    bool all_exist = true;
    for (int k = 1; k <= kSourceTables; ++k) {
      if (!ExistenceTest(SourceField(k, tail))) all_exist = false;
    }
    if (!all_exist) {
      WriteConsoleLine(out, InputName(tail) + " not exists in all 12 directories");
      return kExitMisuse;
    }
    if (NameLength(tail) == 0) {
      WriteUsageLines(out, kProgram);
      return kExitMisuse;
    }
    const std::string max_name = MarkedName(tail, kMarker);
    const size_t written = MakeMaxFile(tail, max_name);
    WriteConsoleLine(out, "selection of maximum records done!");
    WriteCountLine(out, static_cast<int64_t>(written), 8, " records written in " + max_name);
    FinishConsoleOutput(out);
    return 0;
  });
}

}  // namespace tabletools
