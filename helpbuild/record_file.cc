// Direct-access files of fixed-length records, written in place.
#include "record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure_report.h"
#include "file_names.h"

namespace helpbuild {

namespace {

// Records held back before they are put in place together.
constexpr size_t kPendingBytes = 1 << 20;

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ < 0) return;
  // Reached without Close only when the run ends with a failure report:
  // the records written so far stay, as far as they can be put in place.
  // A destructor lets nothing out: also a report that found no memory.
  try {
    Flush();
  } catch (...) {
  }
  ::close(fd_);
}

void RecordFile::Open(const std::string& path, int record_length, int unit) {
  path_ = path;
  record_length_ = record_length;
  unit_ = unit;
  // A name that leads nowhere (no file, or a link to none) is a file this
  // open creates; any other answer counts as a file that was there.
  struct stat st;
  const bool existed = ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
  // Created when missing; never truncated, so records past the last one
  // written keep what an earlier run left there.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw FailureReport::ForFile(kOpenFailure,
                                 std::string("cannot open file (") +
                                     std::strerror(errno) + ")",
                                 unit, path, 0, {"QLND"});
  }
  if (!existed) {
    // Through a link the new file is the link's target: that one is the
    // run's, the link is the user's.
    created_path_ = RealPath(path);
  }
}

void RecordFile::RemoveIfCreatedEmpty() {
  if (fd_ < 0 || created_path_.empty() || written_) return;
  struct stat open_st;
  struct stat named_st;
  if (::fstat(fd_, &open_st) == 0 && open_st.st_size == 0 &&
      ::lstat(created_path_.c_str(), &named_st) == 0 &&
      named_st.st_dev == open_st.st_dev && named_st.st_ino == open_st.st_ino) {
    ::unlink(created_path_.c_str());
  }
  created_path_.clear();
}

void RecordFile::Write(int64_t k, std::string_view bytes) {
  written_ = true;
  const int64_t next = pending_first_ + static_cast<int64_t>(pending_.size()) / record_length_;
  if (pending_.empty() || k != next || pending_.size() + record_length_ > kPendingBytes) {
    Flush();
    pending_first_ = k;
    pending_.reserve(kPendingBytes);
  }
  const size_t at = pending_.size();
  pending_.append(bytes.substr(0, record_length_));
  pending_.resize(at + record_length_, '\0');
}

void RecordFile::Flush() {
  if (pending_.empty()) return;
  try {
    PutInPlace(pending_first_, pending_);
  } catch (const FailureReport&) {
    pending_.clear();
    throw;
  }
  pending_.clear();  // keeps its capacity
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void RecordFile::PutInPlace(int64_t k, std::string_view bytes) {
  // Positioned writes: nothing is read back first.
  const off_t offset = static_cast<off_t>(k - 1) * record_length_;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                   path_, 0, {"QLND"});
    }
    done += static_cast<size_t>(n);
  }
}

std::optional<FileId> RecordFile::id() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                 path_, 0, {"QLND"});
  }
}

}  // namespace helpbuild
