// Entry point of the weather parameter program, callable from tests.
#ifndef WEATHER_WEATHER_RUN_H_
#define WEATHER_WEATHER_RUN_H_

#include <ostream>

namespace weather {

// Runs one station from the run-control file in the current directory.
// Returns the process exit status; failure reports go to `err`.
int RunMirvanolt(std::ostream& err);

}  // namespace weather

#endif  // WEATHER_WEATHER_RUN_H_
