// Help records of the variables.
#include "help_records.h"

#include "builder_state.h"
#include "variable_entry.h"

namespace helpbuild {

// Turns help lines into 320-byte records, each line cut or blank-padded to 80 characters with zero
// bytes after it. ForEntry hands out record ranges keyed by an entry's offset in the file, writes
// an entry's lines only on its first reading, and caches the range for every later reading.
std::string EncodeHelpRecord(const std::string& line80) {
  std::string record(kHelpRecordBytes, '\0');
  record.replace(0, kHelpTextLength,
                 (line80 + std::string(kHelpTextLength, ' '))
                     .substr(0, kHelpTextLength));
  return record;
}

HelpRange HelpRecords::ForEntry(size_t entry_key,
                                const std::vector<std::string>& lines) {
  if (auto found = ranges_.find(entry_key); found != ranges_.end()) {
    return found->second;
  }
  HelpRange range{next_first_, next_first_};
  bool ended = false;
  for (const std::string& line : lines) {
    if (IsEodLine(line)) {
      ended = true;
      break;
    }
    help_file_.Write(range.end, EncodeHelpRecord(line));
    ++range.end;
  }
  if (!ended) screen_.MessageLine(kMissingEodMessage);
  ranges_.emplace(entry_key, range);
  // Skips one number past end, so an entry with no help lines starting at 1 gets (1, 1) and the
  // next entry starts at 2.
  next_first_ = range.end + 1;
  return range;
}

}  // namespace helpbuild
