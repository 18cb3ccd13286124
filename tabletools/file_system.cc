// The file system as the table tools see it: names, existence, opening.
#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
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

// The path that opening `path` reaches once its symbolic links are
// followed (also a link to a file that does not exist yet), so that a file
// put in its place replaces the link's target and keeps the link. A path
// that is no link is given back as it is.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {  // past that, opening reports the loop
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    if (target.empty()) break;
    if (target[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return path;
}

BlockReserver g_block_reserver = nullptr;

int ReserveBlocks(int fd, off_t length) {
  if (g_block_reserver != nullptr) return g_block_reserver(fd, length);
  return fallocate(fd, 0, 0, length);
}

// Reads or writes (`write`) all `size` bytes at `offset`; false on an error
// or an end of file met early (errno EIO).
bool TransferAllAt(int fd, char* bytes, size_t size, off_t offset, bool write) {
  while (size > 0) {
    const ssize_t n = write ? pwrite(fd, bytes, size, offset) : pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

void SetBlockReserver(BlockReserver reserve) { g_block_reserver = reserve; }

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
  struct stat& st = opened_;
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

bool InputFile::ChangedSinceOpen() const {
  if (!seekable_) return false;
  struct stat now;
  if (fstat(fd_, &now) != 0) return true;  // nothing shows it is the same
  const auto same_time = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return now.st_size != opened_.st_size || !same_time(now.st_mtim, opened_.st_mtim) ||
         !same_time(now.st_ctim, opened_.st_ctim);
}

bool InputFile::IsFile(const struct stat& st) const {
  return fd_ >= 0 && st.st_dev == opened_.st_dev && st.st_ino == opened_.st_ino;
}

void RefuseOutputThatIsInput(const std::string& output_host_path, int output_unit,
                             const std::vector<const InputFile*>& inputs) {
  struct stat st;
  if (stat(output_host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  for (const InputFile* input : inputs) {
    if (!input->IsFile(st)) continue;
    FailureReport r = FileFailure(kLevelSerious, "Output file is an input file", "OPEN",
                                  output_unit, AbsolutePath(output_host_path), "CreateOutputFile");
    r.message += ": same file as unit " + std::to_string(input->unit()) + ", file " + input->path();
    throw r;
  }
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
  buffer_ = std::make_unique_for_overwrite<char[]>(size_);  // before the file is emptied
  fd_ = open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw FileFailure(kLevelSerious, "File cannot be created", "OPEN", unit, path_,
                      "CreateOutputFile", errno);
  }
}

OutputFile::OutputFile(const std::string& host_path, int unit, size_t buffer_bytes,
                       int64_t length)
    : unit_(unit),
      path_(AbsolutePath(host_path)),
      size_(buffer_bytes),
      length_(length),
      target_(FollowLinks(host_path)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(size_);  // before any file is touched
  HoldEndingSignals();
  try {
    struct stat old;
    errno = 0;
    existed_ = stat(target_.c_str(), &old) == 0;
    if (existed_ && S_ISDIR(old.st_mode)) {
      throw FileFailure(kLevelSerious, "File cannot be created", "OPEN", unit, path_,
                        "CreateOutputFile", EISDIR);
    }
    // A file the user may not write is not replaced behind his back: in
    // place it fails to open, as a streamed output would.
    const bool replaceable =
        existed_ ? S_ISREG(old.st_mode) && old.st_nlink == 1 &&
                       faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) == 0
                 : errno == ENOENT;
    if (replaceable && OpenNewFileBeside(existed_ ? &old : nullptr)) return;
    OpenInPlace();
  } catch (...) {
    ReleaseEndingSignals();
    throw;
  }
}

void OutputFile::HoldEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  // Every signal sent from outside whose default ends the process (the
  // faults a program causes itself, such as SIGSEGV, cannot wait; SIGPIPE and
  // SIGXFSZ are ignored from the start).
  for (const int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
        SIGXCPU, SIGIO,
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
       }) {
    sigaddset(&ending, signal_number);
  }
  holding_signals_ = pthread_sigmask(SIG_BLOCK, &ending, &signals_before_) == 0;
}

void OutputFile::ReleaseEndingSignals() {
  if (!holding_signals_) return;
  holding_signals_ = false;
  pthread_sigmask(SIG_SETMASK, &signals_before_, nullptr);  // a signal held ends the run here
}

bool OutputFile::OpenNewFileBeside(const struct stat* old) {
  const size_t slash = target_.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target_.substr(0, name_at) + "." + target_.substr(name_at) + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);  // made for its owner only
  if (fd < 0) return false;
  // With an old file, its owner, group and mode (the owner first: a change
  // of owner clears the set-user and set-group bits); without one, the mode
  // a create gives (0666 less the umask).
  bool ready;
  if (old != nullptr) {
    ready = fchown(fd, old->st_uid, old->st_gid) == 0 && fchmod(fd, old->st_mode & 07777) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    ready = fchmod(fd, 0666 & ~mask) == 0;
  }
  if (!ready) {
    close(fd);
    unlink(name.c_str());
    return false;
  }
  fd_ = fd;
  new_file_ = std::move(name);
  return true;
}

void OutputFile::OpenInPlace() {
  written_ = 0;
  bool readable = true;
  fd_ = open(target_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno == EACCES) {
    // A file that may be written but not read: rewritten without a copy of
    // its old bytes.
    readable = false;
    fd_ = open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) {
    throw FileFailure(kLevelSerious, "File cannot be created", "OPEN", unit_, path_,
                      "CreateOutputFile", errno);
  }
  struct stat st;
  in_place_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  if (!in_place_) return;  // a device or a pipe takes the bytes as they come
  old_size_ = static_cast<int64_t>(st.st_size);
  try {
    ReserveInPlace(readable);
  } catch (...) {
    close(fd_);
    fd_ = -1;
    if (!existed_) unlink(target_.c_str());
    in_place_ = false;
    throw;
  }
}

void OutputFile::ReserveInPlace(bool readable) {
  const auto failure = [&](int err) {
    return FileFailure(kLevelSerious, "Write error", "WRITE", unit_, path_, "WriteOutputFile",
                       err);
  };
  // A reservation within the old length does not meet the size limit, the
  // writing would: it is checked here.
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(length_) > limit.rlim_cur) {
    throw failure(EFBIG);
  }
  if (readable) {
    const int64_t keep = std::min(old_size_, length_);
    old_bytes_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(keep));
    if (!TransferAllAt(fd_, old_bytes_.get(), static_cast<size_t>(keep), 0, false)) {
      throw failure(errno);
    }
    old_kept_ = keep;
  }
  if (length_ == 0) return;
  // Reserves the blocks, so that a full disk shows here. Where the file
  // system cannot, the part beyond the old length is written (with zeros,
  // written over later): the blocks within it are the old file's already.
  int result;
  do {
    result = ReserveBlocks(fd_, static_cast<off_t>(length_));
  } while (result != 0 && errno == EINTR);
  int err = result == 0 ? 0 : errno;
  if (err == EOPNOTSUPP || err == ENOSYS) {
    err = 0;
    std::memset(buffer_.get(), 0, size_);
    for (int64_t at = old_size_; at < length_ && err == 0;) {
      const size_t n =
          static_cast<size_t>(std::min(length_ - at, static_cast<int64_t>(size_)));
      if (TransferAllAt(fd_, buffer_.get(), n, static_cast<off_t>(at), true)) {
        at += static_cast<int64_t>(n);
      } else {
        err = errno;
      }
    }
  }
  if (err == 0) return;
  // What failed part-way may have moved the end.
  struct stat st;
  if (fstat(fd_, &st) == 0 && st.st_size != old_size_ &&
      ftruncate(fd_, static_cast<off_t>(old_size_)) != 0) {
    // Nothing more can be done; the report tells of the failure.
  }
  throw failure(err);
}

void OutputFile::PutBackOldFile() {
  if (written_ > 0) {
    if (old_kept_ < 0) return;  // no copy of the old bytes to put back
    const int64_t changed = std::min(written_, old_kept_);
    if (!TransferAllAt(fd_, old_bytes_.get(), static_cast<size_t>(changed), 0, true)) return;
  }
  if (ftruncate(fd_, static_cast<off_t>(old_size_)) != 0) {
    // The run is ending on another failure, which its report tells.
  }
}

void OutputFile::CopyNewFileInPlace() {
  const int from = open(new_file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    throw FileFailure(kLevelSerious, "Write error", "CLOSE", unit_, path_, "CloseOutputFile",
                      errno);
  }
  try {
    OpenInPlace();
    for (;;) {
      const ssize_t n = read(from, buffer_.get(), size_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        throw FileFailure(kLevelSerious, "Write error", "CLOSE", unit_, path_,
                          "CloseOutputFile", errno);
      }
      if (n == 0) break;
      used_ = static_cast<size_t>(n);
      Flush();
    }
  } catch (...) {
    close(from);
    throw;
  }
  close(from);
  unlink(new_file_.c_str());
  new_file_.clear();
  Close();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    if (length_ < 0) {
      try {
        Flush();
      } catch (...) {
        // The run is already ending on another failure (the report of this
        // one may not even find the memory for its text).
      }
    } else if (in_place_ && existed_) {
      PutBackOldFile();
    }
    close(fd_);
    // A file this run created in place goes again.
    if (length_ >= 0 && in_place_ && !existed_) unlink(target_.c_str());
  }
  if (!new_file_.empty()) unlink(new_file_.c_str());
  ReleaseEndingSignals();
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
    written_ += n;
  }
  used_ = 0;
}

void OutputFile::Close() {
  Flush();
  // In place, the old bytes past the new end go.
  if (in_place_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    throw FileFailure(kLevelSerious, "Write error", "CLOSE", unit_, path_, "CloseOutputFile",
                      errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    throw FileFailure(kLevelSerious, "Write error", "CLOSE", unit_, path_, "CloseOutputFile",
                      errno);
  }
  if (!new_file_.empty()) {
    if (rename(new_file_.c_str(), target_.c_str()) != 0) return CopyNewFileInPlace();
    new_file_.clear();
  }
  // The file is whole: the old bytes are no longer needed, and a signal
  // held meanwhile ends the run now.
  old_bytes_.reset();
  ReleaseEndingSignals();
}

}  // namespace tabletools
