// pick_peak_rows: per row of the twelfth table, the row with the largest peak.
#include "tool_command_line.h"

int main(int argc, char** argv) {
  (void)tabletools::JoinArgs(argc, argv);
  return 0;
}
