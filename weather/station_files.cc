// Station names and the files of a run.
#include "station_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "failure_report.h"

namespace weather {
namespace fs = std::filesystem;
namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& name) {
  std::error_code error;
  return fs::exists(fs::path(name), error);
}

// "open failure (Is a directory)": the text of a failed open or read.
std::string OpenFailureText(int error) {
  return "open failure (" + std::generic_category().message(error) + ")";
}

// Whether a resolved name can be handed to the system: not empty, and no NUL
// byte, which would cut it short so that another file would be opened.
bool CanBeOpened(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

// Opens the file `name` for reading; a missing file is first created
// empty. The open itself is the existence test, so a file that vanishes
// after its name was resolved is created empty like any missing file, and
// one that appears meanwhile is read, not replaced. Returns the descriptor,
// or -1 with errno set.
int OpenOrCreate(const std::string& name) {
  if (!CanBeOpened(name)) {
    errno = EINVAL;
    return -1;
  }
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_APPEND without O_TRUNC: a file created meanwhile is left as it is.
    const int created =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const int create_error = errno;
    if (created >= 0) ::close(created);
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && created < 0) errno = create_error;
  }
  return fd;
}

// What ReadToEnd returns for a file of more than kMaxInputBytes (no errno
// value is negative).
constexpr int kBeyondInputLimit = -1;

// Reads the open file `fd` to its end into `bytes`, calling `after_block`
// (when given) after each block. Returns 0, kBeyondInputLimit, or the errno
// value of the failure (a directory in place of the file gives EISDIR, bytes
// that cannot be held ENOMEM).
int ReadToEnd(int fd, std::string* bytes,
              const std::function<void()>& after_block) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (static_cast<size_t>(got) > kMaxInputBytes - bytes->size()) {
      return kBeyondInputLimit;
    }
    try {
      bytes->append(buffer, static_cast<size_t>(got));
    } catch (const std::bad_alloc&) {
      return ENOMEM;
    }
    if (after_block) after_block();
  }
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the regular file described by `before` and then by `after` was
// changed in between: its size, modification or change time differ.
bool Changed(const struct stat& before, const struct stat& after) {
  return before.st_size != after.st_size ||
         !SameTime(before.st_mtim, after.st_mtim) ||
         !SameTime(before.st_ctim, after.st_ctim);
}

}  // namespace

std::optional<std::string> ReadStationName(std::string_view bytes) {
  FreeFormatReader reader(bytes);
  std::string_view line;
  if (!reader.ReadLine(&line)) return std::nullopt;
  return StationNameFromLine(line);
}

std::string StationNameFromLine(std::string_view line) {
  std::string name(line.substr(0, kStationNameWidth));
  name.resize(kStationNameWidth, ' ');
  return name;
}

bool IsBlankName(std::string_view name) {
  return name.find_first_not_of(' ') == std::string_view::npos;
}

std::string RightJustifyName(std::string_view name) {
  std::string text(name);
  if (text.size() != kStationNameWidth || text.back() != ' ') return text;
  const size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) return text;
  const size_t trailing = text.size() - 1 - last;
  return std::string(trailing, ' ') + text.substr(0, last + 1);
}

std::string StationFileName(std::string_view station, std::string_view ext) {
  std::string name(station);
  name += ext;
  return std::string(TrimBlanks(name));
}

std::string ResolveFileName(std::string_view name) {
  std::string resolved(TrimBlanks(name));
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  if (resolved.empty() || Exists(resolved)) return resolved;
  const fs::path path(resolved);
  const std::string base = path.filename().string();
  const fs::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (EqualIgnoringCase(entry, base)) {
      return path.has_parent_path() ? (path.parent_path() / entry).string()
                                    : entry;
    }
  }
  return resolved;
}

std::string AbsolutePath(const std::string& resolved) {
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(resolved), error);
  if (error) return resolved;
  return absolute.lexically_normal().string();
}

InputFile InputFile::Open(int unit, std::string_view name) {
  const std::string resolved = ResolveFileName(name);
  const std::string path = AbsolutePath(resolved);
  const int fd = OpenOrCreate(resolved);
  if (fd < 0) {
    throw Failure::File(kOpenFailure, OpenFailureText(errno), unit, path);
  }
  return Read(unit, path, fd);
}

InputFile InputFile::Read(int unit, std::string path, int fd,
                          const std::function<void()>& after_block) {
  try {
    return ReadWhole(unit, path, fd, after_block);
  } catch (const std::bad_alloc&) {
    // The bytes read so far are freed by now, which leaves room for the
    // report.
    throw Failure::File(kOutOfMemory, "out of memory", unit, path);
  }
}

InputFile InputFile::ReadWhole(int unit, const std::string& path, int fd,
                               const std::function<void()>& after_block) {
  struct stat before = {};
  struct stat after = {};
  std::string bytes;
  int error = ::fstat(fd, &before) == 0 ? 0 : errno;
  if (error == 0) error = ReadToEnd(fd, &bytes, after_block);
  const bool regular = S_ISREG(before.st_mode);
  if (error == 0 && regular && ::fstat(fd, &after) != 0) error = errno;
  ::close(fd);
  if (error == ENOMEM) throw std::bad_alloc();
  if (error == kBeyondInputLimit) {
    throw Failure::File(kOutOfMemory,
                        "out of memory (more than " +
                            std::to_string(kMaxInputBytes) + " bytes)",
                        unit, path);
  }
  if (error != 0) {
    throw Failure::File(kOpenFailure, OpenFailureText(error), unit, path);
  }
  if (regular && Changed(before, after)) {
    throw Failure::File(kReadFailure,
                        "error during read (file changed while it was read)",
                        unit, path);
  }
  InputFile file(unit, path, std::move(bytes));
  if (regular) {
    file.id_ = FileId{static_cast<uint64_t>(before.st_dev),
                      static_cast<uint64_t>(before.st_ino)};
  }
  return file;
}

InputFile::InputFile(int unit, std::string path, std::string bytes)
    : unit_(unit), path_(std::move(path)), reader_(bytes) {}

bool InputFile::ReadRecord(int32_t* year, std::span<float> values) {
  switch (reader_.Read(year, values)) {
    case ReadStatus::kOk:
      return true;
    case ReadStatus::kEndOfFile:
      return false;
    case ReadStatus::kConversionError:
      break;
  }
  Fail(kConversionError, "input conversion error");
}

void InputFile::ReadRequired(int32_t* year, std::span<float> values) {
  if (!ReadRecord(year, values)) Fail(kEndOfFile, "end of file during read");
}

void InputFile::Fail(int number, std::string_view text) const {
  throw Failure::File(number, text, unit_, path_);
}

std::optional<std::string> ReadRunControl(InputFile& run_control) {
  std::string_view line;
  if (!run_control.ReadLine(&line)) {
    run_control.Fail(kEndOfFile, "end of file during read");
  }
  const std::string name = StationNameFromLine(line);
  if (IsBlankName(name)) return std::nullopt;
  return RightJustifyName(name);
}

OutputFile::OutputFile(int unit, int fd, std::string path)
    : unit_(unit), fd_(fd), path_(std::move(path)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : unit_(other.unit_),
      fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      started_(other.started_) {}

OutputFile OutputFile::Open(int unit, std::string_view name) {
  const std::string resolved = ResolveFileName(name);
  const std::string path = AbsolutePath(resolved);
  if (!CanBeOpened(resolved)) {
    throw Failure::File(kOpenFailure, OpenFailureText(EINVAL), unit, path);
  }
  // No O_TRUNC: the old content stays until the first record.
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw Failure::File(kOpenFailure, OpenFailureText(errno), unit, path);
  }
  return OutputFile(unit, fd, path);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  WriteBuffer();
  ::close(fd_);
}

int OutputFile::WriteBuffer() {
  size_t done = 0;
  int error = 0;
  while (done < buffer_.size()) {
    const ssize_t wrote =
        ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  buffer_.erase(0, done);
  return error;
}

void OutputFile::FailWrite() const {
  throw Failure::File(kWriteFailure, "error during write", unit_, path_);
}

std::optional<FileId> OutputFile::RegularFileId() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileId{static_cast<uint64_t>(info.st_dev),
                static_cast<uint64_t>(info.st_ino)};
}

void OutputFile::RefuseAs(std::string_view what, int unit,
                          const std::string& path) const {
  throw Failure::File(kOpenFailure,
                      "open failure (the " + std::string(what) +
                          " file of unit " + std::to_string(unit) + ", file " +
                          path + ")",
                      unit_, path_);
}

void OutputFile::RefuseInputs(
    std::initializer_list<const InputFile*> inputs) const {
  const std::optional<FileId> id = RegularFileId();
  if (!id) return;
  for (const InputFile* input : inputs) {
    if (input->id() == id) RefuseAs("input", input->unit(), input->path());
  }
}

void OutputFile::RefuseOutputs(
    std::initializer_list<const OutputFile*> outputs) const {
  const std::optional<FileId> id = RegularFileId();
  if (!id) return;
  for (const OutputFile* output : outputs) {
    if (output->RegularFileId() == id) {
      RefuseAs("output", output->unit_, output->path_);
    }
  }
}

void OutputFile::Begin() {
  if (started_) return;
  started_ = true;
  // A device such as /dev/null or /dev/full has nothing to cut.
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
      ::ftruncate(fd_, 0) != 0) {
    FailWrite();
  }
}

void OutputFile::WriteRecord(std::string_view record) {
  Begin();
  buffer_.append(record);
  buffer_.append("\r\n", 2);
  // A long stretch between two flushes goes out in pieces.
  constexpr size_t kBufferLimit = 1 << 16;
  if (buffer_.size() >= kBufferLimit && WriteBuffer() != 0) FailWrite();
}

void OutputFile::Flush() {
  if (fd_ >= 0 && WriteBuffer() != 0) FailWrite();
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  const int error = WriteBuffer();
  const int closed = ::close(fd_);
  fd_ = -1;
  if (error != 0 || closed != 0) FailWrite();
}

}  // namespace weather
