// Uniform random streams and normal deviates.
#include "random_stream.h"

#include <gtest/gtest.h>
