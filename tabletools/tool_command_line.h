// Command-line conventions shared by the two table tools.
#ifndef TABLETOOLS_TOOL_COMMAND_LINE_H_
#define TABLETOOLS_TOOL_COMMAND_LINE_H_

#include <string>

namespace tabletools {

// The command tail: all arguments after the program name joined by one blank.
std::string JoinArgs(int argc, char** argv);

}  // namespace tabletools

#endif  // TABLETOOLS_TOOL_COMMAND_LINE_H_
