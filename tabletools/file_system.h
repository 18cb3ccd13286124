// The file system as the table tools see it: names, existence, opening.
#ifndef TABLETOOLS_FILE_SYSTEM_H_
#define TABLETOOLS_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

namespace tabletools {

// The name the host file system sees for a name as the tools build it: every
// backslash becomes "/", and a path component that does not exist exactly is
// replaced by a directory entry that differs from it only in letter case, if
// there is one (tables copied from systems that ignore case keep working).
// Components that match nothing stay as written, so a new file is created
// under the name as built.
//   "12\Peak.DAT" -> "12/peak.dat"   (when only 12/peak.dat exists)
//   "1\new.dat"   -> "1/new.dat"     (when no such file exists)
std::string HostPath(std::string_view name);

// True when the file system has an entry of that host path; a directory
// counts as existing.
bool PathExists(const std::string& host_path);

// The host path made absolute against the working directory, for reports.
std::string AbsolutePath(const std::string& host_path);

// An existing file opened for reading, closed by the destructor.
class InputFile {
 public:
  // Opens host_path for reading under the given unit number. Throws a
  // FailureReport when it cannot: level 8 when the file no longer exists,
  // directory_level when it is a directory, level 12 otherwise.
  InputFile(const std::string& host_path, int unit, int directory_level);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes; returns the count, 0 at the end of the file, or
  // -1 on a read error (errno tells which).
  long Read(char* buffer, size_t size);
  // Reads up to size bytes at `offset`, leaving the read position alone;
  // as Read. REQUIRES: seekable().
  long ReadAt(char* buffer, size_t size, int64_t offset) const;
  // True for a regular file, which can be read again at any offset.
  bool seekable() const { return seekable_; }
  // The file's size in bytes when it was opened (0 when not seekable).
  int64_t size() const { return size_; }

  int unit() const { return unit_; }
  const std::string& path() const { return path_; }  // absolute

 private:
  int fd_ = -1;
  int unit_;
  std::string path_;
  bool seekable_ = false;
  int64_t size_ = 0;
};

// An output file, created or emptied when it is opened, written through a
// buffer. The destructor writes what is buffered and closes the file,
// ignoring errors; Close() reports them.
class OutputFile {
 public:
  // Throws a FailureReport of level 12 when the file cannot be created or
  // emptied. The buffer holds buffer_bytes.
  OutputFile(const std::string& host_path, int unit, size_t buffer_bytes = kBufferBytes);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Room for at least `size` bytes at the end of the buffer, flushing first
  // when needed; Commit() then takes them. REQUIRES: size <= buffer_bytes.
  char* Reserve(size_t size);
  void Commit(size_t size) { used_ += size; }

  // Writes what is buffered and closes; throws a FailureReport of level 12
  // on a write error.
  void Close();

  static constexpr size_t kBufferBytes = size_t{1} << 20;

 private:
  void Flush();  // throws on a write error

  int fd_ = -1;
  int unit_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;  // filled only by Reserve()/Commit()
  size_t size_;
  size_t used_ = 0;
};

}  // namespace tabletools

#endif  // TABLETOOLS_FILE_SYSTEM_H_
