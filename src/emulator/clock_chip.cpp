// The real-time clock chip: reads and writes of its registers over the
// two-wire bus, the conversion between its BCD image and the clock record,
// the rule that the chip is read only while the emergency stop is engaged,
// setting the date and time from the operator's text, and the clock's
// start-up. The host's chip is a stand-in: its registers show the host's
// local time plus bbu::clock_offset_seconds, and a write of date or time
// registers moves that offset. Runs on the CNC thread.
#include "emulator/clock_chip.h"

#include <cstring>
#include <ctime>

#include "emulator/platform/platform.h"
#include "emulator/tick_count.h"
#include "emulator/two_wire_bus.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

uint8_t clock_chip_image[8];
int16_t clock_present;
int32_t clock_read_pending;
int32_t clock_stop_flag;
uint8_t clock_set_buffer[7];

static constexpr int16_t display_calculator = 6;      // the display whose input is a calculation
static constexpr int32_t text_limit = 80;

static bool machine_is_ready() { return machine_ready.load() != 0; }

// --- chip ---

int16_t read_clock_chip() {
  if (bus_read(clock_chip_address, 0, 8, clock_chip_image)) return -1;
  clock_read_pending = 0;
  return 0;
}

int16_t probe_clock_chip() {
  clock_read_pending = 0;
  return 1;
}

int16_t check_clock_chip() {
  if (probe_clock_chip()) {
    clock_present = 1;
    return 1;
  }
  clock_present = 0;
  post_alarm(ALARM_RTC_NOT_FOUND);
  return 0;
}

int32_t chip_to_clock(const uint8_t* image, clock_rec* r) {
  r->seconds = from_bcd(image[0] & 0x7F);
  r->minutes = from_bcd(image[1] & 0x7F);
  r->hours = from_bcd(image[2] & 0x3F);
  r->weekday = from_bcd(image[3] & 0x07) - 1;
  r->day = from_bcd(image[4] & 0x3F);
  r->month = from_bcd(image[5] & 0x1F) - 1;
  r->year = from_bcd(image[6]) + 100;
  r->daylight = 0;
  return (image[1] & 0x80) ? 1 : 0;
}

void clock_to_chip(const clock_rec* r, uint8_t* out) {
  out[0] = to_bcd(r->seconds);
  out[1] = to_bcd(r->minutes);
  out[2] = to_bcd(r->hours);
  out[3] = to_bcd(r->weekday + 1);
  out[4] = to_bcd(r->day);
  out[5] = to_bcd(r->month + 1);
  out[6] = to_bcd(r->year % 100);
}

int16_t read_clock_rec(clock_rec* record) {
  if (read_clock_chip()) return -1;
  clock_stop_flag = chip_to_clock(clock_chip_image, record);
  return clock_stop_flag ? -1 : 0;
}

int32_t read_clock_into_working(int32_t tick) {
  if (machine_is_ready()) {  // the chip is read only while E-STOP is engaged
    clock_read_pending = -1;
    return 0;
  }
  reset_clock_rec(&clock_working);
  int16_t r = read_clock_rec(&clock_working);
  clock_base_tick = tick;
  if (r && check_clock_chip()) {
    r = read_clock_rec(&clock_working);
    clock_base_tick = tick;
  }
  if (r) {
    clock_base_seconds = 0;
    return 0;
  }
  clock_base_seconds = clock_to_seconds(&clock_working, nullptr);
  return 1;
}

int64_t read_chip_seconds(clock_rec* record) {
  reset_clock_rec(record);
  if (read_clock_rec(record)) return 0;
  return clock_to_seconds(record, nullptr);
}

uint8_t clock_chip_byte(int n) { return n >= 0 && n < 8 ? clock_chip_image[n] : 0; }

void service_real_time_clock() {
  if (clock_read_pending && !machine_is_ready()) read_clock_into_working(tick_count.load());
}

void init_real_time_clock() {
  if (clock_present) {
    if (init_bus()) return;
    read_clock_chip();
    clock_base_tick = 0;
    clock_last_update_tick = 0;
    update_clock_rec(false);
    return;
  }
  clock_working.month = 0;
  clock_working.day = 1;
  clock_working.year = 100;
}

void reset_clock_calibration() {
  set_clock_drift_factor(0);
  init_real_time_clock();
}

// --- setting the date and time ---

// Writes the registers of `record` from first (count of them) to the chip
// and, when the chip took them, makes record the clock's new base. A failed
// write is reported (alarm 475) and the clock keeps its time.
static int16_t write_clock_registers(const clock_rec& record, int first, int count) {
  clock_to_chip(&record, clock_set_buffer);
  if (bus_write(clock_chip_address, first, count, clock_set_buffer)) {
    post_alarm(ALARM_RTC_NOT_FOUND);
    return 0;
  }
  chip_to_clock(clock_set_buffer, &clock_working);
  clock_working.yearday = record.yearday;
  clock_base_seconds = clock_to_seconds(&clock_working, nullptr);
  clock_base_tick = tick_count.load();
  return -1;
}

int16_t write_date_to_chip() {
  if (machine_is_ready()) {
    show_message(get_message_text(MESSAGE_PRESS_EMG_STOP), 0);
    return 0;
  }
  if (clock_display.year < 100 || clock_display.year > 137) {  // 2000-2037
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    return 0;
  }
  update_clock_rec(true);  // the time of day the chip keeps, as of now
  clock_rec record = clock_working;
  record.day = clock_display.day;
  record.month = clock_display.month;
  record.year = clock_display.year;
  record.weekday = clock_display.weekday;
  record.yearday = clock_display.yearday;
  return write_clock_registers(record, 3, 4);
}

int16_t write_time_to_chip() {
  if (machine_is_ready()) {
    show_message(get_message_text(MESSAGE_PRESS_EMG_STOP), 0);
    return 0;
  }
  clock_rec record = clock_working;
  record.minutes = clock_display.minutes;
  record.hours = clock_display.hours;
  return write_clock_registers(record, 0, 3);
}

int32_t number_before(const char* position, const char* start) {
  int32_t value = 0, place = 1;
  int digits = 0;
  const char* p = position;
  while (digits < 3 && p > start && p[-1] >= '0' && p[-1] <= '9') {
    --p;
    value += (*p - '0') * place;
    place *= 10;
    ++digits;
  }
  return digits == 0 ? -1 : value;
}

// The number written right after position (-1 when no digit follows).
static int32_t number_after(const char* position, const char* end) {
  int32_t value = 0;
  int digits = 0;
  for (const char* p = position; p < end && *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits)
    value = value * 10 + (*p - '0');
  return digits == 0 ? -1 : value;
}

static const char* find_char(const char* from, const char* end, char c) {
  for (const char* p = from; p < end; ++p)
    if (*p == c) return p;
  return nullptr;
}

static int32_t month_length(int32_t month_1_12, int32_t year) {
  static constexpr int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month_1_12 == 2 && clock_leap_year(year - 1900)) return 29;
  return lengths[month_1_12 - 1];
}

// Month, day and year (full) of a date text with separator sep; false when
// they do not make a date.
static bool parse_date(const char* text, const char* end, char sep, int32_t* month, int32_t* day, int32_t* year) {
  const char* first = find_char(text, end, sep);
  if (!first) return false;
  *month = number_before(first, text);
  const char* second = find_char(first + 1, end, sep);
  if (second) {
    *day = number_before(second, text);
    *year = number_after(second + 1, end);
  } else {
    if (sep != '-') return false;
    *day = number_after(first + 1, end);
    *year = clock_working.year + 1900;
  }
  if (*year >= 0 && *year <= 99)
    *year += 2000;
  else if (*year < 2000 || *year > 2099)
    return false;
  // 29 February is a date in leap years.
  return *month >= 1 && *month <= 12 && *day >= 1 && *day <= month_length(*month, *year);
}

// The clock is set only with the machine stopped; returns the end of the
// operator's text (at most text_limit characters), or null after refusing.
static const char* clock_entry_end(int32_t length, const char* text) {
  if (machine_is_ready()) {
    show_message(get_message_text(MESSAGE_PRESS_EMG_STOP), 0);
    return nullptr;
  }
  if (length < 0) length = 0;
  if (length > text_limit) length = text_limit;
  return text + strnlen(text, size_t(length));
}

int16_t set_date_from_text(int32_t length, const char* text) {
  const char* end = clock_entry_end(length, text);
  if (!end) return 0;
  int32_t month, day, year;
  if (!parse_date(text, end, '-', &month, &day, &year) && !parse_date(text, end, ' ', &month, &day, &year)) return 0;
  clock_display.day = day;
  clock_display.month = month - 1;
  clock_display.year = year - 1900;
  // Through seconds, which fills the days of the week and of the year.
  int64_t s = clock_to_seconds(&clock_display, nullptr);
  seconds_to_clock(s, &clock_display);
  return write_date_to_chip();
}

int16_t set_time_from_text(int32_t length, const char* text) {
  const char* end = clock_entry_end(length, text);
  if (!end) return 0;
  int32_t hours = -1, minutes = -1, seconds = 0;
  bool valid = false;
  if (const char* first = find_char(text, end, ':')) {
    hours = number_before(first, text);
    if (const char* second = find_char(first + 1, end, ':')) {
      minutes = number_before(second, text);
      if (minutes < 0) minutes = 0;
    } else {
      minutes = number_after(first + 1, end);
    }
    valid = hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
  }
  if (!valid && current_display != display_calculator) {
    const char* first = find_char(text, end, ' ');
    const char* second = first ? find_char(first + 1, end, ' ') : nullptr;
    if (second) {
      hours = number_before(first, text);
      minutes = number_before(second, text);
      seconds = number_after(second + 1, end);
      valid = hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
    }
  }
  if (!valid) return 0;
  clock_display.seconds = seconds;
  clock_display.minutes = minutes;
  clock_display.hours = hours;
  update_clock_rec(true);  // the date the chip keeps, as of now
  clock_working.seconds = seconds;
  return write_time_to_chip();
}

int16_t set_date_from_string(const char* text) { return set_date_from_text(int32_t(std::strlen(text)), text); }
int16_t set_time_from_string(const char* text) { return set_time_from_text(int32_t(std::strlen(text)), text); }

// --- the host stand-in ---

namespace {
uint8_t stand_in_registers[8];  // latched at each start, written by the control
uint8_t stand_in_written;       // bit per register written since the start
}  // namespace

int64_t get_clock_offset_seconds() { return bbu_ref<int64_t>(bbu::clock_offset_seconds); }
void set_clock_offset_seconds(int64_t seconds) { bbu_ref<int64_t>(bbu::clock_offset_seconds) = seconds; }

// Days from 1 January 1970 to a civil date (any year; proleptic Gregorian).
static int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

static void civil_from_days(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp + (mp < 10 ? 3 : -9);
  *y = yoe + era * 400 + (*m <= 2);
}

static int64_t wall_local_seconds() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return days_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 + local.tm_hour * 3600 +
         local.tm_min * 60 + local.tm_sec;
}

// The host's local time as seconds on a plain day count (no zones). On the
// virtual clock of a scripted run the chip runs on that clock, from the wall
// time at which the run's clock started, so its stamps follow the order and
// spacing of the run's own events.
static int64_t host_local_seconds() {
  const platform::run_options& run = platform::options();
  if (!(run.headless && run.virtual_clock)) return wall_local_seconds();
  static const int64_t virtual_clock_wall_origin = wall_local_seconds() - int64_t(platform::now_ms() / 1000);
  return virtual_clock_wall_origin + int64_t(platform::now_ms() / 1000);
}

void clock_stand_in_latch() {
  int64_t s = host_local_seconds() + get_clock_offset_seconds();
  int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  int64_t rest = s - days * 86400;
  int64_t y, m, d;
  civil_from_days(days, &y, &m, &d);
  int64_t weekday = ((days % 7) + 11) % 7;  // 0 = Sunday (1 January 1970 was a Thursday)
  int64_t year = y < 2000 ? 0 : (y - 2000) % 100;
  stand_in_registers[0] = to_bcd(int32_t(rest % 60));
  stand_in_registers[1] = to_bcd(int32_t(rest / 60 % 60));
  stand_in_registers[2] = to_bcd(int32_t(rest / 3600));
  stand_in_registers[3] = to_bcd(int32_t(weekday + 1));
  stand_in_registers[4] = to_bcd(int32_t(d));
  stand_in_registers[5] = to_bcd(int32_t(m));
  stand_in_registers[6] = to_bcd(int32_t(year));
  stand_in_registers[7] = 0;
  stand_in_written = 0;
}

uint8_t clock_stand_in_read(int reg) { return stand_in_registers[reg & 7]; }

void clock_stand_in_write(int reg, uint8_t value) {
  stand_in_registers[reg & 7] = value;
  stand_in_written |= uint8_t(1u << (reg & 7));
}

void clock_stand_in_stop() {
  if (!(stand_in_written & 0x7F)) return;
  stand_in_written = 0;
  const uint8_t* r = stand_in_registers;
  int64_t seconds = from_bcd(r[0] & 0x7F), minutes = from_bcd(r[1] & 0x7F), hours = from_bcd(r[2] & 0x3F);
  int64_t day = from_bcd(r[4] & 0x3F), month = from_bcd(r[5] & 0x1F), year = 2000 + from_bcd(r[6]);
  if (seconds > 59 || minutes > 59 || hours > 23 || month < 1 || month > 12 || day < 1 || day > 31) return;
  int64_t set = days_from_civil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
  set_clock_offset_seconds(set - host_local_seconds());
}

void set_stand_in_clock(const clock_rec* record) {
  int64_t set = days_from_civil(record->year + 1900, record->month + 1, record->day) * 86400 +
                int64_t(record->hours) * 3600 + int64_t(record->minutes) * 60 + record->seconds;
  set_clock_offset_seconds(set - host_local_seconds());
}

void reset_clock_chip_words() {
  // The stand-in chip (stand_in_registers, stand_in_written) is hardware
  // behind the bus and keeps its registers; on the virtual clock its time
  // keeps running from virtual_clock_wall_origin, set once per process.
  std::memset(clock_chip_image, 0, sizeof clock_chip_image);
  clock_present = 0;
  clock_read_pending = 0;
  clock_stop_flag = 0;
  std::memset(clock_set_buffer, 0, sizeof clock_set_buffer);
}
