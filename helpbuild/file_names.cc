// File names and text files as the builder uses them.
#include "file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "failure_report.h"
#include "pending_file.h"
#include "record_file.h"

namespace helpbuild {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` whose name equals `part` but for letter case, or
// "" when there is none.
std::string FindIgnoringCase(const std::string& directory,
                             const std::string& part) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, part)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Empties the file at `path` (created if missing) and writes `contents`;
// false on an error, which may leave the file cut.
bool WriteInPlace(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (out) out.close();
  return static_cast<bool>(out);
}

// Reads the `size` bytes of the file open as `fd` into `bytes`; false on an
// error.
bool ReadAllAt(int fd, off_t size, std::string& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes all of `bytes` at the start of the file open as `fd`; false on an
// error.
bool WriteAllAtStart(int fd, std::string_view bytes) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes);
}

// Rewrites the regular file open as `fd` (for reading and writing) with
// `contents`, in place, so that a failure leaves it as it was: the new
// length is reserved first (disk blocks, or at least the length where the
// file system cannot reserve blocks), so that a full disk or a file-size
// limit fails before any byte changes; then the content is written and the
// file cut to its new length. Should a write fail all the same, the old
// bytes are put back. False on an error.
bool RewriteInPlace(int fd, const std::string& contents) {
  struct stat st;
  std::string old_bytes;
  if (::fstat(fd, &st) != 0 || !ReadAllAt(fd, st.st_size, old_bytes)) return false;
  const off_t old_size = st.st_size;
  const off_t length = static_cast<off_t>(contents.size());
  const auto put_back = [&] {
    WriteAllAtStart(fd, old_bytes);
    ::ftruncate(fd, old_size);
  };
  if (length > 0) {
    int reserved;
    do {
      reserved = ::fallocate(fd, 0, 0, length);
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
      reserved = length > old_size ? ::ftruncate(fd, length) : 0;
    }
    if (reserved != 0) {
      // A reservation that failed part-way may have moved the end.
      if (::fstat(fd, &st) == 0 && st.st_size != old_size) ::ftruncate(fd, old_size);
      return false;
    }
  }
  if (!WriteAllAtStart(fd, contents) || ::ftruncate(fd, length) != 0) {
    put_back();
    return false;
  }
  return true;
}

// Replaces the file that the regular file open as `fd` (`st`, at `target`)
// is by a new file beside it that holds `contents` and takes the old one's
// owner, group and permission bits; true when the new file has taken its
// place. False, with no new file left, where it cannot: the folder takes no
// new file, the owner or group cannot be given to it, a write fails, or the
// rename fails.
bool ReplaceByRename(const std::string& target, const struct stat& st,
                     const std::string& contents) {
  const size_t slash = target.rfind('/');
  std::string temp = target.substr(0, slash + 1) + "." +
                     target.substr(slash + 1) + ".XXXXXX";
  int fd;
  {
    // Created and remembered for removal together: a signal that ends the
    // run from here to the rename removes it.
    EndingSignalsBlocked blocked;
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (!RemoveOnEndingSignal(temp.c_str())) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
  }
  // The owner and group first (a change of owner clears the set-user and
  // set-group bits), then the permission bits; the new file is created for
  // its owner only.
  bool written = ::fchown(fd, st.st_uid, st.st_gid) == 0 &&
                 ::fchmod(fd, st.st_mode & 07777) == 0 && WriteAll(fd, contents);
  if (::close(fd) != 0) written = false;
  EndingSignalsBlocked blocked;
  const bool renamed = written && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!renamed) ::unlink(temp.c_str());
  KeepOnEndingSignal();
  return renamed;
}

// Replaces the content of the regular file at `path` by `contents` so that
// a failure leaves it as it was, and so that it stays the file its user set
// up: owner, group, permission bits, links. A link is followed: the file it
// leads to is replaced, the link stays. Where the file has one name and a
// new file beside it can take its owner and group, the new content goes
// whole into that new file, which is then renamed over it; otherwise (more
// names, another owner, a folder that takes no new file, a failed rename)
// the file is rewritten in place after its new length is reserved. A file
// that is missing or no regular file is written in place. A file its user
// may not write is a failure, as a rename would not ask. False on an error.
bool ReplaceContents(const std::string& path, const std::string& contents) {
  const std::string target = RealPath(path);
  if (target.empty()) return WriteInPlace(path, contents);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return WriteInPlace(target, contents);
  }
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = st.st_nlink == 1 && ReplaceByRename(target, st, contents);
  if (!done) done = RewriteInPlace(fd, contents);
  if (::close(fd) != 0) done = false;
  return done;
}

// Closes a stream at the end of its scope.
struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

FileState StateOf(const struct stat& st) {
  return FileState{
      FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
      static_cast<int64_t>(st.st_size),
      static_cast<int64_t>(st.st_mtim.tv_sec),
      static_cast<int64_t>(st.st_mtim.tv_nsec),
      static_cast<int64_t>(st.st_ctim.tv_sec),
      static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

// Whether the file's identity, size, modification time or change time (to
// the nanosecond) differ between `before` and `after`.
bool Changed(const struct stat& before, const struct stat& after) {
  return StateOf(before) != StateOf(after);
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

std::string HostPath(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  std::string path(name);
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  if (Exists(path)) return path;

  // Resolve part by part. From the first part that matches nothing on, the
  // rest stays as spelled: a new file is created under its own name in the
  // folders already matched.
  std::string resolved;
  size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    const std::string directory = resolved;
    if (!part.empty() && part != "." && part != ".." &&
        !Exists(directory + part)) {
      std::string match = FindIgnoringCase(directory, part);
      if (match.empty()) return resolved + path.substr(start);
      part = match;
    }
    resolved += part;
    if (end < path.size()) resolved += '/';
    start = end + 1;
  }
  return resolved;
}

bool FileExists(std::string_view name) {
  const std::string path = HostPath(name);
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

std::optional<FileId> FileIdOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string RealPath(const std::string& path) {
  // Freed also when the copy finds no memory.
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(path.c_str(), nullptr), &std::free);
  return resolved == nullptr ? std::string() : std::string(resolved.get());
}

std::optional<FileState> FileStateOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StateOf(st);
}

std::string ReadWholeFile(std::string_view name, int unit,
                          std::vector<std::string> trace,
                          const std::function<void()>& between_reads,
                          std::optional<FileState>* as_read) {
  const std::string path = HostPath(name);
  const std::unique_ptr<std::FILE, StreamCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    throw FailureReport::ForFile(
        kOpenFailure, std::string("cannot open file (") + std::strerror(errno) + ")",
        unit, path, 0, trace);
  }
  const auto read_failure = [&](const char* text) {
    return FailureReport::ForFile(kReadFailure, text, unit, path, 0, trace);
  };
  const int fd = ::fileno(in.get());
  struct stat at_open;
  if (::fstat(fd, &at_open) != 0) throw read_failure("error during read");
  // Read in large blocks straight into the string, sized from the file's
  // length (a file that grows meanwhile is read to its end, then refused as
  // changed). A named pipe has no length: it is read in blocks to its end.
  constexpr size_t kBlock = 1 << 16;
  const bool regular = S_ISREG(at_open.st_mode);
  std::string contents;
  contents.resize(regular && at_open.st_size > 0 ? static_cast<size_t>(at_open.st_size)
                                                 : kBlock);
  size_t length = 0;
  for (;;) {
    if (length == contents.size()) contents.resize(length + kBlock);
    const ssize_t n = ::read(fd, contents.data() + length, contents.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw read_failure("error during read");
    if (n == 0) break;
    length += static_cast<size_t>(n);
    if (between_reads) between_reads();
  }
  contents.resize(length);
  // A regular file that changed while it was read may hold part of its old
  // and part of its new content: no success on it. (A pipe's times change
  // as it is fed.)
  struct stat at_end;
  if (regular && (::fstat(fd, &at_end) != 0 || Changed(at_open, at_end))) {
    throw read_failure(kChangedWhileRead);
  }
  if (regular && as_read != nullptr) *as_read = StateOf(at_end);
  return contents;
}

TextFile::TextFile(std::string_view name, int unit,
                   std::vector<std::string> trace)
    : path_(HostPath(name)), unit_(unit), trace_(std::move(trace)) {
  contents_ = ReadWholeFile(path_, unit_, trace_, {}, &state_);
}

bool TextFile::ReadLine(std::string& line) {
  if (ended_ || position_ >= contents_.size()) {
    ended_ = true;
    return false;
  }
  size_t end = contents_.find('\n', position_);
  size_t next = end + 1;
  if (end == std::string::npos) end = next = contents_.size();
  line = contents_.substr(position_, end - position_);
  if (end < contents_.size() && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (line == "\x1a") {
    ended_ = true;
    return false;
  }
  position_ = next;
  ++line_number_;
  return true;
}

std::string TextFile::ReadRequiredLine() {
  std::string line;
  if (!ReadLine(line)) {
    throw FailureReport::ForFile(kEndOfFileDuringRead, "end of file during read",
                                 unit_, path_, line_number_ + 1, trace_);
  }
  return line;
}

void WriteTextLines(const std::string& path,
                    const std::vector<std::string>& lines, int unit,
                    std::vector<std::string> trace) {
  std::string contents;
  for (const std::string& line : lines) contents += line + "\r\n";
  if (!ReplaceContents(path, contents)) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit, path,
                                 0, std::move(trace));
  }
}

std::string PadTo(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace helpbuild
