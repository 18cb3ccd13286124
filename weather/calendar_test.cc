// Simulation calendar.
#include "calendar.h"

#include <gtest/gtest.h>

namespace weather {
namespace {

constexpr int32_t kCommon = 1;
// A leap year sets the flag to 0, so AICL adds nothing and AXMON subtracts nothing from the
// 29-day-February table, while a common year's 1 moves every day from March on by one.
constexpr int32_t kLeap = 0;  // the leap value the simulation passes

TEST(AlpyrTest, GregorianRule) {
  struct Case { int32_t year; int32_t want; };
  const Case kCases[] = {{1996, kLeap}, {2000, kLeap}, {1900, kCommon},
                         {2100, kCommon}, {1999, kCommon}, {0, kLeap},
                         {-4, kLeap}, {-100, kCommon}};
  for (const Case& c : kCases) {
    // Starting at -7 means a case passes only if ALPYR writes the flag, common years included.
    int32_t flag = -7;
    ALPYR(c.year, flag, kLeap);
    EXPECT_EQ(c.want, flag) << c.year;
  }
  int32_t flag = 0;
  ALPYR(2000, flag, 5);  // a leap year takes whatever leap value is given
  EXPECT_EQ(5, flag);
}

TEST(AiclTest, DayOfMonth) {
  struct Case { int32_t day_of_year, month, leap_flag, want; };
  // Worked case {60, 3, kCommon}: 60 - cumulative[2] = 60 - 60 = 0, plus the flag 1 for March on,
  // gives day 1.
  const Case kCases[] = {
      {1, 1, kCommon, 1},      {31, 1, kLeap, 31},
      {59, 2, kCommon, 28},    {60, 3, kCommon, 1},
      {60, 2, kLeap, 29},      {61, 3, kLeap, 1},
      {365, 12, kCommon, 31},  {366, 12, kLeap, 31},
  };
  for (const Case& c : kCases) {
    int32_t day = -1;
    AICL(c.day_of_year, day, c.month, kCumulativeDays, c.leap_flag);
    EXPECT_EQ(c.want, day) << "day " << c.day_of_year << " month " << c.month
                           << " leap flag " << c.leap_flag;
  }
}

TEST(AxmonTest, MonthOfDay) {
  struct Case { int32_t day_of_year, month, leap_flag, want; };
  // Worked case {60, 2, kCommon}: 60 > cumulative[1] = 31; month 2 ends at 60 - 1 = 59, so the
  // search moves on to month 3, which ends at 91 - 1 = 90, giving 3.
  const Case kCases[] = {
      {31, 1, kCommon, 1},   {32, 1, kCommon, 2},
      {60, 2, kCommon, 3},   {60, 2, kLeap, 2},
      {366, 12, kCommon, 1}, {367, 12, kLeap, 1},
      {365, 12, kCommon, 12}, {366, 12, kLeap, 12},
      {100, 7, kCommon, 7},  // no backward search
      {20, 7, kCommon, 1},   // January always found
      {200, 13, kCommon, 1}, // a month above 12 finds nothing
  };
  for (const Case& c : kCases) {
    int32_t month = c.month;
    AXMON(c.day_of_year, month, c.leap_flag, kCumulativeDays);
    EXPECT_EQ(c.want, month) << "day " << c.day_of_year << " from month "
                             << c.month << " leap flag " << c.leap_flag;
  }
}

// Walking a whole year the way the simulation does gives every month its
// length and ends December with month 1.
TEST(CalendarTest, WalkYear) {
  const int32_t kLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int32_t leap_flag : {kCommon, kLeap}) {
    int32_t month = 1;
    // next_month persists across days because AXMON only searches upward from the value it is
    // given.
    int32_t next_month = 1;
    int32_t day_count = 0;
    int32_t months_done = 0;
    // The bound is 365 days for a common year and 366 for a leap year.
    for (int32_t day_of_year = 1; day_of_year <= 366 - leap_flag;
         ++day_of_year) {
      int32_t day = 0;
      AICL(day_of_year, day, month, kCumulativeDays, leap_flag);
      ASSERT_EQ(++day_count, day) << "day of year " << day_of_year;
      // Asking for the next day's month closes each month; after day 365 or 366 AXMON gives 1,
      // which ends December.
      AXMON(day_of_year + 1, next_month, leap_flag, kCumulativeDays);
      if (next_month != month) {
        // The table's 29-day February loses the flag: 28 days in a common year.
        const int32_t want = kLengths[month - 1] - (month == 2 ? leap_flag : 0);
        EXPECT_EQ(want, day_count) << "month " << month;
        ++months_done;
        day_count = 0;
        month = next_month;
      }
    }
    EXPECT_EQ(12, months_done) << "leap flag " << leap_flag;
    EXPECT_EQ(1, month);
  }
}

}  // namespace
}  // namespace weather
