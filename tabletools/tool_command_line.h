// Command-line and console conventions shared by the two table tools.
#ifndef TABLETOOLS_TOOL_COMMAND_LINE_H_
#define TABLETOOLS_TOOL_COMMAND_LINE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tabletools {

constexpr int kCommandTailWidth = 255;

// All arguments after the program name joined by one blank.
//   {"tool", "my", "table.dat"} -> "my table.dat"
std::string JoinArgs(int argc, char** argv);

// The joined arguments padded with blanks to 255 characters. A name longer
// than 255 characters (trailing blanks not counted) is never cut, since a cut
// name would name another file: it throws a FailureReport of level 8.
//   "a b.txt" -> "a b.txt" and 248 blanks
std::string CommandTail(std::string_view joined);

// Position (1-based) of the last non-blank character; 0 when there is none.
//   "data.txt   " -> 8     "   " -> 0     " x" -> 2
int NameLength(std::string_view text);

// The first NameLength(tail) characters of the tail (leading blanks kept).
std::string InputName(std::string_view tail);

// The output name: the input name with `marker` inserted before the first
// "." of its last path part (after the last "/" or "\\"), so that the output
// lies in the input's directory. A last part without a "." gets the marker
// at its end. Nothing is cut, so the output can never be the input itself.
//   ("data.txt", "r")          -> "datar.txt"
//   ("..\\in\\data.txt", "r")  -> "..\\in\\datar.txt"
//   ("run.2\\data.txt", "r")   -> "run.2\\datar.txt"
//   ("./cells.dat", "r")       -> "./cellsr.dat"
//   ("data.txt", "max")        -> "datamax.txt"
//   ("data", "r")              -> "datar"
std::string MarkedName(std::string_view tail, std::string_view marker);

// True when the name field (trailing blanks included) holds a "/" or "\" in
// its last column, directly before a "/", or directly after a blank that is
// not in the first column.
//   "a\\b.txt   " -> false    "a \\b.txt " -> true    "1\\/x.txt " -> true
//   "a\\\\b.txt " -> false    "dir/"       -> true (last column)
//   " \\b.txt   " -> false    "  \\b.txt  " -> true
bool IsMalformedName(std::string_view field);

// Whether the name in the field (without its trailing blanks) names an entry
// of the file system; a directory counts. An all-blank field names nothing.
// Throws a FailureReport of level 8 when the name is malformed.
bool ExistenceTest(std::string_view field);

// Writes one blank, the text and a line end.
void WriteConsoleLine(std::ostream& out, std::string_view text);

// Writes the count right-justified in `width` columns (asterisks when it
// does not fit) directly followed by the text, and a line end.
//   (3, 4, " cells") -> "   3 cells"     (12345, 4, " x") -> "**** x"
void WriteCountLine(std::ostream& out, int64_t count, int width, std::string_view text);

// The two usage lines:
//    program starts with parameter!
//    call: <program> <FileNname>
void WriteUsageLines(std::ostream& out, std::string_view program);

// Makes the process's standard streams safe before any file is opened:
// descriptors 0, 1 and 2 that are closed (a tool started with ">&-", as
// jobs without a terminal may be) are opened on /dev/null, so that no file
// the tool opens takes a standard stream's number and receives console text;
// and SIGPIPE and SIGXFSZ are ignored, so that a console line written to a
// pipe whose reader has gone, or a write past the file-size limit (ulimit
// -f), fails as an ordinary write error (EPIPE, EFBIG) instead of killing
// the tool without a report. Called first thing in main.
void SetUpStandardStreams();

// Flushes the closing lines; throws a FailureReport of level 12 when standard
// output could not take them (a full disk, a closed pipe), so that a run
// whose report was lost does not end as a success.
void FinishConsoleOutput(std::ostream& out);

// Exit status of a run that ends on a usage or missing-file line (-1, which
// the host shows as 255).
constexpr int kExitMisuse = -1;

}  // namespace tabletools

#endif  // TABLETOOLS_TOOL_COMMAND_LINE_H_
