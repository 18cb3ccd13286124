// The file system as the table tools see it: names, existence, opening.
#ifndef TABLETOOLS_FILE_SYSTEM_H_
#define TABLETOOLS_FILE_SYSTEM_H_

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
  // Whether the file, a regular one, differs now from when it was opened in
  // its size, modification time or change time (nanoseconds): it was written
  // to, cut or touched during the run. Always false for other files (a pipe's
  // times move as it is fed).
  bool ChangedSinceOpen() const;
  // Whether `st` (from stat) is this same file: device and inode.
  bool IsFile(const struct stat& st) const;

  int unit() const { return unit_; }
  const std::string& path() const { return path_; }  // absolute

 private:
  int fd_ = -1;
  int unit_;
  std::string path_;
  bool seekable_ = false;
  int64_t size_ = 0;
  struct stat opened_ = {};  // fstat at the open
};

// Throws a FailureReport of level 12 when the output file exists (its
// symbolic links followed) and is the same regular file, by device and
// inode, as one of the inputs, whatever names lead to the two: writing it
// would destroy that input. Called before the output is opened.
//   "Output file is an input file in OPEN, unit 22, file /w/cellsr.dat:
//    same file as unit 21, file /w/cells.dat"
void RefuseOutputThatIsInput(const std::string& output_host_path, int output_unit,
                             const std::vector<const InputFile*>& inputs);

// An output file written through a buffer of buffer_bytes, which is taken
// before the file is touched, in one of two ways:
//
// Streamed: created or emptied when it is opened. The destructor writes what
// is buffered and closes the file, ignoring errors; Close() reports them.
// What was written before a failure stays.
//
// Whole: `length` bytes, all written before Close(), replace the file (its
// symbolic links followed: the link stays, its target is replaced) only at
// Close(); a failure before leaves an existing file byte for byte. The bytes
// go into a new file beside it (".<name>.XXXXXX" in the same folder) that is
// renamed over it at Close(). The new file gets the old file's owner, group
// and mode, or the mode a create gives when there is no old file. Where that
// cannot be (a folder that may not be written, an old file that is not a
// regular file, has more than one link, may not be written, or whose owner
// and group the new file cannot take, or a rename that fails), the file is
// rewritten in place: its new length is checked against the file-size limit
// and reserved first (where the file system reserves no blocks, by writing
// the part beyond the old length, cut back on a failure), so that a size
// limit or a full disk fails before a byte of it changes; its old bytes are
// kept, then it is written and cut to that length, and a write that fails
// all the same puts the old bytes back. The destructor removes a new file
// not yet renamed, or puts an old file being rewritten back.
//
// The signals sent from outside whose default ends the process (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, ...) are held
// (blocked in the calling thread, and so in the threads it starts) from the
// constructor until Close() has put the file in place or the destructor has
// cleaned up: a signal sent meanwhile
// ends the run only then, with the old file or the new one whole and no new
// file beside it.
class OutputFile {
 public:
  // Streamed. Throws a FailureReport of level 12 when the file cannot be
  // created or emptied.
  OutputFile(const std::string& host_path, int unit, size_t buffer_bytes = kBufferBytes);
  // Whole, of `length` bytes. Throws a FailureReport of level 12 when the
  // file cannot be created or its length cannot be reserved (the write
  // error: "Write error in WRITE, unit 33, file /w/m.dat: file too large").
  OutputFile(const std::string& host_path, int unit, size_t buffer_bytes, int64_t length);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Room for at least `size` bytes at the end of the buffer, flushing first
  // when needed; Commit() then takes them. REQUIRES: size <= buffer_bytes.
  char* Reserve(size_t size);
  void Commit(size_t size) { used_ += size; }

  // Writes what is buffered and closes (a whole file: puts it in place);
  // throws a FailureReport of level 12 on a write error.
  void Close();

  static constexpr size_t kBufferBytes = size_t{1} << 20;

 private:
  void Flush();  // throws on a write error
  // Whole file: the new file beside the target; false when it cannot be
  // made or cannot take the old file's owner, group and mode.
  bool OpenNewFileBeside(const struct stat* old);
  // Whole file: opens the target to be written in place and reserves its
  // length; throws when it cannot.
  void OpenInPlace();
  // Whole file, in place: checks the length against the size limit, keeps
  // the old bytes the new ones will cover, and reserves the length; throws,
  // with the file as it was, when it cannot.
  void ReserveInPlace(bool readable);
  // Whole file, in place: the old file back as it was, as far as can be.
  void PutBackOldFile();
  // Whole file: the rename failed, the new file is copied into the target.
  void CopyNewFileInPlace();
  void HoldEndingSignals();
  void ReleaseEndingSignals();

  int fd_ = -1;
  int unit_;
  std::string path_;  // for reports: the name as given, made absolute
  std::unique_ptr<char[]> buffer_;  // filled only by Reserve()/Commit()
  size_t size_;
  size_t used_ = 0;
  // A whole file only:
  int64_t length_ = -1;       // -1: streamed
  std::string target_;        // the host path, its links followed
  std::string new_file_;      // beside the target, until renamed
  bool existed_ = false;      // the target existed before the run
  bool in_place_ = false;     // a regular target rewritten in place
  int64_t old_size_ = 0;      // its size before, restored on a failure
  std::unique_ptr<char[]> old_bytes_;  // its first old_kept_ bytes, put back on a failure
  int64_t old_kept_ = -1;     // -1: the old bytes could not be read
  int64_t written_ = 0;       // bytes written to fd_
  bool holding_signals_ = false;
  sigset_t signals_before_;   // the mask before they were held
};

// Stands in for fallocate(2) where an in-place rewrite reserves a file's
// blocks (nullptr: fallocate again). A test sets one that fails with
// EOPNOTSUPP to act as a file system that cannot reserve blocks.
using BlockReserver = int (*)(int fd, off_t length);
void SetBlockReserver(BlockReserver reserve);

}  // namespace tabletools

#endif  // TABLETOOLS_FILE_SYSTEM_H_
