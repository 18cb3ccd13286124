// Key codes from the bytes of standard input or a stream.
#include "key_decoder.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <istream>

namespace helpbuild {
namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
// How long the rest of an escape sequence may take to arrive before a lone
// Escape key is assumed.
constexpr int kEscapeWaitMs = 50;

// The PC key code of the escape sequence ESC `intro` `params` `final`, or 0
// when it is not a key the builder knows.
int KeyCodeOf(char intro, const std::string& params, int final_byte) {
  if (intro == 'O' || (intro == '[' && final_byte != '~')) {
    switch (final_byte) {
      case 'A': return 72;  // up
      case 'B': return 80;  // down
      case 'C': return 77;  // right
      case 'D': return 75;  // left
      case 'H': return 71;  // home
      case 'F': return 79;  // end
      case 'P': return 59;  // F1
      case 'Q': return 60;  // F2
      case 'R': return 61;  // F3
      case 'S': return 62;  // F4
      default: return 0;
    }
  }
  // ESC [ n ~ and ESC [ n ; modifiers ~
  const int n = std::atoi(params.substr(0, params.find(';')).c_str());
  switch (n) {
    case 1: case 7: return 71;   // home
    case 2: return 82;           // insert
    case 3: return 83;           // delete
    case 4: case 8: return 79;   // end
    case 5: return 73;           // page up
    case 6: return 81;           // page down
    case 11: case 12: case 13: case 14: case 15: return 59 + (n - 11);  // F1-F5
    case 17: case 18: case 19: case 20: case 21: return 64 + (n - 17);  // F6-F10
    default: return 0;
  }
}

}  // namespace

int StreamSource::Next() {
  const int ch = in_.get();
  return ch == std::char_traits<char>::eof() ? -1 : ch & 0xff;
}

int FdSource::Next() {
  unsigned char byte;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

int FdSource::NextSoon() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, kEscapeWaitMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 ? Next() : -1;
}

int KeyDecoder::ReadKey() {
  if (!pending_.empty()) {
    const int key = pending_.front();
    pending_.pop_front();
    return key;
  }
  return mode_ == KeyMode::kPipe ? PipeKey() : TerminalKey();
}

int KeyDecoder::PipeKey() {
  int byte = source_.Next();
  // The LF of a CR LF pair has already been given as Enter with its CR.
  if (byte == '\n' && after_cr_) byte = source_.Next();
  after_cr_ = byte == '\r';
  if (byte < 0 || byte == '\n' || byte == '\r') return kEnter;
  return byte;
}

int KeyDecoder::TerminalKey() {
  for (;;) {
    const int byte = source_.Next();
    // A terminal that has gone away gives Enter, so that no wait is endless.
    if (byte < 0) return kEnter;
    if (byte != kEscape) return byte;
    const int intro = source_.NextSoon();
    if (intro < 0) return kEscape;
    if (intro != '[' && intro != 'O') {
      pending_.push_back(intro);
      return kEscape;
    }
    std::string params;
    int final_byte = source_.NextSoon();
    if (intro == '[' && final_byte == '[') {
      // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
      final_byte = source_.NextSoon();
      if (final_byte >= 'A' && final_byte <= 'E') {
        pending_.push_back(59 + (final_byte - 'A'));
        return 0;
      }
      continue;
    }
    while (final_byte >= 0 && (final_byte < 0x40 || final_byte > 0x7e)) {
      params += static_cast<char>(final_byte);
      final_byte = source_.NextSoon();
    }
    const int code = final_byte < 0 ? 0 : KeyCodeOf(static_cast<char>(intro), params, final_byte);
    if (code != 0) {
      pending_.push_back(code);
      return 0;
    }
    // An escape sequence of no known key is passed over.
  }
}

}  // namespace helpbuild
