// Direct-access files of fixed-length records, written in place.
#include "record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure_report.h"

namespace helpbuild {

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Open(const std::string& path, int record_length, int unit) {
  path_ = path;
  record_length_ = record_length;
  unit_ = unit;
  // Created when missing; never truncated, so records past the last one
  // written keep what an earlier run left there.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw FailureReport::ForFile(kOpenFailure,
                                 std::string("cannot open file (") +
                                     std::strerror(errno) + ")",
                                 unit, path, 0, {"QLND"});
  }
}

void RecordFile::Write(int64_t k, std::string_view bytes) {
  record_.assign(bytes.substr(0, record_length_));
  record_.resize(record_length_, '\0');
  // One positioned write per record: a record that cannot be written fails
  // here, under its own write, and nothing is read back first.
  off_t offset = static_cast<off_t>(k - 1) * record_length_;
  size_t done = 0;
  while (done < record_.size()) {
    const ssize_t n = ::pwrite(fd_, record_.data() + done, record_.size() - done,
                               offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                   path_, 0, {"QLND"});
    }
    done += static_cast<size_t>(n);
  }
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                 path_, 0, {"QLND"});
  }
}

}  // namespace helpbuild
