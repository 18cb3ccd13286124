// Monthly statistics of the generated days.
#include "generated_stats.h"

#include <cmath>
#include <string>

#include "float_store.h"

namespace weather {
namespace {

// Single-precision constants, widened where a formula uses them.
constexpr float kWetThreshold = 0.00001f;
constexpr double kTiny = static_cast<double>(1e-10f);  // slightly above 1e-10

double D(float value) { return static_cast<double>(value); }

// The statistics of one month whose value is either computed and stored or,
// where it has no defined value, set to 0 with one warning line.
class MonthResults {
 public:
  MonthResults(int month, std::vector<std::string>& warnings)
      : month_(month), warnings_(warnings) {}

  // Stores `value`; a value that is not finite (a division by zero) is
  // written as 0 instead. A finite value beyond the float range is an
  // overflow, which StoreFloat reports.
  float Store(const char* name, double value) {
    if (std::isfinite(value)) return StoreFloat(value);
    return Undefined(name, "not finite");
  }

  // A standard deviation: the root of `variance`, 0 when it is negative.
  float Root(const char* name, double variance) {
    if (variance < 0.0) return Undefined(name, "negative variance");
    return Store(name, std::sqrt(variance));
  }

  float Undefined(const char* name, const char* why) {
    warnings_.push_back("Warning: month " + std::to_string(month_) + ": " +
                        name + " undefined (" + why + "), written as 0");
    return 0.0f;
  }

 private:
  int month_;
  std::vector<std::string>& warnings_;
};

}  // namespace

void GeneratedStats::Clear() {
  for (MonthTable* table :
       {&month_days_, &max_sum_, &min_sum_, &rain_sum_, &max_square_sum_,
        &min_square_sum_, &rain_square_sum_, &rain_cube_sum_, &wet_days_}) {
    table->fill(0.0f);
  }
  wet_after_dry_.fill(0);
  wet_after_wet_.fill(0);
}

void GeneratedStats::CountMonthLength(int32_t month, int32_t month_length) {
  float& days = month_days_[month - 1];
  days = static_cast<float>(D(days) + month_length);  // whole numbers: exact
}

void GeneratedStats::RecordAdjustedDay(int32_t month, float daily_max,
                                       float daily_min, float daily_rain) {
  const int m = month - 1;
  // The temperature squares go into the sums unrounded.
  max_square_sum_[m] =
      StoreFloat(D(max_square_sum_[m]) + D(daily_max) * D(daily_max));
  min_square_sum_[m] =
      StoreFloat(D(min_square_sum_[m]) + D(daily_min) * D(daily_min));
  if (daily_rain > kWetThreshold) {
    // A transition counts in the month of its later day.
    if (previous_day_wet_ == 0) {
      ++wet_after_dry_[m];
    } else {
      ++wet_after_wet_[m];
    }
    previous_day_wet_ = 1;
    // The rain square is rounded, and that value serves both sums.
    const float rain_square = StoreFloat(D(daily_rain) * D(daily_rain));
    rain_square_sum_[m] = StoreFloat(D(rain_square_sum_[m]) + D(rain_square));
    rain_cube_sum_[m] =
        StoreFloat(D(rain_cube_sum_[m]) + D(rain_square) * D(daily_rain));
    wet_days_[m] = static_cast<float>(D(wet_days_[m]) + 1.0);
  } else {
    previous_day_wet_ = 0;
  }
}

void GeneratedStats::AddMonthSums(int32_t month, float max_sum, float min_sum,
                                  float rain_sum) {
  const int m = month - 1;
  max_sum_[m] = StoreFloat(D(max_sum_[m]) + D(max_sum));
  min_sum_[m] = StoreFloat(D(min_sum_[m]) + D(min_sum));
  rain_sum_[m] = StoreFloat(D(rain_sum_[m]) + D(rain_sum));
}

FinalStats GeneratedStats::Finish(int32_t record_years) const {
  FinalStats out;
  const double years = D(static_cast<float>(record_years));
  for (int m = 0; m < 12; ++m) {
    MonthResults month(m + 1, out.warnings);
    const double n = D(month_days_[m]);
    const double w = D(wet_days_[m]);

    if (month_days_[m] == 0.0f) {
      // No day of this month was generated: nothing to divide by.
      month.Undefined("all statistics", "no generated days");
      continue;
    }

    // Sample standard deviations over all days of the month, 1e-10 under
    // the root; each result is stored before the next formula uses it.
    const double max_sum = D(max_sum_[m]);
    out.sd_max[m] = month.Root(
        "SDMX", (D(max_square_sum_[m]) - max_sum * max_sum / n) / (n - 1.0) +
                    kTiny);
    out.mean_max[m] = month.Store("TMX", max_sum / n);
    const double min_sum = D(min_sum_[m]);
    out.sd_min[m] = month.Root(
        "SDMN", (D(min_square_sum_[m]) - min_sum * min_sum / n) / (n - 1.0) +
                    kTiny);
    out.mean_min[m] = month.Store("TMN", min_sum / n);

    if (rain_sum_[m] > 0.0f) {
      const double rain = D(rain_sum_[m]);
      const double square = D(rain_square_sum_[m]);
      if (w - 1.0 == 0.0) {
        out.sdrf[m] = month.Undefined("SDRF", "one wet day");
        out.skrf[m] = month.Undefined("SKRF", "one wet day");
      } else {
        out.sdrf[m] =
            month.Root("SDRF", (square - rain * rain / w) / (w - 1.0) + kTiny);
        // Sample skew: w x (sum of cubed deviations) / ((w-1)(w-2) SDRF^3),
        // expanded in the sums, with the stored SDRF.
        const double sd = D(out.sdrf[m]);
        const double denominator = (w - 2.0) * (w - 1.0) * w * (sd * sd * sd);
        if (w - 2.0 == 0.0) {
          out.skrf[m] = month.Undefined("SKRF", "two wet days");
        } else if (denominator == 0.0) {
          out.skrf[m] = month.Undefined("SKRF", "SDRF is 0");
        } else {
          out.skrf[m] = month.Store(
              "SKRF", (D(rain_cube_sum_[m]) * w * w - 3.0 * w * rain * square +
                       2.0 * (rain * rain * rain)) /
                          denominator);
        }
      }
    }

    if (n - w == 0.0) {
      out.pw_d[m] = month.Undefined("PW|D", "no dry day");
    } else {
      out.pw_d[m] = month.Store(
          "PW|D", D(static_cast<float>(wet_after_dry_[m])) / (n - w));
    }
    out.pw_w[m] = month.Store(
        "PW|W", D(static_cast<float>(wet_after_wet_[m])) / (w + kTiny));
    out.prcp[m] = month.Store("PRCP", D(rain_sum_[m]) / years);
    out.dayp[m] = month.Store("DAYP", w / years);
  }
  return out;
}

}  // namespace weather
