// Test helpers: a scratch directory and a run of a tool executable in it.
#ifndef TABLETOOLS_TEST_TOOL_PROCESS_H_
#define TABLETOOLS_TEST_TOOL_PROCESS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tabletools {

// A fresh directory under the system's temporary directory, removed with
// everything in it by the destructor.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file (creating its directories) and reads one back; Read gives
  // "<missing>" for a file that does not exist.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  void MakeDir(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

struct ToolResult {
  int status = -1;  // exit status 0..255, or -1 when it did not exit
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

struct ToolLimits {
  // Run as "nobody" when started as root. The executable is run from a copy
  // in a scratch directory, which that user can reach wherever the build
  // lies (a checkout in a private directory included).
  bool as_unprivileged_user = false;
  long address_space_bytes = 0;       // 0: no limit
  // Largest file the run may write (0: no limit), as `ulimit -f` sets it.
  // SIGXFSZ is at its default, as a shell leaves it: a tool that does not
  // ignore it is killed at the first write beyond the limit.
  long file_size_bytes = 0;
  // A file that takes standard output in place of the capture ("/dev/full"
  // for an output that cannot be written); ToolResult::out is then empty.
  const char* stdout_file = nullptr;
  // Standard output a pipe whose reader has gone; ToolResult::out is then
  // empty. The tool starts with SIGPIPE at its default, as a shell starts it.
  bool stdout_broken_pipe = false;
  // Descriptors the tool starts without, as with "<&-" or ">&-" (0 standard
  // input, 1 standard output, whose ToolResult::out is then empty).
  std::vector<int> closed_streams = {};
};

// A cell row of 621 characters: blanks, with each given field (1..62)
// right-justified in its columns.
std::string CellLine(const std::map<int, std::string>& fields);

// Runs the executable with the arguments in the working directory `dir`.
ToolResult RunTool(const std::string& exe, const std::vector<std::string>& args,
                   const std::string& dir, const ToolLimits& limits = {});

// Runs the executable as RunTool does, and removes `remove` (relative to
// `dir`) at the moment the tool enters the system call that opens
// `open_path` (the path exactly as the tool passes it), so that a file that
// passed the existence test is gone when it is opened. Sets *staged to
// whether that open was met; the run is then finished untraced.
// Skips (returns status -1 and *staged false) where the process cannot be
// traced.
ToolResult RunToolRemovingAtOpen(const std::string& exe, const std::vector<std::string>& args,
                                 const std::string& dir, const std::string& open_path,
                                 const std::string& remove, bool* staged);

// A change made to a file while a tool runs: each piece of bytes written
// over the file at its offset (in place, the rest kept), then, when cut_to
// is not negative, the file cut to that length.
struct FileEdit {
  std::vector<std::pair<long, std::string>> writes;
  long cut_to = -1;
};

// The reads of a file a traced run counts: read(2), as the file is read in
// order, or pread64(2), as rows are read again at their offsets.
enum class ReadCall { kRead, kReadAgain };

// Runs the executable as RunTool does, and makes `edit` to `path` (relative
// to `dir`) at the moment a thread of the tool enters its nth (1-based) read
// of that file of the given kind; the file then changes between two of the
// tool's reads. Sets *staged to whether that read was met; the run is then
// finished untraced. Skips (returns status -1 and *staged false) where the
// process cannot be traced.
ToolResult RunToolEditingAtRead(const std::string& exe, const std::vector<std::string>& args,
                                const std::string& dir, const std::string& path, ReadCall call,
                                int nth, const FileEdit& edit, bool* staged);

// Runs the executable as RunTool does, and writes `bytes` over the start of
// `path` (relative to `dir`; in place, the rest of the file kept) at the
// moment a thread of the tool enters its first read of that file at a given
// offset (pread64), so that the file changes between the tool's first
// reading and its reading again. Sets *staged to whether that read was met.
// Skips (returns status -1 and *staged false) where the process cannot be
// traced.
ToolResult RunToolRewritingAtReadAgain(const std::string& exe,
                                       const std::vector<std::string>& args,
                                       const std::string& dir, const std::string& path,
                                       const std::string& bytes, bool* staged);

// Runs the executable as RunTool does, and sends `signal` to the tool at the
// moment its nth (1-based) write(2) to a file in `dir` begins (a new file
// beside an output counts as well as the output), so that the signal arrives
// while an output is being written. Sets *staged to whether that write was
// met. Skips (returns status -1 and *staged false) where the process cannot
// be traced.
ToolResult RunToolSignalledAtWrite(const std::string& exe, const std::vector<std::string>& args,
                                   const std::string& dir, int nth, int signal, bool* staged);

}  // namespace tabletools

#endif  // TABLETOOLS_TEST_TOOL_PROCESS_H_
