// pick_peak_rows: per row of the twelfth table, the row with the largest peak.
#include <iostream>

#include "peak_run.h"
#include "tool_command_line.h"

int main(int argc, char** argv) {
  tabletools::SetUpStandardStreams();
  return tabletools::RunPickPeakRows(argc, argv, std::cout, std::cerr);
}
