// The file system as the table tools see it: names, existence, opening.
#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure_report.h"

namespace tabletools {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that equals `component` but for letter case; the first
// in byte order when several do. Empty when there is none.
std::string CaseVariant(const std::string& dir, std::string_view component) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return "";
  std::string best;
  while (const dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (SameIgnoringCase(name, component) && (best.empty() || name < best)) best = name;
  }
  closedir(d);
  return best;
}

// "<what> in <keyword>, unit <unit>, file <path>[: <reason of err>]"
FailureReport FileFailure(int level, const std::string& what, const char* keyword, int unit,
                          const std::string& path, const char* routine, int err = 0) {
  FailureReport r;
  r.level = level;
  r.message = what + " in " + keyword + ", unit " + std::to_string(unit) + ", file " + path;
  if (err != 0) r.message += ": " + SystemErrorText(err);
  r.trace.push_back(routine);
  return r;
}

}  // namespace

std::string HostPath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view component(path.data() + pos, slash - pos);
    std::string candidate = out + std::string(component);
    if (!component.empty() && component != "." && component != ".." &&
        !EntryExists(candidate)) {
      const std::string variant = CaseVariant(out, component);
      if (variant.empty()) {
        // Nothing further down can exist: keep the rest as written.
        return out + path.substr(pos);
      }
      candidate = out + variant;
    }
    out = std::move(candidate);
    if (slash < path.size()) out += '/';
    pos = slash + 1;
  }
  return out;
}

bool PathExists(const std::string& host_path) {
  struct stat st;
  return !host_path.empty() && stat(host_path.c_str(), &st) == 0;
}

std::string AbsolutePath(const std::string& host_path) {
  if (!host_path.empty() && host_path[0] == '/') return host_path;
  std::string cwd;
  if (char* c = getcwd(nullptr, 0)) {
    cwd = c;
    free(c);
  }
  std::string_view rest = host_path;
  while (rest.substr(0, 2) == "./") rest.remove_prefix(2);
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + std::string(rest);
}

InputFile::InputFile(const std::string& host_path, int unit, int directory_level)
    : unit_(unit), path_(AbsolutePath(host_path)) {
  fd_ = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      throw FileFailure(kLevelError, "File does not exist", "OPEN", unit, path_, "OpenInputFile");
    }
    throw FileFailure(kLevelSerious, "File cannot be opened for reading", "OPEN", unit, path_,
                      "OpenInputFile", err);
  }
  // A directory opens for reading without complaint; it is no table.
  struct stat st;
  const bool known = fstat(fd_, &st) == 0;
  seekable_ = known && S_ISREG(st.st_mode);
  if (seekable_) size_ = static_cast<int64_t>(st.st_size);
  if (known && S_ISDIR(st.st_mode)) {
    close(fd_);
    fd_ = -1;
    throw FileFailure(directory_level, "Directory opened as a file", "OPEN", unit, path_,
                      "OpenInputFile");
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

long InputFile::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long InputFile::ReadAt(char* buffer, size_t size, int64_t offset) const {
  for (;;) {
    const ssize_t n = pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

OutputFile::OutputFile(const std::string& host_path, int unit, size_t buffer_bytes)
    : unit_(unit), path_(AbsolutePath(host_path)), size_(buffer_bytes) {
  fd_ = open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw FileFailure(kLevelSerious, "File cannot be created", "OPEN", unit, path_,
                      "CreateOutputFile", errno);
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(size_);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const FailureReport&) {
    // The run is already ending on another failure.
  }
  close(fd_);
}

char* OutputFile::Reserve(size_t size) {
  if (size_ - used_ < size) Flush();
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  size_t done = 0;
  while (done < used_) {
    const ssize_t n = write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      used_ = 0;
      throw FileFailure(kLevelSerious, "Write error", "WRITE", unit_, path_, "WriteOutputFile",
                        err);
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;
}

void OutputFile::Close() {
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    throw FileFailure(kLevelSerious, "Write error", "CLOSE", unit_, path_, "CloseOutputFile",
                      errno);
  }
}

}  // namespace tabletools
