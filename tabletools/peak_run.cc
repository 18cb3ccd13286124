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
constexpr char kMemoryMessage[] = "Not enough memory to hold the tables";

std::string SourceField(int k, const std::string& tail) {
  return std::to_string(k) + "\\" + tail;
}

// Reads the twelve sources, selects, and only then writes the maximum file,
// whole or not at all, so that a failure leaves a maximum file as it was.
// Returns the number of rows written.
size_t MakeMaxFile(const std::string& tail, const std::string& max_name) {
  const std::string max_path = HostPath(max_name);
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
    RefuseOutputThatIsInput(max_path, kMaxFileUnit,
                            std::vector<const InputFile*>(files.begin(), files.end()));
    SelectFromSources(files, &base);
    // A table written to during the run may have given rows of two versions.
    for (const InputFile* source : files) {
      if (source->ChangedSinceOpen()) throw FileChangedFailure(*source);
    }
    for (auto& source : sources) source.reset();  // units 21 to 32, in order
  }

  // The rows are formatted a buffer at a time, the buffer's rows shared out
  // among threads, and written in order. All memory the writing needs is
  // taken before the file is opened.
  constexpr size_t kRowBytes = kMaxRowWidth + 2;
  constexpr size_t kChunkRows = 4096;
  const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  struct Chunk {
    size_t first = 0;
    size_t count = 0;
    size_t parts = 0;  // jobs that share the chunk's rows
    char* dest = nullptr;
  } chunk;
  std::vector<std::function<void()>> jobs;
  jobs.reserve(parts);
  for (size_t p = 0; p < parts; ++p) {
    jobs.push_back([&base, &chunk, p] {
      const size_t begin = chunk.count * p / chunk.parts;
      const size_t end = chunk.count * (p + 1) / chunk.parts;
      for (size_t i = begin; i < end; ++i) {
        FormatMaxRow(base.Row(chunk.first + i), chunk.dest + i * kRowBytes);
      }
    });
  }
  OutputFile output(max_path, kMaxFileUnit, kChunkRows * kRowBytes,
                    static_cast<int64_t>(base.size() * kRowBytes));
  for (size_t first = 0; first < base.size(); first += kChunkRows) {
    chunk.first = first;
    chunk.count = std::min(kChunkRows, base.size() - first);
    // A short last buffer starts no thread for nothing.
    chunk.parts = std::min(parts, chunk.count);
    chunk.dest = output.Reserve(chunk.count * kRowBytes);
    RunJobs(jobs, chunk.parts);
    output.Commit(chunk.count * kRowBytes);
  }
  output.Close();
  return base.size();
}

// The run: console lines to `out`; a failure is thrown.
int PickPeakRows(const std::string& joined_args, std::ostream& out) {
  const std::string tail = CommandTail(joined_args);
  bool all_exist = true;
  for (int k = 1; k <= kSourceTables; ++k) {
    if (!ExistenceTest(SourceField(k, tail))) all_exist = false;
  }
  if (!all_exist) {
    WriteConsoleLine(out, ShownText(InputName(tail)) + " not exists in all 12 directories");
    return kExitMisuse;
  }
  if (NameLength(tail) == 0) {
    WriteUsageLines(out, kProgram);
    return kExitMisuse;
  }
  const std::string max_name = MarkedName(tail, kMarker);
  const size_t written = MakeMaxFile(tail, max_name);
  WriteConsoleLine(out, "selection of maximum records done!");
  WriteCountLine(out, static_cast<int64_t>(written), 8,
                 " records written in " + ShownText(max_name));
  FinishConsoleOutput(out);
  return 0;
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
  return RunMainRoutine(kMemoryMessage, out, err, [&] { return PickPeakRows(joined_args, out); });
}

int RunPickPeakRows(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (!SetMemoryAsideForReport()) return EndOutOfMemory(kMemoryMessage, out, err);
  return RunMainRoutine(kMemoryMessage, out, err,
                        [&] { return PickPeakRows(JoinArgs(argc, argv), out); });
}

}  // namespace tabletools
