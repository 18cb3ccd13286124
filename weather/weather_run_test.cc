// Runs of the whole weather parameter program.
#include "weather_run.h"

#include <gtest/gtest.h>
