// Free-format reading of the station input files, from a byte string.
#ifndef WEATHER_FREE_FORMAT_READER_H_
#define WEATHER_FREE_FORMAT_READER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace weather {

enum class ReadStatus {
  kOk,               // every item read, or a slash ended the read early
  kEndOfFile,        // the file ended before the last item
  kConversionError,  // an item is not a number of its kind
};

// Reads the lines of one text file. A line ends at LF; a CR directly before
// the LF is dropped; a line holding only the byte 0x1A ends the file (so
// does the end of the bytes; a last line without LF still counts).
class FreeFormatReader {
 public:
  // Keeps its own copy of `bytes`.
  explicit FreeFormatReader(std::string_view bytes) : bytes_(bytes) {}

  // One free-format read of an optional whole number `year` (skipped when
  // null) and then values.size() floats, each stored the moment it is read.
  // The read starts on the line after the one the previous read ended on.
  // Numbers are separated by blanks, tabs or one comma, and run on over as
  // many lines as needed; blank lines are skipped. A slash ends the read:
  // the items not reached keep what they held; so does an empty item between
  // two commas. On kEndOfFile and kConversionError the items read before
  // the failure keep their new values.
  //   "1990 1.5,2\n3 / 9\n" read into (year, 4 floats {7,7,7,7})
  //     -> kOk, year 1990, {1.5, 2, 3, 7}; the next read starts after "9".
  // A float is written [sign] digits [. digits] [E|D [sign] digits] (at least
  // one digit before the exponent); it becomes a float in one rounding; a
  // magnitude beyond the float range is a conversion error.
  ReadStatus Read(int32_t* year, std::span<float> values);

  // Takes the next line as text, without its line end. False at the end of
  // the file.
  bool ReadLine(std::string_view* line);

 private:
  std::string bytes_;
  size_t pos_ = 0;
  bool at_end_ = false;
};

// Parses a whole free-format float token ("1.5", "-2.E3", "4D-1").
bool ParseFloatToken(std::string_view token, float* value);
// Parses a whole free-format integer token ("1990", "+7", "-12").
bool ParseIntegerToken(std::string_view token, int32_t* value);

}  // namespace weather

#endif  // WEATHER_FREE_FORMAT_READER_H_
