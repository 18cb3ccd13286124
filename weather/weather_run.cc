// Entry point of the weather parameter program.
#include "weather_run.h"

namespace weather {

int RunMirvanolt(std::ostream& /*err*/) { return 0; }

}  // namespace weather
