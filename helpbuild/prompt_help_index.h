// The prompt, help and index files of the data-file editor.
#ifndef HELPBUILD_PROMPT_HELP_INDEX_H_
#define HELPBUILD_PROMPT_HELP_INDEX_H_

#include <cstdint>
#include <vector>

#include "builder_state.h"

namespace helpbuild {

// SORT: sorts index entries 1..n (elements 0..n-1) ascending by name,
// compared as unsigned bytes, by gap halving with passes repeated until no
// exchange; shows its progress on the screen.
void SORT(std::vector<IndexEntry>& index, int32_t n, Screen& screen);

// Writes index records 1..n and the closing record n + 1.
void WriteIndex(RecordFile& index_file, const std::vector<IndexEntry>& index,
                int32_t n);

}  // namespace helpbuild

#endif  // HELPBUILD_PROMPT_HELP_INDEX_H_
