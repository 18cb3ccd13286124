// Entry point of the prompt and help file builder.
#include "builder_run.h"

namespace helpbuild {

int RunQuellind(const std::string& /*arg*/) { return 0; }

}  // namespace helpbuild
