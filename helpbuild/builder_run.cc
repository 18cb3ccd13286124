// The run frame of the prompt and help file builder: settings, console,
// driver file, the opening of the files, the read loop and the normal end.
#include "builder_run.h"

#include <initializer_list>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "builder_state.h"
#include "driver_file.h"
#include "failure_report.h"
#include "file_names.h"
#include "format_reader.h"
#include "prompt_help_index.h"
#include "record_file.h"
#include "screen.h"
#include "settings_files.h"
#include "text_fields.h"

namespace helpbuild {
namespace {

constexpr int kDriverNameLength = 256;
constexpr int kProgressLabelLength = 21;
constexpr int kProgressNameLength = 50;
constexpr int kProgressRowLength = kProgressLabelLength + kProgressNameLength + 9;  // 80
static_assert(kProgressRowLength == 80);
constexpr char kTitle[] = "QUELLIND - Create Prompt and Help file for ORBA";
constexpr int kTitleLength = sizeof kTitle - 1;  // 47
static_assert(kTitleLength == 47);

void DriverAbort(Screen& screen, const std::string& driver_field) {
  screen.MessageLine("QUELLIND aborted ");
  screen.MessageLine(" ");
  screen.MessageLine("PROBABLE CAUSE:");
  screen.MessageLine("    Driver file not found:");
  screen.MessageLine("       " + driver_field);
  screen.MessageLine("    or not entered:");
  screen.MessageLine("       Enter: QUELLIND drivername <Enter>");
}

void FormatAbort(Screen& screen, const std::string& format_field,
                 const std::string& driver_field) {
  screen.MessageLine("QUELLIND aborted ");
  screen.MessageLine(" ");
  screen.MessageLine("PROBABLE CAUSE:");
  screen.MessageLine("    The format file,");
  screen.MessageLine("       " + format_field);
  screen.MessageLine("    specified in ");
  screen.MessageLine("       " + driver_field);
  screen.MessageLine("    was not found.");
  screen.MessageLine(" ");
}

// A progress row: label, the first 50 characters of the name field (its
// terminator included) and blanks, written up to its last non-blank.
void ProgressRow(Screen& screen, int32_t row, std::string_view label,
                 const std::string& name_field) {
  const std::string text =
      PadTo(std::string(label) + name_field.substr(0, kProgressNameLength),
            kProgressRowLength);
  const ColourPair pair = screen.box_pair();
  screen.PUTSTR(row, 1, text, TrimmedLength(text), pair.foreground,
                pair.background);
}

// One blank in foreground 7 on background 0 at the window's bottom right.
void ParkCursor(Screen& screen) {
  screen.PUTSTR(screen.window().bottom, screen.window().right, " ", 1, 7, 0);
}

// The name the argument gives with `extension` appended.
std::string NameWithExtension(const std::string& arg, const char* extension) {
  return arg.substr(0, TrimmedLength(arg)) + extension;
}

// A file that an output must not be: one that the run reads, or an output
// opened before it.
struct TakenFile {
  std::optional<FileId> id;
  const char* shown;  // in the report: "driver file", "prompt file", ...
  std::string path;   // an output's name as built ("" for an input)
};

// Whether the output `id` at `path` is the file `taken`: the same device and
// inode, or, where either does not exist yet, names that are equal but for
// letter case (the one opened second would find the file the first created).
// An empty name opens nothing.
bool IsTaken(const TakenFile& taken, const std::optional<FileId>& id,
             const std::string& path) {
  if (id && taken.id) return *id == *taken.id;
  return !path.empty() && SameIgnoringCase(path, taken.path);
}

// Ends the run with a failure report (9, under the output's unit) when the
// output `id` at `path` is one of the `taken` files: written, it would
// destroy an input (the user's settings, or what the run goes on from) or
// the records of another output.
void RefuseTakenFile(const std::vector<TakenFile>& taken,
                     const std::optional<FileId>& id, const std::string& path,
                     int unit) {
  for (const TakenFile& file : taken) {
    if (IsTaken(file, id, path)) {
      throw FailureReport::ForFile(
          kOpenFailure, std::string("cannot open file (it is the ") + file.shown + ")",
          unit, path, 0, {"QLND"});
    }
  }
}

// Removes, as a run ends before it has written a record into any of its
// output files, the ones it created (still empty): a refusal, an abort or
// an input it cannot read leaves no new file behind. Files that existed
// stay as they were. Kept from the end of the format file's reading on.
class NewFilesOfAnEarlyEnd {
 public:
  explicit NewFilesOfAnEarlyEnd(std::initializer_list<RecordFile*> files)
      : files_(files) {}
  ~NewFilesOfAnEarlyEnd() {
    if (kept_) return;
    for (const RecordFile* file : files_) {
      if (file->written()) return;
    }
    for (RecordFile* file : files_) file->RemoveIfCreatedEmpty();
  }
  NewFilesOfAnEarlyEnd(const NewFilesOfAnEarlyEnd&) = delete;
  NewFilesOfAnEarlyEnd& operator=(const NewFilesOfAnEarlyEnd&) = delete;

  void Keep() { kept_ = true; }

 private:
  std::vector<RecordFile*> files_;
  bool kept_ = false;
};

int RunFrame(const std::string& arg, Console& console) {
  FieldArray fields;
  Screen screen(console, fields);

  const std::optional<FileId> colour_settings =
      ReadColourSettings(screen.colour_pairs(), screen.window());
  const std::optional<FileId> install_settings =
      ReadInstallSettings(screen.colour_pairs());
  // SCREEN reads the settings as "defcolor.dat": another file than the one
  // read above where both spellings exist.
  const std::optional<FileId> screen_settings = screen.SCREEN();
  const ScreenWindow& window = screen.window();
  const ColourPair pair = screen.screen_pair();
  screen.CLS(window.top, window.left, window.bottom, window.right,
             pair.foreground, pair.background);
  screen.PUTSTR(1, 1, kTitle, kTitleLength, pair.foreground, pair.background);

  const std::string driver_field = DriverNameField(arg);
  const std::string driver_name = NameWithExtension(arg, ".drv");
  if (arg.empty() || !FileExists(driver_name)) {
    DriverAbort(screen, driver_field);
    return kAbortStatus;
  }

  const std::string driver_path = HostPath(driver_name);
  const DriverRecord record = ReadDriverFile(driver_path);
  const std::string format_name = TerminatedName(record.format_name);
  const std::string prompt_name = TerminatedName(record.prompt_name);
  const std::string help_name = TerminatedName(record.help_name);
  // No output may be an input or another output (a link to it, another name
  // of it): refused before any output is opened, so that every file stays as
  // it was.
  const std::optional<FileId> driver_id = FileIdOf(driver_path);
  const auto inputs = [&](const std::optional<FileId>& format_id) {
    return std::vector<TakenFile>{{driver_id, "driver file", ""},
                                  {format_id, "format file", ""},
                                  {colour_settings, "settings file DEFCOLOR.DAT", ""},
                                  {screen_settings, "settings file defcolor.dat", ""},
                                  {install_settings, "settings file INSTALL.CFG", ""}};
  };
  const struct {
    std::string path;
    int unit;
    const char* shown;
  } outputs[] = {{HostPath(NameWithExtension(arg, ".ind")), kIndexUnit, "index file"},
                 {HostPath(prompt_name), kPromptUnit, "prompt file"},
                 {HostPath(help_name), kHelpUnit, "help file"}};
  std::vector<TakenFile> taken = inputs(FileIdOf(HostPath(format_name)));
  for (const auto& output : outputs) {
    const std::optional<FileId> id = FileIdOf(output.path);
    RefuseTakenFile(taken, id, output.path, output.unit);
    taken.push_back({id, output.shown, output.path});
  }
  RecordFile index_file;
  RecordFile prompt_file;
  RecordFile help_file;
  NewFilesOfAnEarlyEnd new_files{&index_file, &prompt_file, &help_file};
  index_file.Open(HostPath(NameWithExtension(arg, ".ind")), kIndexRecordBytes,
                  kIndexUnit);

  // Of the counts read, only the first non-label variable carries on into
  // the run; the others are set afresh.
  DriverCounts counts;
  counts.variable_count = 1;
  counts.first_non_label =
      record.counts.first_non_label == 0 ? 1 : record.counts.first_non_label;
  counts.largest_line = 0;
  counts.time_date_1 = 0;
  counts.time_date_2 = 0;
  counts.label_flag = 0;

  if (!FileExists(format_name)) {
    FormatAbort(screen, format_name, driver_field);
    return kAbortStatus;
  }

  FormatFile format(ReadWholeFile(format_name, kFormatUnit, {"QLND"}),
                    HostPath(format_name));
  // A format file that would end the run (an entry cut short, a number that
  // is none, a repeat block beyond the table) ends it here, before a record
  // is written: the prompt, help, index and driver files stay the set they
  // were.
  CheckFormatFile(format);
  prompt_file.Open(HostPath(prompt_name), kPromptRecordBytes, kPromptUnit);
  help_file.Open(HostPath(help_name), kHelpRecordBytes, kHelpUnit);
  // Once more on the files as opened, before anything is written: an output
  // name that led nowhere may have become the format file or another output
  // when it was created (a link to a file that did not exist yet).
  taken = inputs(FileIdOf(format.path()));
  const RecordFile* const opened[] = {&index_file, &prompt_file, &help_file};
  for (size_t k = 0; k < std::size(opened); ++k) {
    const std::optional<FileId> id = opened[k]->id();
    RefuseTakenFile(taken, id, opened[k]->path(), opened[k]->unit());
    taken.push_back({id, outputs[k].shown, opened[k]->path()});
  }
  screen.OnKeyWait([&prompt_file, &help_file] {
    prompt_file.Flush();
    help_file.Flush();
  });
  ProgressRow(screen, 3, " Reading FORMAT file:", format_name);
  ProgressRow(screen, 4, " Creating PROMPT    :", prompt_name);
  ProgressRow(screen, 5, "          HELP      :", help_name);

  std::vector<IndexEntry> index;
  LoopContext context{screen, fields, counts, prompt_file, help_file, index};
  RunFormatReader(format, context);
  new_files.Keep();
  screen.OnKeyWait(nullptr);
  // Every record in place before the run says it created the files.
  prompt_file.Flush();
  help_file.Flush();

  const int32_t variable_count = static_cast<int32_t>(index.size());
  counts.variable_count = variable_count;
  screen.MessageLine("Prompt and Help files Created Normally");
  screen.MessageLine(" ");
  prompt_file.Close();
  help_file.Close();
  // The driver is rewritten from what was read at the start. Changed since
  // (edited in place, or saved as a new file while the run waited at a
  // box), it stays as its user left it, and the run ends with a read
  // failure.
  if (record.state && FileStateOf(driver_path) != record.state) {
    throw FailureReport::ForFile(kReadFailure, kChangedWhileRead, kDriverUnit,
                                 driver_path, 0, {"QLND"});
  }
  WriteTextLines(driver_path, DriverFileLines(record, counts), kDriverUnit,
                 {"QLND"});
  SORT(index, variable_count, screen);
  WriteIndex(index_file, index, variable_count);
  index_file.Close();
  ParkCursor(screen);
  return 0;
}

// The out-of-memory report, a fixed text that is written without
// allocating: memory may still be short when it is.
constexpr char kOutOfMemoryReport[] =
    "Error (41): insufficient virtual memory\nQLND\n";

// Ends the run with the out-of-memory report, the screen finished first.
int EndOutOfMemory(Console& console, std::ostream& errors) {
  console.Finish();
  console.WriteReport(errors, kOutOfMemoryReport);
  return kOutOfMemory;
}

// Ends the run with `report`. The screen is finished first, so that the
// report is not shown in the colours of the run. A report whose text finds
// no memory gives way to the out-of-memory report.
int EndWithReport(const FailureReport& report, Console& console,
                  std::ostream& errors) {
  console.Finish();
  std::string text;
  try {
    text = report.Text();
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(console, errors);
  }
  console.WriteReport(errors, text);
  return report.number();
}

}  // namespace

std::string DriverNameField(const std::string& arg) {
  if (arg.empty()) return std::string(kDriverNameLength, ' ');
  std::string field = NameWithExtension(arg, ".drv");
  field.push_back('\0');
  if (field.size() < kDriverNameLength) field.resize(kDriverNameLength, ' ');
  return field;
}

int RunQuellind(const std::string& arg, Console& console, std::ostream& errors) {
  int status = 0;
  try {
    status = RunFrame(arg, console);
  } catch (const FailureReport& report) {
    // The files of the run are closed by now, as the frame unwound.
    return EndWithReport(report, console, errors);
  } catch (const std::bad_alloc&) {
    // A file too large to hold (the format file is read whole), or memory
    // that ran out anywhere else in the run.
    return EndOutOfMemory(console, errors);
  } catch (...) {
    console.Finish();
    throw;
  }
  console.Finish();
  return status;
}

int RunQuellind(const std::string& arg) {
  std::unique_ptr<Console> console = MakeTerminalConsole();
  return RunQuellind(arg, *console, std::cerr);
}

int ReportOutOfMemory(std::ostream& errors) {
  errors << kOutOfMemoryReport;
  errors.flush();
  return kOutOfMemory;
}

}  // namespace helpbuild
