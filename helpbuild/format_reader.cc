// The format-file reader: variable entries, directives and repeat blocks.
#include "format_reader.h"

#include <utility>

namespace helpbuild {

FormatFile::FormatFile(std::string contents, std::string path)
    : contents_(std::move(contents)), path_(std::move(path)) {}

LoopEnd RunFormatReader(FormatFile& /*format*/, LoopContext& /*ctx*/) {
  return LoopEnd::kNormal;
}

}  // namespace helpbuild
