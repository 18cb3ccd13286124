// scrub_cells: copies a cell table with unusable cells replaced by 0.00.
#include <iostream>

#include "scrub.h"
#include "tool_command_line.h"

int main(int argc, char** argv) {
  tabletools::SetUpStandardStreams();
  return tabletools::RunScrubCells(argc, argv, std::cout, std::cerr);
}
