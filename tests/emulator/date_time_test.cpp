// Date and time arithmetic: the conversion table, every day from 1970 to
// 2037 both ways, leap days, the running clock and the clock page steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/tick_count.h"

namespace {

// Takes the full year and months from 1. The weekday and yearday stay 0, so the record suits only
// routines that work from the date and time of day.
clock_rec make_clock(int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0) {
  clock_rec c{};
  c.year = year - 1900;
  c.month = month - 1;
  c.day = day;
  c.hours = hours;
  c.minutes = minutes;
  c.seconds = seconds;
  return c;
}

TEST(DateTime, ConversionTable) {
  // The rows sit on edges: both sides of the year 2000, leap days, the last second of a leap year
  // and the largest signed 32-bit value. 1096 days are 365 + 365 + 366, so that row fails if the
  // leap day of 1972 is missed.
  struct {
    int64_t seconds;
    int year, month, day, hours, minutes, seconds_field, weekday, yearday;
  } table[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4, 0},                 // a Thursday
      {1096 * 86400, 1973, 1, 1, 0, 0, 0, 1, 0},
      {946684799, 1999, 12, 31, 23, 59, 59, 5, 364},
      {946684800, 2000, 1, 1, 0, 0, 0, 6, 0},
      {951782400, 2000, 2, 29, 0, 0, 0, 2, 59},       // a Tuesday
      {951868800, 2000, 3, 1, 0, 0, 0, 3, 60},
      {68169600, 1972, 2, 29, 0, 0, 0, 2, 59},
      {94694399, 1972, 12, 31, 23, 59, 59, 0, 365},
      {2147483647, 2038, 1, 19, 3, 14, 7, 2, 18},
      {4102444799, 2099, 12, 31, 23, 59, 59, 4, 364},  // beyond 32 bits: no overflow
  };
  for (auto& row : table) {
    clock_rec c;
    seconds_to_clock(row.seconds, &c);
    EXPECT_EQ(c.year + 1900, row.year) << row.seconds;
    EXPECT_EQ(c.month + 1, row.month) << row.seconds;
    EXPECT_EQ(c.day, row.day) << row.seconds;
    EXPECT_EQ(c.hours, row.hours) << row.seconds;
    EXPECT_EQ(c.minutes, row.minutes) << row.seconds;
    EXPECT_EQ(c.seconds, row.seconds_field) << row.seconds;
    EXPECT_EQ(c.weekday, row.weekday) << row.seconds;
    EXPECT_EQ(c.yearday, row.yearday) << row.seconds;
    EXPECT_EQ(c.daylight, 0);
    // Starting from -1 makes the row for 0 seconds fail if clock_to_seconds does not write through
    // the pointer.
    int64_t out = -1;
    EXPECT_EQ(clock_to_seconds(&c, &out), row.seconds);
    EXPECT_EQ(out, row.seconds);
  }
}

TEST(DateTime, EveryDayFrom1970To2037RoundTrips) {
  using namespace std::chrono;
  for (sys_days d = sys_days(year{1970} / January / 1); d <= sys_days(year{2037} / December / 31); d += days{1}) {
    // The time of day, 12:34:56, is the same for each day, so a slip between the day count and the
    // remainder shows at once.
    int64_t s = int64_t(d.time_since_epoch().count()) * 86400 + 12 * 3600 + 34 * 60 + 56;
    year_month_day ymd(d);
    clock_rec c;
    seconds_to_clock(s, &c);
    // The calendar of std::chrono is the independent reference. ASSERT stops at the first wrong
    // day instead of reporting thousands.
    ASSERT_EQ(c.year + 1900, int(ymd.year())) << s;
    ASSERT_EQ(c.month + 1, int(unsigned(ymd.month()))) << s;
    ASSERT_EQ(c.day, int(unsigned(ymd.day()))) << s;
    ASSERT_EQ(c.weekday, int(weekday(d).c_encoding())) << s;
    ASSERT_EQ(c.yearday, int((d - sys_days(ymd.year() / January / 1)).count())) << s;
    ASSERT_EQ(c.hours * 3600 + c.minutes * 60 + c.seconds, 12 * 3600 + 34 * 60 + 56);
    ASSERT_EQ(clock_to_seconds(&c, nullptr), s);
  }
}

TEST(DateTime, LeapDaysAndMonths) {
  // Years count from 1900 here: 72 is 1972, 100 is 2000 and 136 is 2036.
  EXPECT_TRUE(clock_leap_year(72));
  EXPECT_TRUE(clock_leap_year(100));
  EXPECT_TRUE(clock_leap_year(136));
  EXPECT_FALSE(clock_leap_year(101));
  EXPECT_FALSE(clock_leap_year(70));
  struct {
    int32_t days, leap_days;
  } leaps[] = {{0, 0}, {789, 0}, {790, 1}, {2250, 1}, {2251, 2}, {10957, 7}};
  for (auto& row : leaps) EXPECT_EQ(leap_days_since_1970(row.days), row.leap_days) << row.days;
  // Years count from 1970 in this routine, unlike clock_leap_year.
  EXPECT_EQ(leap_days_before_year(2), 0);  // 1972 itself
  EXPECT_EQ(leap_days_before_year(3), 1);
  clock_rec march = make_clock(2000, 3, 1);
  // The flag, not the year in the record, decides on the leap day: 31 + 29 = 60 or 31 + 28 = 59.
  EXPECT_EQ(days_before_month(&march, true), 60);
  EXPECT_EQ(days_before_month(&march, false), 59);
  // Year days and months count from 0, days of the month from 1. Year day 59 is 29 February in a
  // leap year and 1 March in others.
  EXPECT_EQ(month_of_year_day(59, true), 1);
  EXPECT_EQ(day_of_month_of_year_day(59, true), 29);
  EXPECT_EQ(month_of_year_day(59, false), 2);
  EXPECT_EQ(day_of_month_of_year_day(59, false), 1);
  // Year days outside 0 to 365 give 0, which is no day of a month.
  EXPECT_EQ(day_of_month_of_year_day(366, true), 0);
  EXPECT_EQ(day_of_month_of_year_day(-1, true), 0);
  EXPECT_EQ(to_bcd(59), 0x59);
  EXPECT_EQ(from_bcd(0x47), 47);
}

// Drives the clock from a base and tick count set by hand, so the expected times are exact and do
// not depend on the host's time.
class RunningClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_base_seconds = 0;
    clock_base_tick = 0;
    clock_last_update_tick = 0;
    clock_read_pending = 0;
    set_clock_drift_factor(0);
  }
  // A base as a chip read would leave it, without the chip.
  void base(int64_t seconds, int32_t tick) {
    clock_base_seconds = seconds;
    clock_base_tick = tick;
    // Putting the last refresh 1000 ticks back makes the next one due at once; otherwise the
    // once-a-second limit could hold it off.
    clock_last_update_tick = tick - 1000;
    tick_count.store(tick);
  }
};

TEST_F(RunningClock, RunsWithTicksAndDrift) {
  base(1000000000, 100);
  EXPECT_EQ(current_clock_seconds(true, 100 + 50 * 3600), 1000000000 + 3600);
  set_clock_drift_factor(36);
  // A drift factor of 36 adds 36 seconds over an hour of ticks.
  EXPECT_EQ(current_clock_seconds(false, 100 + 50 * 3600), 1000000000 + 3600 + 36);
  // 49 ticks are not yet a full second and are dropped.
  EXPECT_EQ(current_clock_seconds(false, 100 + 49), 1000000000);
  // A base tick of 0 means that there is no base, whatever clock_base_seconds holds.
  clock_base_tick = 0;
  EXPECT_EQ(current_clock_seconds(false, 5000), 0);
}

TEST_F(RunningClock, NeverShowsATimeBefore2000) {
  // This is one second before 2000, so the clock must show the floor and not the base.
  base(946684799, 100);
  update_clock_rec(true);
  EXPECT_EQ(clock_rec_seconds(), 946684800);
  EXPECT_EQ(clock_working.year, 100);
}

TEST_F(RunningClock, RefreshesAtMostOnceASecond) {
  base(1000000000, 100);
  char first[clock_time_text_size], second[clock_time_text_size];
  format_current_time(first);
  clock_base_seconds += 3600;  // a change the next refresh would show
  // The refresh came at tick 100, so 49 ticks later the old text still stands, and at 150 the next
  // refresh is due.
  tick_count.store(149);
  format_current_time(second);
  EXPECT_STREQ(first, second);
  tick_count.store(150);
  format_current_time(second);
  EXPECT_STRNE(first, second);
  char date[clock_date_text_size];
  format_current_date(date);
  EXPECT_STREQ(date, "09-09-2001");
  // 01:46:40 plus the hour added to the base and the one second of ticks.
  EXPECT_STREQ(second, "02:46:41");
}

TEST_F(RunningClock, FieldsOfTheWorkingClock) {
  base(1000000000, 100);  // Sunday 9 September 2001, 01:46:40
  update_clock_rec(true);
  // The first seven values match the order of the chip's registers, but as plain numbers and not
  // BCD: Sunday is 1 and the year 2001 is 1.
  int8_t expected[9] = {40, 46, 1, 1, 9, 9, 1, 8, 0};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(clock_field(n), expected[n]) << n;
  EXPECT_EQ(clock_field(-1), 0);
}

TEST_F(RunningClock, ClockPageSteps) {
  clock_working = make_clock(2001, 9, 9, 1, 46, 40);
  // The steps below work on this copy in clock_display, so the running clock is not changed by
  // them.
  copy_clock_to_display();
  char text[clock_date_text_size];
  // A step of 0 is refused like one that goes past a limit.
  EXPECT_EQ(add_display_days(0), 0);
  EXPECT_EQ(add_display_minutes(0), 0);
  EXPECT_EQ(subtract_display_minutes(0), 0);
  EXPECT_EQ(subtract_display_days(0), 0);
  EXPECT_EQ(add_display_days(30), -1);
  format_display_date(text);
  EXPECT_STREQ(text, "10-09-2001");
  // 106 minutes back from 01:46 is midnight, and one more gives 23:59 of the day before, 8
  // October. That is why a further day back ends on 10-07.
  EXPECT_EQ(subtract_display_minutes(107), -1);
  char time[clock_time_text_size];
  clock_working.seconds = 12;
  format_display_time(time);
  EXPECT_STREQ(time, "23:59:12");  // the seconds of the running clock
  EXPECT_EQ(subtract_display_days(1), -1);
  format_display_date(text);
  EXPECT_STREQ(text, "10-07-2001");
  // Limits: no result past 0x7FFFFFFF seconds, none below 0.
  clock_display = make_clock(2038, 1, 19, 3, 13, 0);
  // 03:15:00 would pass the last 32-bit second at 03:14:07, while one minute more gives 03:14:00
  // and fits. A refused step leaves the display as it was, so the third call starts from 03:13
  // again.
  EXPECT_EQ(add_display_minutes(2), 0);
  EXPECT_EQ(add_display_days(1), 0);
  EXPECT_EQ(add_display_minutes(1), -1);
  clock_display = make_clock(1970, 1, 1, 0, 30, 0);
  EXPECT_EQ(subtract_display_minutes(31), 0);
  EXPECT_EQ(subtract_display_days(1), 0);
  // Landing exactly on 0 seconds is still allowed.
  EXPECT_EQ(subtract_display_minutes(30), -1);
  EXPECT_EQ(clock_to_seconds(&clock_display, nullptr), 0);
}

TEST_F(RunningClock, PowerOffTime) {
  clock_present = 1;
  base(1000000000, 100);
  record_power_off_time();
  int16_t day = 0, month = 0, year = 0;
  // Moving the base stands for the time without power.
  clock_base_seconds += 600;  // ten minutes later
  tick_count.store(300);
  // Whole minutes are counted: the 200 ticks add 4 seconds that do not show, and 10 * 30 is 300.
  // The date handed back is that of the power-off, with 2001 as 1.
  EXPECT_EQ(power_off_minutes_x30(&day, &month, &year), 300);
  EXPECT_EQ(day, 9);
  EXPECT_EQ(month, 9);
  EXPECT_EQ(year, 1);
  clock_base_seconds += 8 * 3600;
  tick_count.store(500);
  // Eight hours and ten minutes is longer than the routine reports, so it gives -1, as it does
  // without a clock chip.
  EXPECT_EQ(power_off_minutes_x30(nullptr, nullptr, nullptr), -1);
  clock_present = 0;
  EXPECT_EQ(power_off_minutes_x30(nullptr, nullptr, nullptr), -1);
}

}  // namespace
