// Date and time arithmetic of the control's clock: records <-> seconds since
// 1970, the running clock between chip reads (tick_count, drift, the floor at
// 1 January 2000), the date and time texts and the clock page's editing steps.
// Runs on the CNC thread; clock_drift_factor and the power-off record live in
// battery-backed memory (bbu::clock_area).
#include "emulator/date_time.h"

#include <cstdio>
#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"

// Converts between broken-down clock records and seconds since 1970, and keeps the time running
// between chip reads. A chip read sets a base second and base tick; each refresh adds the ticks
// elapsed since then and the drift, raises the result to the floor and breaks it down into
// clock_working. The texts of the current time and the power-off record refresh clock_working
// first. The page steps change only clock_display, by turning it into seconds, shifting it and
// converting it back, so carries into days, months and years come out right.
clock_rec clock_working;
clock_rec clock_display;
int64_t clock_base_seconds;
// Belongs with clock_base_seconds: the two must change together, or the elapsed time is added to
// the wrong base.
int32_t clock_base_tick;
int32_t clock_last_update_tick;

static constexpr int32_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
static constexpr int64_t seconds_per_day = 86400;
// Upper bound for the page's add steps and for the 32-bit power-off word.
static constexpr int64_t int32_limit = 0x7FFFFFFF;

int32_t get_clock_drift_factor() { return bbu_ref<int32_t>(bbu::clock_drift_factor); }
void set_clock_drift_factor(int32_t seconds_per_hour) { bbu_ref<int32_t>(bbu::clock_drift_factor) = seconds_per_hour; }

// --- arithmetic ---

bool clock_leap_year(int32_t year_since_1900) { return (year_since_1900 - 72) % 4 == 0; }

int32_t days_before_month(const clock_rec* record, bool leap) {
  int32_t days = 0;
  for (int32_t m = 0; m < record->month && m < 12; ++m) days += month_lengths[m];
  // The month is 0-based, so the leap day counts from March (2) on.
  if (leap && record->month >= 2) ++days;
  return days;
}

int64_t clock_to_seconds(const clock_rec* r, int64_t* out) {
  int64_t y = r->year;
  // (y - 69) / 4 counts the leap days of earlier years; this year's comes from days_before_month.
  // 25551 makes 1 January 1970 day 0: 70 * 365 + 1 + 0 + 0 - 25551. 1 January 2000 gives 36500 + 1
  // + 0 + 7 - 25551 = 10957.
  int64_t days = y * 365 + r->day + days_before_month(r, clock_leap_year(r->year)) + (y - 71 + 2) / 4 - 25551;
  int64_t s = days * seconds_per_day + int64_t(r->hours) * 3600 + int64_t(r->minutes) * 60 + r->seconds;
  if (out) *out = s;
  return s;
}

int32_t leap_days_since_1970(int32_t days) {
  // 29 February 1972 is day 789; every 1461 days brings one more.
  if (days <= 789) return 0;
  // Day 789 itself is not counted, day 790 gives 1, and day 2251 gives 2.
  return (days - 789 - 1) / 1461 + 1;
}

int32_t leap_days_before_year(int32_t years_since_1970) { return (years_since_1970 + 1) / 4; }

int32_t month_of_year_day(int32_t yearday, bool leap) {
  for (int32_t m = 0; m < 12; ++m) {
    int32_t length = month_lengths[m] + (m == 1 && leap ? 1 : 0);
    if (yearday < length) return m;
    yearday -= length;
  }
  return 11;
}

int32_t day_of_month_of_year_day(int32_t yearday, bool leap) {
  if (yearday < 0 || yearday > 365) return 0;
  for (int32_t m = 0; m < 12; ++m) {
    int32_t length = month_lengths[m] + (m == 1 && leap ? 1 : 0);
    if (yearday < length) return yearday + 1;
    yearday -= length;
  }
  return 0;
}

void seconds_to_clock(int64_t seconds, clock_rec* r) {
  if (seconds < 0) seconds = 0;
  int32_t days = int32_t(seconds / seconds_per_day);
  // Leap days come out before dividing, or the last day of a leap year would fall into the next:
  // 31 December 1972 is day 1095, and (1095 - 1) / 365 = 2, not 3. Its yearday is then 1095 - 0 -
  // 730 = 365.
  int32_t years = (days - leap_days_since_1970(days)) / 365;
  r->year = years + 70;
  r->yearday = days - leap_days_before_year(years) - years * 365;
  r->weekday = (days + 4) % 7;  // 1 January 1970 was a Thursday
  bool leap = (years - 2) % 4 == 0;
  r->month = month_of_year_day(r->yearday, leap);
  r->day = day_of_month_of_year_day(r->yearday, leap);
  int32_t rest = int32_t(seconds % seconds_per_day);
  r->hours = rest / 3600;
  r->minutes = rest / 60 % 60;
  r->seconds = rest % 60;
  r->daylight = 0;
}

// Two digits only, 0-99: 59 becomes 5 * 16 + 9 = 0x59.
uint8_t to_bcd(int32_t value) { return uint8_t((value / 10) * 16 + value % 10); }
int32_t from_bcd(uint8_t byte) { return (byte >> 4) * 10 + (byte & 15); }

void reset_clock_rec(clock_rec* record) {
  std::memset(record, 0, sizeof *record);
  record->daylight = -1;
}

// --- the running clock ---

int64_t current_clock_seconds(bool no_drift, int32_t tick) {
  if (clock_base_tick == 0) return 0;
  // The unsigned subtraction keeps the difference right when the tick counter wraps; part seconds
  // are dropped.
  int32_t elapsed = int32_t(uint32_t(tick) - uint32_t(clock_base_tick)) / clock_ticks_per_second;
  // Truncated to whole seconds: a factor of 4 adds 1 second after 900 seconds, a factor of 2 adds
  // none yet.
  int64_t drift = no_drift ? 0 : int64_t(double(get_clock_drift_factor()) * elapsed / 3600.0);
  return elapsed + clock_base_seconds + drift;
}

void update_clock_rec(bool no_read) {
  int32_t now = tick_count.load();
  // A clock that has no base yet skips this limit, so every call gets as far as the first read
  // below.
  if (clock_base_tick != 0 && int32_t(uint32_t(now) - uint32_t(clock_last_update_tick)) < clock_ticks_per_second)
    return;  // at most one refresh a second
  if (clock_base_tick == 0 && !no_read) read_clock_into_working(now);
  clock_last_update_tick = now;
  bool no_drift = false;
  // An owed read is left to the periodic service. If the read fails, the old base stays in use
  // with its drift; if it works, the fresh base needs none.
  if (clock_read_pending == 0 && int32_t(uint32_t(now) - uint32_t(clock_base_tick)) > clock_reread_ticks && !no_read)
    no_drift = read_clock_into_working(now) != 0;
  int64_t s = current_clock_seconds(no_drift, now);
  // Also covers a clock without a base, whose seconds are 0: it shows 1 January 2000.
  if (s < clock_floor_seconds) s = clock_floor_seconds;
  seconds_to_clock(s, &clock_working);
}

int64_t clock_rec_seconds() { return clock_to_seconds(&clock_working, nullptr); }

int8_t clock_field(int n) {
  const clock_rec& c = clock_working;
  switch (n) {
    case 0: return int8_t(c.seconds);
    case 1: return int8_t(c.minutes);
    case 2: return int8_t(c.hours);
    case 3: return int8_t(c.weekday + 1);
    case 4: return int8_t(c.day);
    case 5: return int8_t(c.month + 1);
    case 6: return int8_t(c.year % 100);
    case 7: return int8_t(c.month);
    default: return 0;
  }
}

// --- texts ---

static void format_date(const clock_rec& c, char* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", c.month + 1, c.day, c.year + 1900);
  // Cut to ten characters, so a wider year cannot overrun the caller's buffer.
  std::snprintf(out, clock_date_text_size, "%.10s", text);
}

static void format_time(int32_t hours, int32_t minutes, int32_t seconds, char* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  std::snprintf(out, clock_time_text_size, "%.8s", text);
}

void format_current_date(char* out) {
  update_clock_rec(false);
  format_date(clock_working, out);
}

void format_current_time(char* out) {
  update_clock_rec(false);
  format_time(clock_working.hours, clock_working.minutes, clock_working.seconds, out);
}

void format_display_date(char* out) { format_date(clock_display, out); }

void format_display_time(char* out) {
  // The page steps move whole minutes or days, so the seconds shown keep running with
  // clock_working.
  format_time(clock_display.hours, clock_display.minutes, clock_working.seconds, out);
}

// --- clock page steps ---

void copy_clock_to_display() { clock_display = clock_working; }

int16_t add_display_minutes(int32_t n) {
  int64_t s = clock_to_seconds(&clock_display, nullptr);
  // Widened to 64 bits before multiplying, so the limit test itself cannot overflow.
  if (n == 0 || s + int64_t(n) * 60 > int32_limit) return 0;
  seconds_to_clock(s + int64_t(n) * 60, &clock_display);
  return -1;
}

int16_t subtract_display_minutes(int32_t n) {
  int64_t s = clock_to_seconds(&clock_display, nullptr);
  if (n == 0 || s < int64_t(n) * 60) return 0;
  seconds_to_clock(s - int64_t(n) * 60, &clock_display);
  return -1;
}

int16_t add_display_days(int32_t n) {
  int64_t s = clock_to_seconds(&clock_display, nullptr);
  if (n == 0 || s + int64_t(n) * seconds_per_day > int32_limit) return 0;
  // For a positive n the test above has held it to 24855 days at most, so 1440 * n fits 32 bits.
  return add_display_minutes(1440 * n);
}

int16_t subtract_display_days(int32_t n) {
  int64_t s = clock_to_seconds(&clock_display, nullptr);
  // Stricter than the minute step: landing exactly on second 0 is refused here.
  if (n == 0 || !(s > int64_t(n) * seconds_per_day)) return 0;
  return subtract_display_minutes(1440 * n);
}

// --- power-off time ---

void record_power_off_time() {
  update_clock_rec(false);
  int64_t s = clock_rec_seconds();
  bbu_ref<int32_t>(bbu::power_off_seconds) = int32_t(s > int32_limit ? int32_limit : s);
  // The order is fixed: power_off_minutes_x30 reads day, month and year back from bytes 2 to 4.
  const uint8_t fields[5] = {uint8_t(clock_working.minutes), uint8_t(clock_working.hours), uint8_t(clock_working.day),
                             uint8_t(clock_working.month + 1), uint8_t(clock_working.year % 100)};
  std::memcpy(bbu_array<uint8_t>(bbu::power_off_fields), fields, sizeof fields);
}

int32_t power_off_minutes_x30(int16_t* day, int16_t* month, int16_t* year) {
  const uint8_t* fields = bbu_array<uint8_t>(bbu::power_off_fields);
  // Filled before any refusal, so the caller gets the recorded date even when the result is -1.
  if (day) *day = fields[2];
  if (month) *month = fields[3];
  if (year) *year = fields[4];
  if (!clock_present) return -1;
  update_clock_rec(false);
  int64_t since = clock_rec_seconds() - bbu_ref<int32_t>(bbu::power_off_seconds);
  // A negative span means the clock now stands before the recorded time. Otherwise whole minutes
  // count: 3700 seconds give 61 * 30 = 1830.
  if (since < 0 || since >= 28800) return -1;
  return int32_t(since / 60 * 30);
}

void reset_date_time_words() {
  // The drift factor is battery-backed.
  clock_working = {};
  clock_display = {};
  clock_base_seconds = 0;
  // With the base tick at 0, the next update_clock_rec that may read tries the chip again.
  clock_base_tick = 0;
  clock_last_update_tick = 0;
}
