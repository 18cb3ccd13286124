// File names and text files as the builder uses them: names trimmed, a
// backslash as directory separator, names matched without regard to letter
// case when they do not exist exactly; text lines ending at LF.
#ifndef HELPBUILD_FILE_NAMES_H_
#define HELPBUILD_FILE_NAMES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpbuild {

// The name the builder holds, as the file system sees it: cut at the first
// NUL character, leading and trailing blanks removed, "\" turned into "/";
// then, for each part of the path that does not exist exactly, a directory
// entry that differs from it only in letter case (the first one found) is
// used instead. From the first part that matches nothing on, the path stays
// as built, so that a new file is created under its name as built in the
// folders matched before it.
//   HostPath("  data\\Example.FMT  ") -> "data/example.fmt" (when that exists)
//   HostPath("OUT/New.pmt") -> "out/New.pmt" (folder "out", no such file)
std::string HostPath(std::string_view name);

// Whether `a` and `b` are equal but for the letter case of A-Z, as HostPath
// matches a name that does not exist exactly.
//   SameIgnoringCase("T.PMT", "t.pmt") -> true
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Whether a file (not a directory) of the name exists, after HostPath.
bool FileExists(std::string_view name);

// The identity of a file: its device and inode.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of the file at `path` (a link followed), or nullopt when
// there is none.
std::optional<FileId> FileIdOf(const std::string& path);

// The absolute name of the file at `path`, every link followed, or "" when
// there is none:
//   RealPath("out/../t.pmt") -> "/data/run/t.pmt"
std::string RealPath(const std::string& path);

// What tells that a file is still the one that was read: its identity,
// size, and modification and change times (to the nanosecond).
struct FileState {
  FileId id;
  int64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  int64_t changed_seconds = 0;
  int64_t changed_nanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

// The state of the file at `path` (a link followed), or nullopt when there
// is none.
std::optional<FileState> FileStateOf(const std::string& path);

// The text of the read failure (39) for a file that changed while the run
// read it, or after, while the run went on from what it read.
constexpr char kChangedWhileRead[] =
    "error during read (the file changed while it was read)";

// A sequential text file read line by line. A line ends at LF, a CR right
// before the LF is dropped, a last line without LF still counts, and a line
// that holds only the byte 0x1A ends the file.
class TextFile {
 public:
  // Reads the file `name` (after HostPath) opened under `unit`. Throws
  // FailureReport when it cannot be opened or read, as ReadWholeFile does;
  // `trace` names the active routines, innermost first.
  TextFile(std::string_view name, int unit, std::vector<std::string> trace);

  // The state of the file as read, when it is a regular file.
  const std::optional<FileState>& state() const { return state_; }

  // The next line, without its line end; false at the end of the file.
  bool ReadLine(std::string& line);
  // Like ReadLine, but the end of the file is a failure report (24, end of
  // file during read).
  std::string ReadRequiredLine();
  // Number of the line last read (1-based; 0 before the first).
  int64_t line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  int unit() const { return unit_; }
  const std::vector<std::string>& trace() const { return trace_; }

 private:
  std::string path_;
  int unit_;
  std::vector<std::string> trace_;
  std::optional<FileState> state_;
  std::string contents_;
  size_t position_ = 0;
  bool ended_ = false;
  int64_t line_number_ = 0;
};

// The whole content of the file `name` (after HostPath), opened under
// `unit`. Throws FailureReport when it cannot be opened (9) or read (39); a
// regular file whose size, modification or change time differ between its
// open and the end of its read is a read failure too ("the file changed
// while it was read"). `between_reads`, when set, is called after each read
// that returned bytes (for tests that change the file while it is read).
// `as_read`, when set, receives the state of a regular file as read.
std::string ReadWholeFile(std::string_view name, int unit,
                          std::vector<std::string> trace,
                          const std::function<void()>& between_reads = {},
                          std::optional<FileState>* as_read = nullptr);

// Replaces the content of the file at `path` by `lines`, each ended by CR LF.
// Throws FailureReport (unit `unit`) when it cannot be written; a regular
// file is then left as it was, in whole. The file stays the one its user set
// up: a link is followed, and owner, group, permission bits and other names
// of it are kept. Where it has one name and a new file beside it can take
// its owner and group, the new content goes into that new file, which takes
// its place once complete (a signal that ends the run before then removes
// it); otherwise it is rewritten in place after its new length is reserved.
// A file its user may not write is a failure even where its folder would
// take a new file.
void WriteTextLines(const std::string& path,
                    const std::vector<std::string>& lines, int unit,
                    std::vector<std::string> trace);

// `text` cut or blank-padded to `width` characters.
std::string PadTo(std::string_view text, size_t width);

}  // namespace helpbuild

#endif  // HELPBUILD_FILE_NAMES_H_
