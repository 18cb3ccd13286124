// Entry point of the prompt and help file builder, callable from tests.
#ifndef HELPBUILD_BUILDER_RUN_H_
#define HELPBUILD_BUILDER_RUN_H_

#include <iosfwd>
#include <string>

#include "console.h"

namespace helpbuild {

// Runs the builder for the driver name `arg` (empty when none was given) in
// the current directory, on the terminal. Returns the process exit status.
// Throws std::bad_alloc only when memory runs out before the terminal is
// set up (it is then left as it was).
int RunQuellind(const std::string& arg);

// Writes the out-of-memory report on `errors` without allocating; returns
// its number, kOutOfMemory.
int ReportOutOfMemory(std::ostream& errors);

// Exit status of the two aborts (driver or format file not found, or no
// driver name): the run did not do its work.
constexpr int kAbortStatus = 1;

// The same run on `console`; a failure report goes to `errors`, and its
// number is returned (also kOutOfMemory when memory runs out). The two
// aborts return kAbortStatus, the normal end 0.
// Every way out finishes the console (Console::Finish), before the failure
// report is written.
int RunQuellind(const std::string& arg, Console& console, std::ostream& errors);

// The driver name field: the argument blank-padded to 256 characters, with
// ".drv" and a NUL character right after its last non-blank character (the
// field grows when the argument leaves no room for them).
//   "demo" -> "demo.drv\0" followed by 247 blanks;  "" -> 256 blanks
std::string DriverNameField(const std::string& arg);

}  // namespace helpbuild

#endif  // HELPBUILD_BUILDER_RUN_H_
