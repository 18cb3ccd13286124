// Station names and the files of a run: naming, opening, reading, writing.
#ifndef WEATHER_STATION_FILES_H_
#define WEATHER_STATION_FILES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "free_format_reader.h"

namespace weather {

constexpr int kStationNameWidth = 8;

// Unit numbers, which failure reports name.
constexpr int kRunControlUnit = 11;
constexpr int kPcpUnit = 12;
constexpr int kWtdUnit = 13;
constexpr int kTmxUnit = 14;
constexpr int kTmnUnit = 15;
constexpr int kExtUnit = 16;
constexpr int kDlyUnit = 21;
constexpr int kOutUnit = 22;
constexpr int kWp1Unit = 23;

// The station name from the first line of the run-control file's bytes:
// its columns 1-8, a shorter line filled up with blanks. Empty when the file
// has no line.
//   "Abc\r\n" -> "Abc     ";  "LONGNAME99\n" -> "LONGNAME";  "" -> nullopt
std::optional<std::string> ReadStationName(std::string_view bytes);
// The station name from a line: its columns 1-8, filled up with blanks.
std::string StationNameFromLine(std::string_view line);

// True when all eight characters are blanks.
bool IsBlankName(std::string_view name);

// Right-justifies an 8-character name whose last character is a blank: its
// trailing blanks move to its front, everything else keeps its order.
//   "AB CD   " -> "   AB CD";  " ABC    " -> "     ABC";  "ABCDEFGH" stays
std::string RightJustifyName(std::string_view name);

// The file name of a station file: name and extension without leading and
// trailing blanks.
//   StationFileName("     ABC", ".PCP") -> "ABC.PCP"
std::string StationFileName(std::string_view station, std::string_view ext);

// The name the file system sees: without leading and trailing blanks, each
// backslash a "/"; when no entry of that exact name exists but one differing
// only in letter case does, that entry.
std::string ResolveFileName(std::string_view name);

// The absolute path of a resolved name, as failure reports show it.
std::string AbsolutePath(const std::string& resolved);

// The identity of a file: its device and inode.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The most bytes an input may hold. A station file of 150 record years is
// some ten kilobytes; the limit only stops an endless input (a device such
// as /dev/zero, a pipe that is fed forever) before it takes all memory.
constexpr size_t kMaxInputBytes = size_t{1} << 28;  // 268435456 (256 MiB)

// An input file of a run. Opening creates a missing file empty and then
// takes its whole content.
class InputFile {
 public:
  // Throws Failure (kOpenFailure) when the file cannot be created or read,
  // and as Read does.
  static InputFile Open(int unit, std::string_view name);
  // Takes the whole content of the file open on `fd`, which it closes, as
  // the input `unit` whose absolute path is `path`. When the size,
  // modification or change time (to the nanosecond) of a regular file differ
  // after the read from before it, the file changed while it was read: a
  // read failure (kReadFailure), as its bytes may be part old and part new.
  // Other files are not checked (the times of a pipe move as it is fed).
  // `after_block`, when given, is called after each block read (tests
  // change the file there). Throws Failure (kOpenFailure) when the file
  // cannot be read, Failure (kOutOfMemory) when it holds more than
  // kMaxInputBytes or its bytes cannot be held:
  //   "Error (39): error during read (file changed while it was read),
  //    unit 12, file /d/ST.PCP"
  //   "Error (41): out of memory (more than 268435456 bytes), unit 12,
  //    file /d/ST.PCP"
  //   "Error (41): out of memory, unit 14, file /d/ST.TMX"
  static InputFile Read(int unit, std::string path, int fd,
                        const std::function<void()>& after_block = {});
  // A file given by its bytes; `path` only names it in failure reports.
  InputFile(int unit, std::string path, std::string bytes);


  // One free-format read (see FreeFormatReader::Read). Returns false at the
  // end of the file; throws Failure (kConversionError) on a conversion error.
  bool ReadRecord(int32_t* year, std::span<float> values);
  // The same, the end of the file a Failure (kEndOfFile).
  void ReadRequired(int32_t* year, std::span<float> values);

  // Takes the next line as text (see FreeFormatReader::ReadLine).
  bool ReadLine(std::string_view* line) { return reader_.ReadLine(line); }

  // Throws the failure `number` with `text`, naming this file.
  [[noreturn]] void Fail(int number, std::string_view text) const;

  int unit() const { return unit_; }
  const std::string& path() const { return path_; }
  // The file read, when it was read from the file system (a regular file).
  const std::optional<FileId>& id() const { return id_; }

 private:
  // Read without the handling of running out of memory: throws
  // std::bad_alloc.
  static InputFile ReadWhole(int unit, const std::string& path, int fd,
                             const std::function<void()>& after_block);

  int unit_;
  std::string path_;
  FreeFormatReader reader_;
  std::optional<FileId> id_;
};

// Where output records go: one fixed-column record at a time.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  // Writes one record (without line end). May throw Failure.
  virtual void WriteRecord(std::string_view record) = 0;
  // Hands the records written so far to the file system, so that a failed
  // write is seen here at the latest. May throw Failure.
  virtual void Flush() {}
};

// The station of a run from its run-control file: the first line's columns
// 1-8, right-justified; nullopt when they are all blanks. Throws Failure
// (kEndOfFile, naming the file) when the file has no line.
//   "ABC\r\n" -> "     ABC";  "\n" -> nullopt;  "" -> throws 24
std::optional<std::string> ReadRunControl(InputFile& run_control);

// An output file of a run, opened for writing (and created empty when
// missing) before any record of the run is written, so that a file that
// cannot be written ends the run before any output changed. An existing file
// keeps its content until Begin or the first record replaces it.
// Records end with CR LF and are buffered until Flush.
class OutputFile : public RecordWriter {
 public:
  // Throws Failure (kOpenFailure) when the file cannot be opened for writing
  // (a directory, no permission, a missing file that cannot be created).
  static OutputFile Open(int unit, std::string_view name);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  // Hands on what is still buffered (ignoring a failure) and closes the
  // file: a run that ends with a failure keeps every record written.
  ~OutputFile() override;

  // Throws Failure (kOpenFailure) when this file, a regular one, is one of
  // `inputs` under another name (a link, a second name of it): emptying or
  // writing it would destroy that input. Call it before Begin.
  //   "Error (30): open failure (the input file of unit 12, file
  //    /d/ST.PCP), unit 21, file /d/ST.DLY"
  void RefuseInputs(std::initializer_list<const InputFile*> inputs) const;
  // Throws Failure (kOpenFailure) when this file, a regular one, is one of
  // the `outputs` opened before it under another name (a link, a second
  // name of it): the records of both would be written over each other.
  // Call it before Begin.
  //   "Error (30): open failure (the output file of unit 21, file
  //    /d/ST.DLY), unit 22, file /d/ST.OUT"
  void RefuseOutputs(std::initializer_list<const OutputFile*> outputs) const;

  // Replaces the old content now: empties the file (a regular one; a device
  // such as /dev/null has nothing to cut), so that it holds only records of
  // this run from here on. Done once; the first record does it too when no
  // call came before. Throws Failure (kWriteFailure).
  void Begin();
  // Throws Failure (kWriteFailure).
  void WriteRecord(std::string_view record) override;
  // Throws Failure (kWriteFailure).
  void Flush() override;
  // Writes out what is buffered and closes the file. Throws Failure
  // (kWriteFailure) when that fails.
  void Close();

 private:
  OutputFile(int unit, int fd, std::string path);
  // Writes the whole buffer; returns 0 or the errno value of the failure.
  int WriteBuffer();
  [[noreturn]] void FailWrite() const;
  // The file open for writing, when it is a regular file.
  std::optional<FileId> RegularFileId() const;
  // Throws the open failure of this file being `what` (of unit `unit`, file
  // `path`) under another name.
  [[noreturn]] void RefuseAs(std::string_view what, int unit,
                             const std::string& path) const;

  int unit_;
  int fd_;
  std::string path_;
  std::string buffer_;
  bool started_ = false;
};

}  // namespace weather

#endif  // WEATHER_STATION_FILES_H_
