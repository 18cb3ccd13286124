// Entry point of the prompt and help file builder, callable from tests.
#ifndef HELPBUILD_BUILDER_RUN_H_
#define HELPBUILD_BUILDER_RUN_H_

#include <string>

namespace helpbuild {

// Runs the builder for the driver name `arg` (empty when none was given) in
// the current directory. Returns the process exit status.
int RunQuellind(const std::string& arg);

}  // namespace helpbuild

#endif  // HELPBUILD_BUILDER_RUN_H_
