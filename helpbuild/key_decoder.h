// Key codes from the bytes of standard input or a stream: a terminal's
// escape sequences become the PC key codes, a pipe's line ends Enter.
#ifndef HELPBUILD_KEY_DECODER_H_
#define HELPBUILD_KEY_DECODER_H_

#include <deque>
#include <iosfwd>
#include <string>

#include "console.h"

namespace helpbuild {

// Where key bytes come from. Both calls return a byte 0..255 or -1; Next
// waits for it (-1 at the end of input), NextSoon gives -1 also when nothing
// arrives within a short wait.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Next() = 0;
  virtual int NextSoon() = 0;
};

// Bytes of a stream; NextSoon does not wait either.
class StreamSource : public ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Next() override;
  int NextSoon() override { return Next(); }

 private:
  std::istream& in_;
};

// Bytes of standard input; NextSoon waits up to 50 ms, the time the rest of
// an escape sequence may take to arrive before a lone Escape key is assumed.
class FdSource : public ByteSource {
 public:
  int Next() override;
  int NextSoon() override;
};

// Turns input bytes into the key codes of the builder, as `mode` says
// (console.h).
class KeyDecoder {
 public:
  KeyDecoder(ByteSource& source, KeyMode mode) : source_(source), mode_(mode) {}
  int ReadKey();

 private:
  int PipeKey();
  int TerminalKey();

  ByteSource& source_;
  KeyMode mode_;
  std::deque<int> pending_;
  bool after_cr_ = false;
};

}  // namespace helpbuild

#endif  // HELPBUILD_KEY_DECODER_H_
