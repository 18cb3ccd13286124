// The prompt, help and index files of the data-file editor.
#ifndef HELPBUILD_PROMPT_HELP_INDEX_H_
#define HELPBUILD_PROMPT_HELP_INDEX_H_

#include <cstdint>
#include <string>
#include <vector>

#include "builder_state.h"
#include "help_records.h"
#include "variable_entry.h"

namespace helpbuild {

// Prompt record fields: the 80-character prompt text, two floats, ten 32-bit
// integers, all little-endian, then zero bytes.
constexpr int kPromptTextLength = 80;
constexpr int kPromptNumbersBytes = 2 * 4 + 10 * 4;  // 48
constexpr int kPromptPaddingBytes = 400;
static_assert(kPromptTextLength + kPromptNumbersBytes + kPromptPaddingBytes ==
              kPromptRecordBytes);
static_assert(kIndexRecordBytes == 21);

// The prompt record of a variable: prompt text (bytes 0-79), real minimum,
// real maximum, integer minimum, integer maximum, conversion code, screen
// line, screen column, field length, format code, first help record, end help
// record, zero option (bytes 80-127), 400 zero bytes.
std::string EncodePromptRecord(const std::string& prompt_text,
                               const NumbersLine& numbers, HelpRange help);

// The index entry of variable `number`: the first 15 characters of the prompt
// text and a blank, and the number as its pointer.
IndexEntry MakeIndexEntry(const std::string& prompt_text, int32_t number);

// Writes variable `number` (placed and checked): its help records through
// `help` (keyed by `entry_key`, the offset of its variable line), its prompt
// record as record `number` of `prompt_file`, and its index entry as element
// number - 1 of `index`. Throws FailureReport when a record cannot be written.
void WriteVariable(const VariableEntry& entry, int32_t number,
                   size_t entry_key, HelpRecords& help,
                   RecordFile& prompt_file, std::vector<IndexEntry>& index);

// SORT: sorts index entries 1..n (elements 0..n-1) ascending by name,
// compared as unsigned bytes, by gap halving with passes repeated until no
// exchange (equal names are never exchanged); shows its progress on rows
// bottom - 4 and bottom - 3 of the window in colour pair 2.
//   names B, A, A, X (pointers 1-4) -> pointers 3, 2, 1, 4
void SORT(std::vector<IndexEntry>& index, int32_t n, Screen& screen);

// Index record k: the first 15 characters of the name and the pointer in 6
// columns.  ("TMAX(1)        ", 7) -> "TMAX(1)             7"
std::string EncodeIndexRecord(const IndexEntry& entry);
// The closing record: fifteen "Z" and the number 1 in 6 columns.
std::string ClosingIndexRecord();

// Writes index records 1..n and the closing record n + 1.
void WriteIndex(RecordFile& index_file, const std::vector<IndexEntry>& index,
                int32_t n);

}  // namespace helpbuild

#endif  // HELPBUILD_PROMPT_HELP_INDEX_H_
