// Direct-access files of fixed-length records, written in place.
#ifndef HELPBUILD_RECORD_FILE_H_
#define HELPBUILD_RECORD_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace helpbuild {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens `path` (created if missing, never shortened) for records of
  // `record_length` bytes under `unit`. Throws FailureReport when it cannot.
  void Open(const std::string& path, int record_length, int unit);
  bool is_open() const { return fd_ >= 0; }

  // Writes record `k` (1-based) at byte (k - 1) x record length: `bytes`,
  // zero-padded or cut to the record length, in one positioned write that
  // has reached the file when the call returns. Throws FailureReport when the
  // record cannot be written.
  void Write(int64_t k, std::string_view bytes);

  // Closes; throws FailureReport when the data cannot be written.
  void Close();

  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string record_;  // the record being written, reused
  std::string path_;
  int record_length_ = 0;
  int unit_ = 0;
};

}  // namespace helpbuild

#endif  // HELPBUILD_RECORD_FILE_H_
