// Entry point and main routine of the weather parameter program.
#include "weather_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "failure_report.h"
#include "float_store.h"
#include "observed_stats.h"
#include "output_records.h"
#include "simulation.h"
#include "station_files.h"

namespace weather {
namespace {

void RunStation(std::ostream& err) {
  InputFile run_control = InputFile::Open(kRunControlUnit, "MRVNRUN.DAT");
  const std::optional<std::string> name = ReadRunControl(run_control);
  if (!name) return;
  const std::string& station = *name;

  InputFile pcp = InputFile::Open(kPcpUnit, StationFileName(station, ".PCP"));
  InputFile wtd = InputFile::Open(kWtdUnit, StationFileName(station, ".WTD"));
  InputFile tmx = InputFile::Open(kTmxUnit, StationFileName(station, ".TMX"));
  InputFile tmn = InputFile::Open(kTmnUnit, StationFileName(station, ".TMN"));
  InputFile ext = InputFile::Open(kExtUnit, StationFileName(station, ".EXT"));
  // An output that is an input under another name (a link, a second name)
  // would destroy it when emptied, and two outputs that are one file would
  // be written over each other: each is refused as soon as it is open,
  // while every file is as it was.
  const std::initializer_list<const InputFile*> inputs = {
      &run_control, &pcp, &wtd, &tmx, &tmn, &ext};
  OutputFile dly = OutputFile::Open(kDlyUnit, StationFileName(station, ".DLY"));
  dly.RefuseInputs(inputs);
  OutputFile out = OutputFile::Open(kOutUnit, StationFileName(station, ".OUT"));
  out.RefuseInputs(inputs);
  out.RefuseOutputs({&dly});
  OutputFile wp1 = OutputFile::Open(kWp1Unit, StationFileName(station, ".WP1"));
  wp1.RefuseInputs(inputs);
  wp1.RefuseOutputs({&dly, &out});

  SeedArray seeds = kInitialSeeds;

  // Everything the main routine fills lives for the whole run; the tables
  // are large, so they are not on the stack.
  auto observed = std::make_unique<ObservedTables>();
  GeneratorParams params;
  // The year field of every yearly record lands here; the first .PCP record
  // sets the first year.
  int32_t year = 0;
  EstimateTemperatures(ext, tmx, tmn, &year, observed.get(), &params);
  const MonthTable mean_wet_days = ReadMeanWetDays(wtd, &year);
  EstimatePrecipitation(pcp, mean_wet_days, &year, observed.get(), &params);

  // Every input is read and its statistics made: only now are the outputs
  // replaced, all three together, before the first record is written. A
  // failure before this point leaves the three outputs of an earlier run as
  // they were; a failure from here on leaves in each only this run's
  // records, so that they still belong together.
  dly.Begin();
  out.Begin();
  wp1.Begin();
  for (const std::string& record : MonthHeader()) out.WriteRecord(record);
  out.WriteRecord(ReportRow(kLabels[3], params.mean_max));
  out.WriteRecord(ReportRow(kLabels[4], params.mean_min));
  out.WriteRecord(ReportRow(kLabels[5], params.spread_max));
  out.WriteRecord(ReportRow(kLabels[6], params.spread_min));
  out.WriteRecord(ReportRow(kLabels[2], mean_wet_days));
  wp1.WriteRecord(station);
  wp1.WriteRecord(BlankParameterRecord());
  // A failed write ends the run here, before the simulation.
  out.Flush();
  wp1.Flush();

  BSIM(kLabels, params, *observed, kCumulativeDays, {dly, out, wp1}, seeds,
       kStreamNumbers, err);

  dly.Close();
  out.Close();
  wp1.Close();
}

}  // namespace

void PrepareStandardStreams() {
  // open() takes the lowest free descriptor: each call fills the lowest
  // closed standard stream until one lands above them.
  for (;;) {
    const int fd = ::open("/dev/null", O_RDWR);
    if (fd < 0) break;
    if (fd > STDERR_FILENO) {
      ::close(fd);
      break;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  // A write past a file-size limit then fails with EFBIG and ends the run
  // with the write-failure report, instead of the signal ending it unseen.
  std::signal(SIGXFSZ, SIG_IGN);
}

void MIRVANOX(std::ostream& err) {
  try {
    RunStation(err);
  } catch (Failure& failure) {
    failure.AddRoutine("MIRVANOX");
    throw;
  } catch (const std::bad_alloc&) {
    // The run's tables and input bytes are freed by now, which leaves room
    // for the report.
    throw Failure::OutOfMemory("MIRVANOX");
  }
}

int RunMirvanolt(std::ostream& err) {
  ResetUnderflows(&err);
  try {
    MIRVANOX(err);
  } catch (const Failure& failure) {
    failure.Print(err);
    return failure.ExitStatus();
  } catch (const std::bad_alloc&) {
    // Not even the report could be had: its fixed text needs no memory.
    err << "Error (" << kOutOfMemory << "): out of memory\nMIRVANOX\n";
    err.flush();
    return kOutOfMemory;
  }
  return 0;
}

}  // namespace weather
