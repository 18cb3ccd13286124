// Command-line conventions shared by the two table tools.
#include "tool_command_line.h"

namespace tabletools {

std::string JoinArgs(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace tabletools
