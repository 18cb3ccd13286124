// Entry point of the weather parameter program, callable from tests.
#ifndef WEATHER_WEATHER_RUN_H_
#define WEATHER_WEATHER_RUN_H_

#include <ostream>

namespace weather {

// Runs the station named in the run-control file MRVNRUN.DAT of the current
// directory: reads its .EXT, .TMX, .TMN, .WTD and .PCP files and writes its
// .DLY, .OUT and .WP1 files. Returns the process exit status: 0 after a
// normal end or a blank station name, otherwise the number of the failure
// report written to `err` (report line, then the routines active at the
// failure, innermost first):
//   24  end of file during read (an empty or missing MRVNRUN.DAT, a short
//       .EXT, a .TMN with fewer records than .TMX)
//   30  open failure (a file that cannot be created or read, an output that
//       cannot be opened for writing, a directory in place of a file, an
//       output that is one of the inputs under another name; the reason in
//       parentheses)
//   38  error during write
//   39  error during read: an input that changed while it was read
//   41  out of memory: an input too large to hold (more than kMaxInputBytes
//       bytes, or more than the memory the process may have), or memory
//       that ran out anywhere else in the run
//   64  input conversion error
//   65  no record year with both temperatures of a month (.TMX named), no
//       record in .WTD or .PCP; a computed value that is not a number
//   72  a computed value beyond the float range (floating overflow)
//   99  a month's generated rain that can never exceed 0.01, or has not
//       within kMaxRegenerationPasses passes
//   161 more than 150 records in .PCP or .TMX
// The outputs are written only once every input is read and its statistics
// made: a failure before that leaves all three as they were. Then all three
// are emptied together, so that a failure from then on (during the
// simulation) leaves in each only the records of this run written so far.
// File names and other text from files show in reports as VisibleText shows
// them.
// Warnings (floating underflow, statistics written as 0) also go to `err`.
int RunMirvanolt(std::ostream& err);

// Prepares the process for a run; call it first thing in main. Opens every
// closed standard stream (descriptors 0, 1 and 2) on /dev/null, so that no
// file opened later takes its place and receives console text, and ignores
// SIGPIPE, so that a warning written to a closed pipe is a failed write that
// changes nothing rather than the end of the run, and SIGXFSZ, so that a
// write past a file-size limit is a failed write (report 38).
void PrepareStandardStreams();

// The main routine of one run; throws Failure (see RunMirvanolt).
void MIRVANOX(std::ostream& err);

}  // namespace weather

#endif  // WEATHER_WEATHER_RUN_H_
