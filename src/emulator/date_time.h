// The control's date and time: a broken-down clock record that runs between
// reads of the clock chip (clock_chip.h) by counting tick_count (50 a second),
// its conversion to and from seconds since 1 January 1970, the running clock
// with its drift correction and its floor at 1 January 2000, the date and time
// texts, and the editing steps of the clock page. No time zones and no
// daylight saving: every value is local time. A year is a leap year every
// fourth year from 1972 (no century rule: right for 1972-2099). Seconds are
// 64-bit so that no product overflows. Runs on the CNC thread; owns
// clock_drift_factor in battery-backed memory.
#pragma once
#include <cstdint>

struct clock_rec {
  int32_t seconds;   // 0-59
  int32_t minutes;   // 0-59
  int32_t hours;     // 0-23
  int32_t day;       // day of the month, 1-31
  int32_t month;     // 0-11
  int32_t year;      // years since 1900 (100 = 2000)
  int32_t weekday;   // 0-6, 0 = Sunday
  int32_t yearday;   // 0-365
  int32_t daylight;  // 0 after a conversion, -1 after a reset
};
static_assert(sizeof(clock_rec) == 36);

inline constexpr int64_t clock_floor_seconds = 946684800;  // 1 January 2000, 00:00:00
inline constexpr int32_t clock_ticks_per_second = 50;
inline constexpr int32_t clock_reread_ticks = 45000;       // 15 minutes
inline constexpr int clock_date_text_size = 11;            // "MM-DD-YYYY" and its NUL
inline constexpr int clock_time_text_size = 9;             // "HH:MM:SS" and its NUL

extern clock_rec clock_working;          // the current time, refreshed by update_clock_rec
extern clock_rec clock_display;          // the copy the clock page shows and edits
extern int64_t clock_base_seconds;       // seconds since 1970 at the last chip read or set
extern int32_t clock_base_tick;          // tick_count at that moment; 0 = never read
extern int32_t clock_last_update_tick;   // tick_count of the last refresh of clock_working

// Battery-backed drift correction: seconds added per hour of running.
int32_t get_clock_drift_factor();
void set_clock_drift_factor(int32_t seconds_per_hour);

// --- arithmetic ---
bool clock_leap_year(int32_t year_since_1900);
// Seconds since 1970 of the record (also stored at out when not null).
int64_t clock_to_seconds(const clock_rec* record, int64_t* out);
// Fills every field of record from seconds since 1970 (0 or more).
void seconds_to_clock(int64_t seconds, clock_rec* record);
int32_t days_before_month(const clock_rec* record, bool leap);
int32_t month_of_year_day(int32_t yearday, bool leap);        // 0-11
int32_t day_of_month_of_year_day(int32_t yearday, bool leap);  // 1-31; 0 outside 0-365
int32_t leap_days_since_1970(int32_t days);           // 29 Februaries before day `days`
int32_t leap_days_before_year(int32_t years_since_1970);
uint8_t to_bcd(int32_t value);
int32_t from_bcd(uint8_t byte);
void reset_clock_rec(clock_rec* record);  // all 0, daylight -1

// --- the running clock ---
// Seconds since 1970 at tick: 0 while the clock was never read.
int64_t current_clock_seconds(bool no_drift, int32_t tick);
// Refreshes clock_working at most once a second; reads the chip when it was
// never read and every 15 minutes (unless no_read).
void update_clock_rec(bool no_read);
int64_t clock_rec_seconds();  // clock_working in seconds
// Field n of clock_working: 0 s, 1 min, 2 h, 3 weekday+1, 4 day, 5 month+1,
// 6 year mod 100, 7 month 0-11; 0 for any other n.
int8_t clock_field(int n);

// --- texts (out holds clock_date_text_size / clock_time_text_size bytes) ---
void format_current_date(char* out);  // refreshes; "MM-DD-YYYY"
void format_current_time(char* out);  // refreshes; "HH:MM:SS"
void format_display_date(char* out);  // clock_display, no refresh
void format_display_time(char* out);  // hours, minutes of clock_display, seconds of clock_working

// --- clock page steps on clock_display: -1 done, 0 refused (record unchanged) ---
void copy_clock_to_display();
int16_t add_display_minutes(int32_t n);       // refused for 0 or past 0x7FFFFFFF seconds
int16_t subtract_display_minutes(int32_t n);  // refused for 0 or below 0 seconds
int16_t add_display_days(int32_t n);
int16_t subtract_display_days(int32_t n);

// --- power-off time (battery-backed; nothing in the control calls these) ---
// Records the current time as the power-off time.
void record_power_off_time();
// Minutes since the recorded power-off time times 30 when it lies less than
// 8 hours back, else -1 (also without a clock chip); day, month and two-digit
// year of the record go to the three words given.
int32_t power_off_minutes_x30(int16_t* day, int16_t* month, int16_t* year);

// Puts this area's RAM words back to their values at program start.
void reset_date_time_words();
