// Direct-access files of fixed-length records, written in place.
#ifndef HELPBUILD_RECORD_FILE_H_
#define HELPBUILD_RECORD_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_names.h"

namespace helpbuild {

// Writes all of `bytes` to `fd`, going on after an interrupted write; false
// when a write fails (the rest is not written). Async-signal-safe.
bool WriteAll(int fd, std::string_view bytes);

// Records written one after another are collected and put in place together
// (a run of them per system call); Flush, Close and a write elsewhere in the
// file put them in place, and the destructor does so as far as it can.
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

  // Whether a record has been given to Write since Open.
  bool written() const { return written_; }

  // Removes the file when Open created it (it did not exist, also not as
  // the target of a link) and it is still empty, without a record written,
  // and still the file at the name it was created under: a run that ends
  // early leaves no new empty file behind. A file that existed stays as it
  // was. The file stays open until Close or the destructor.
  void RemoveIfCreatedEmpty();

  // Writes record `k` (1-based) at byte (k - 1) x record length: `bytes`,
  // zero-padded or cut to the record length. Throws FailureReport when the
  // records held back cannot be written.
  void Write(int64_t k, std::string_view bytes);

  // Puts the records held back in place; throws FailureReport when they
  // cannot be written.
  void Flush();

  // Flushes and closes; throws FailureReport when the data cannot be written.
  void Close();

  const std::string& path() const { return path_; }
  int unit() const { return unit_; }
  // The identity of the open file, or nullopt when none is open.
  std::optional<FileId> id() const;

 private:
  // Positioned writes of `bytes` from record k on.
  void PutInPlace(int64_t k, std::string_view bytes);

  int fd_ = -1;
  // Records held back: a run of consecutive records from pending_first_.
  std::string pending_;
  int64_t pending_first_ = 0;
  std::string path_;
  // The absolute name of the file Open created ("" when it existed).
  std::string created_path_;
  bool written_ = false;
  int record_length_ = 0;
  int unit_ = 0;
};

}  // namespace helpbuild

#endif  // HELPBUILD_RECORD_FILE_H_
