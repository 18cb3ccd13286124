// MIRVANOLT: generated daily weather and generator parameters for one station.
#include <iostream>

#include "weather_run.h"

int main() {
  weather::PrepareStandardStreams();
  return weather::RunMirvanolt(std::cerr);
}
