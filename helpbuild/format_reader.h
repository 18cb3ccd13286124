// The format-file reader: variable entries, directives and repeat blocks.
#ifndef HELPBUILD_FORMAT_READER_H_
#define HELPBUILD_FORMAT_READER_H_

#include <string>

#include "builder_state.h"

namespace helpbuild {

// The format file (unit 22), held in memory so that a step back is exact.
class FormatFile {
 public:
  // `contents`: the whole file; `path`: its name for failure reports.
  FormatFile(std::string contents, std::string path);

  const std::string& path() const { return path_; }

 private:
  std::string contents_;
  std::string path_;
};

// Reads every variable entry of `format`, and for each one runs placement,
// status rows and checks and writes its help records, prompt record and index
// entry. Returns how the run ends; ctx.index holds one entry per variable
// written. Throws FailureReport where a read fails.
LoopEnd RunFormatReader(FormatFile& format, LoopContext& ctx);

}  // namespace helpbuild

#endif  // HELPBUILD_FORMAT_READER_H_
