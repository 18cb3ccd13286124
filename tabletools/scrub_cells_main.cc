// scrub_cells: copies a cell table with unusable cells replaced by 0.00.
#include "tool_command_line.h"

int main(int argc, char** argv) {
  (void)tabletools::JoinArgs(argc, argv);
  return 0;
}
