// Runs of the whole builder.
#include "builder_run.h"

#include <gtest/gtest.h>
