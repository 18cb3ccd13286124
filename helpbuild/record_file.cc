// Direct-access files of fixed-length records, written in place.
#include "record_file.h"

#include <cerrno>
#include <cstring>

#include "failure_report.h"

namespace helpbuild {
namespace {

constexpr int kOpenFailure = 9;         // file not found or not creatable
constexpr int kWriteFailure = 38;       // error during write

}  // namespace

RecordFile::~RecordFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void RecordFile::Open(const std::string& path, int record_length, int unit) {
  path_ = path;
  record_length_ = record_length;
  unit_ = unit;
  // "r+b" keeps what is there; "w+b" only when the file does not exist yet.
  file_ = std::fopen(path.c_str(), "r+b");
  if (file_ == nullptr && errno == ENOENT) file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) {
    throw FailureReport::ForFile(kOpenFailure,
                                 std::string("cannot open file (") +
                                     std::strerror(errno) + ")",
                                 unit, path, 0, {"QLND"});
  }
}

void RecordFile::Write(int64_t k, std::string_view bytes) {
  std::string record(bytes.substr(0, record_length_));
  record.resize(record_length_, '\0');
  // Flushed at once, so that a record that cannot be written fails here,
  // under its own write, and not at a later close.
  if (std::fseek(file_, static_cast<long>((k - 1) * record_length_),
                 SEEK_SET) != 0 ||
      std::fwrite(record.data(), 1, record.size(), file_) != record.size() ||
      std::fflush(file_) != 0) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                 path_, 0, {"QLND"});
  }
}

void RecordFile::Close() {
  if (file_ == nullptr) return;
  const bool ok = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok || !closed) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit_,
                                 path_, 0, {"QLND"});
  }
}

}  // namespace helpbuild
