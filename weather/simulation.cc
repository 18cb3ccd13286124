// The simulation driver with the month-end adjustment.
#include "simulation.h"

#include <new>
#include <string>

#include "failure_report.h"
#include "float_store.h"
#include "generated_stats.h"

namespace weather {
namespace {

constexpr std::array<int32_t, 12> kDaysInMonth = {31, 29, 31, 30, 31, 30,
                                                  31, 31, 30, 31, 30, 31};
constexpr float kRainThreshold = 0.01f;
constexpr float kWetDayThreshold = 0.00001f;
constexpr float kMissingAtOrAbove = 900.0f;
constexpr float kMissingShift = 1.0f;
constexpr float kNeutralRatio = 1.0f;

// Each day's amount is rounded once to single precision and each addition
// to the month total once more, at most 32 roundings upward by a relative
// 2^-24 each: 1e-5 covers them with room to spare.
constexpr double kRoundingAllowance = 1.0 + 1e-5;

// The shift and ratio that fit a month's generated temperatures to the
// observed ones.
struct TemperatureFit {
  float shift;
  float ratio;
};

// The month's sums over its adjusted days.
struct AdjustedSums {
  float max = 0.0f;
  float min = 0.0f;
  float rain = 0.0f;  // of the wet days only
};

class Simulation {
 public:
  Simulation(const GeneratorParams& params, const ObservedTables& observed,
             const CumulativeDays& cumulative, const StationOutputs& outputs,
             SeedArray& seeds, const StreamNumbers& streams)
      : params_(params),
        observed_(observed),
        cumulative_(cumulative),
        outputs_(outputs),
        seeds_(seeds),
        streams_(streams) {}

  void Run(const LabelTable& labels, std::ostream& err);

 private:
  void RunYear(int32_t record_year);
  void EndMonth(int32_t record_year, int32_t month);
  void RegenerateRain(int32_t month, int32_t month_length);
  void RescaleRain(float observed_pcp, int32_t month_length);
  TemperatureFit FitTemperatures(float observed_max, float observed_min,
                                 int32_t month_length) const;
  AdjustedSums AdjustAndWriteDays(int32_t month, int32_t month_length,
                                  const TemperatureFit& fit);
  [[noreturn]] void FailRain(int32_t month, const std::string& why) const;
  void ClearMonthSums() {
    month_rain_ = month_max_sum_ = month_min_sum_ = 0.0f;
  }

  const GeneratorParams& params_;
  const ObservedTables& observed_;
  const CumulativeDays& cumulative_;
  const StationOutputs& outputs_;
  SeedArray& seeds_;
  const StreamNumbers& streams_;

  DailyGenerator generator_;
  GeneratedStats stats_;
  DayTable daily_rain_{}, daily_max_{}, daily_min_{};
  ResidualPair residuals_{};
  float day_mean_max_ = 0.0f;
  float carried_uniform_ = 0.0f;
  // 64 bits: the year after a first year of 2147483647 is still a number.
  int64_t simulated_year_ = 0;
  int32_t leap_flag_ = 1;
  int32_t current_month_ = 1;
  int32_t next_month_ = 1;
  float month_rain_ = 0.0f;
  float month_max_sum_ = 0.0f, month_min_sum_ = 0.0f;
};

void Simulation::Run(const LabelTable& labels, std::ostream& err) {
  carried_uniform_ = AUNIF(seeds_, streams_[1]);
  for (const std::string& record : ComparisonHeader()) {
    outputs_.out.WriteRecord(record);
  }
  stats_.Clear();
  current_month_ = 1;
  next_month_ = 1;
  simulated_year_ = observed_.first_year;
  for (int32_t record_year = 1; record_year <= observed_.record_years;
       ++record_year) {
    RunYear(record_year);
    next_month_ = 1;
    ++simulated_year_;
  }
  const FinalStats final_stats = stats_.Finish(observed_.record_years);
  for (const std::string& warning : final_stats.warnings) {
    err << warning << '\n';
  }
  err.flush();
  WriteFinalTables(final_stats, labels, outputs_.out, outputs_.wp1);
}

void Simulation::RunYear(int32_t record_year) {
  ALPYR(simulated_year_, leap_flag_, 0);
  const int32_t days_in_year = 366 - leap_flag_;
  ClearMonthSums();
  const MonthTable& observed_pcp = observed_.pcp[record_year - 1];
  for (int32_t day_of_year = 1; day_of_year <= days_in_year; ++day_of_year) {
    int32_t day = 0;
    AICL(day_of_year, day, next_month_, cumulative_, leap_flag_);
    daily_rain_[day - 1] = 0.0f;
    if (observed_pcp[current_month_ - 1] > kRainThreshold) {
      generator_.WRWD(params_, daily_rain_, streams_, seeds_, day,
                      current_month_);
    }
    month_rain_ = StoreFloat(double{month_rain_} + daily_rain_[day - 1]);
    generator_.WGN(params_, daily_rain_, residuals_, day_mean_max_,
                   carried_uniform_, streams_, seeds_, current_month_, day);
    DailyGenerator::WTAIR(params_, daily_min_, daily_max_, residuals_,
                          day_mean_max_, current_month_, day);
    month_max_sum_ = StoreFloat(double{month_max_sum_} + daily_max_[day - 1]);
    month_min_sum_ = StoreFloat(double{month_min_sum_} + daily_min_[day - 1]);
    AXMON(day_of_year + 1, next_month_, leap_flag_, cumulative_);
    if (next_month_ != current_month_) EndMonth(record_year, current_month_);
  }
}

// The month end: fit the month to the observed record, write its days and
// its comparison line, and start the next month.
void Simulation::EndMonth(int32_t record_year, int32_t month) {
  const int32_t month_length =
      kDaysInMonth[month - 1] - (month == 2 ? leap_flag_ : 0);
  stats_.CountMonthLength(month, month_length);
  const float observed_pcp = observed_.pcp[record_year - 1][month - 1];
  const float observed_max = observed_.max[record_year - 1][month - 1];
  const float observed_min = observed_.min[record_year - 1][month - 1];

  if (observed_pcp >= kRainThreshold) {
    RegenerateRain(month, month_length);
    RescaleRain(observed_pcp, month_length);
  }
  const TemperatureFit fit =
      FitTemperatures(observed_max, observed_min, month_length);
  AdjustedSums sums = AdjustAndWriteDays(month, month_length, fit);
  // A failed write ends the run at the month it hit, before the month's
  // comparison line.
  outputs_.dly.Flush();
  stats_.AddMonthSums(month, sums.max, sums.min, sums.rain);

  const double length = static_cast<float>(month_length);
  const float mean_max = StoreFloat(sums.max / length);
  const float mean_min = StoreFloat(sums.min / length);
  outputs_.out.WriteRecord(
      ComparisonLine(simulated_year_, month,
                     {observed_pcp, sums.rain, observed_max, mean_max,
                      observed_min, mean_min}));
  if (next_month_ < month) {
    outputs_.out.WriteRecord(
        AnnualLine(simulated_year_, observed_.annual_pcp[record_year - 1]));
  }
  outputs_.out.Flush();
  current_month_ = next_month_;
  ClearMonthSums();
}

void Simulation::FailRain(int32_t month, const std::string& why) const {
  throw Failure(kRainNotReached, "generated rain of year " +
                                     std::to_string(simulated_year_) +
                                     ", month " + std::to_string(month) +
                                     " never exceeds 0.01" + why);
}

// Regenerates the month's rain, pass after pass, until its total exceeds
// 0.01. A month that provably never gets there ends the run at once.
void Simulation::RegenerateRain(int32_t month, int32_t month_length) {
  if (month_rain_ > kRainThreshold) return;
  // No day's amount exceeds MaxRainFactor() x the rain per wet day (nothing
  // when that is 0 or less), so neither does any total exceed the month's
  // length times it.
  const double rain_per_wet_day = params_.rain_per_wet_day[month - 1];
  if (rain_per_wet_day <= 0.0 ||
      month_length * MaxRainFactor() * rain_per_wet_day * kRoundingAllowance <=
          kRainThreshold) {
    FailRain(month, "");
  }
  for (int64_t passes = 0; month_rain_ <= kRainThreshold; ++passes) {
    if (!generator_.CanTurnWet(params_, month)) FailRain(month, "");
    if (passes == kMaxRegenerationPasses) {
      FailRain(month, " in " + std::to_string(kMaxRegenerationPasses) +
                          " passes");
    }
    month_rain_ = 0.0f;
    for (int32_t k = 1; k <= month_length; ++k) {
      generator_.WRWD(params_, daily_rain_, streams_, seeds_, k, month);
      month_rain_ = StoreFloat(double{month_rain_} + daily_rain_[k - 1]);
    }
  }
}

// Scales every day's rain so that the month total becomes the observed one;
// the total exceeds 0.01 here, so the division is defined.
void Simulation::RescaleRain(float observed_pcp, int32_t month_length) {
  const float factor = StoreFloat(double{observed_pcp} / month_rain_);
  for (int32_t k = 1; k <= month_length; ++k) {
    daily_rain_[k - 1] = StoreFloat(double{factor} * daily_rain_[k - 1]);
  }
}

TemperatureFit Simulation::FitTemperatures(float observed_max,
                                           float observed_min,
                                           int32_t month_length) const {
  TemperatureFit fit = {kMissingShift, kNeutralRatio};
  if (observed_max >= kMissingAtOrAbove || observed_min >= kMissingAtOrAbove) {
    return fit;
  }
  const double length = static_cast<float>(month_length);
  fit.shift = StoreFloat(double{observed_max} - month_max_sum_ / length);
  const double range_sum = double{month_max_sum_} - month_min_sum_;
  // A zero denominator means every day has its maximum equal to its
  // minimum: any finite ratio leaves those days as they are.
  if (range_sum != 0.0) {
    fit.ratio =
        StoreFloat((double{observed_max} - observed_min) * length / range_sum);
  }
  return fit;
}

// Shifts each day's maximum, scales its range, drops amounts too small to
// count as rain, records the day in the statistics and writes its record.
AdjustedSums Simulation::AdjustAndWriteDays(int32_t month,
                                            int32_t month_length,
                                            const TemperatureFit& fit) {
  AdjustedSums sums;
  for (int32_t k = 1; k <= month_length; ++k) {
    float& max = daily_max_[k - 1];
    float& min = daily_min_[k - 1];
    float& rain = daily_rain_[k - 1];
    const float range = StoreFloat(double{max} - min);
    max = StoreFloat(double{fit.shift} + max);
    min = StoreFloat(double{max} - double{fit.ratio} * range);
    sums.max = StoreFloat(double{sums.max} + max);
    sums.min = StoreFloat(double{sums.min} + min);
    if (rain > kWetDayThreshold) {
      sums.rain = StoreFloat(double{sums.rain} + rain);
    } else {
      rain = 0.0f;
    }
    stats_.RecordAdjustedDay(month, max, min, rain);
    const std::string_view flag = min > max ? kMinAboveMaxFlag : kBlankFlag;
    char record[kDayRecordWidth];
    WriteDayRecord(record, simulated_year_, month, k, max, min, rain, flag);
    outputs_.dly.WriteRecord(std::string_view(record, kDayRecordWidth));
  }
  return sums;
}

}  // namespace

void BSIM(const LabelTable& labels, const GeneratorParams& params,
          const ObservedTables& observed, const CumulativeDays& cumulative,
          const StationOutputs& outputs, SeedArray& seeds,
          const StreamNumbers& streams, std::ostream& err) {
  try {
    Simulation simulation(params, observed, cumulative, outputs, seeds,
                          streams);
    simulation.Run(labels, err);
  } catch (Failure& failure) {
    failure.AddRoutine("BSIM");
    throw;
  } catch (const std::bad_alloc&) {
    throw Failure::OutOfMemory("BSIM");
  }
}

}  // namespace weather
