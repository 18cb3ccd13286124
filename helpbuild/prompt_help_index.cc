// The prompt, help and index files of the data-file editor.
#include "prompt_help_index.h"

namespace helpbuild {

void SORT(std::vector<IndexEntry>& /*index*/, int32_t /*n*/,
          Screen& /*screen*/) {}

void WriteIndex(RecordFile& /*index_file*/,
                const std::vector<IndexEntry>& /*index*/, int32_t /*n*/) {}

}  // namespace helpbuild
