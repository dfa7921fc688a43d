// The two-wire bus and the clock chip: the stand-in shows the host's local
// time, dates and times set from the operator's text take effect and survive
// E-STOP and restart, refusals, and the null bus's time-outs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "emulator/two_wire_bus.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"

namespace {

// Holds calendar values as people write them, with the full year and months from 1: 25 December
// 2007 is 2007, 12, 25. A clock_rec stores the same date as year 107 and month 11.
struct ymd_hms {
  int year, month, day, hours, minutes, seconds;
};

// Reads clock_working as the last refresh left it and does not refresh it, so a test that moves
// tick_count must call update_clock_rec first.
ymd_hms working() {
  return {clock_working.year + 1900, clock_working.month + 1, clock_working.day,
          clock_working.hours,       clock_working.minutes,   clock_working.seconds};
}

// What the chip itself holds now.
ymd_hms chip() {
  // The read has to come first, because chip_to_clock decodes the clock_chip_image that it fills.
  EXPECT_EQ(read_clock_chip(), 0);
  clock_rec c;
  EXPECT_EQ(chip_to_clock(clock_chip_image, &c), 0);
  return {c.year + 1900, c.month + 1, c.day, c.hours, c.minutes, c.seconds};
}

// Puts the clock's settings back to known values before starting it, so a date set by one test
// does not show in the next.
class ClockChip : public ::testing::Test {
 protected:
  void SetUp() override {
    two_wire_backend = bus_backend::clock_stand_in;
    set_clock_offset_seconds(0);
    set_clock_drift_factor(0);
    // Setting the clock is refused while this is nonzero.
    machine_ready.store(0);
    current_display = 0;
    // The tick must not be 0 here: a clock_base_tick of 0 counts as no base, and
    // current_clock_seconds then gives 0.
    tick_count.store(1000);
    start_clock();
  }
  void TearDown() override { two_wire_backend = bus_backend::clock_stand_in; }

  // The clock's start-up as the control runs it.
  static void start_clock() {
    // With the old base forgotten, what the clock shows next has to come from a new chip read.
    clock_base_tick = clock_base_seconds = clock_last_update_tick = 0;
    clock_read_pending = 0;
    check_clock_chip();
    init_real_time_clock();
  }
  // The clock a second of ticks later (refreshes are at most one a second).
  static void next_second() {
    // The clock counts 50 ticks to a second, so this step makes the next refresh due.
    tick_count.store(tick_count.load() + 50);
    update_clock_rec(true);
  }
};

TEST_F(ClockChip, TheStandInShowsTheHostsLocalTime) {
  EXPECT_EQ(clock_present, 1);
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // The last three fields can stay 0 because clock_to_seconds works from the date and time of day
  // alone.
  clock_rec host = {local.tm_sec, local.tm_min, local.tm_hour, local.tm_mday, local.tm_mon, local.tm_year, 0, 0, 0};
  // Comparing in seconds means that a minute, hour or day change between the two readings does no
  // harm; 2 seconds cover the time between them.
  int64_t difference = clock_rec_seconds() - clock_to_seconds(&host, nullptr);
  EXPECT_LE(difference < 0 ? -difference : difference, 2);
  EXPECT_EQ(clock_working.weekday, local.tm_wday);
  EXPECT_EQ(clock_working.yearday, local.tm_yday);
}

TEST_F(ClockChip, SetsDatesFromTheOperatorsText) {
  // A text without a year, such as "7-4", keeps the clock's year. Its row has year 0 and is
  // checked against this value.
  int this_year = clock_working.year + 1900;
  // Result -1 is success and 0 a refusal. The year "07" means 2007, 29 February needs a leap year,
  // and 1999 and 2040 lie outside the years taken.
  struct {
    const char* text;
    int16_t result;
    int year, month, day;
  } table[] = {
      {"12-25-2007", -1, 2007, 12, 25}, {"12 25 07", -1, 2007, 12, 25}, {"2-29-2008", -1, 2008, 2, 29},
      {"7-4", -1, 0, 7, 4},             {"1-31-2037", -1, 2037, 1, 31}, {"2-29-2007", 0, 0, 0, 0},
      {"13-1-2007", 0, 0, 0, 0},        {"4-31-2007", 0, 0, 0, 0},      {"0-10-2007", 0, 0, 0, 0},
      {"12-25-1999", 0, 0, 0, 0},       {"1-1-2040", 0, 0, 0, 0},       {"X", 0, 0, 0, 0},
  };
  for (auto& row : table) {
    // An accepted row leaves the clock moved, so each row goes back to the host's time before its
    // text is tried.
    set_clock_offset_seconds(0);
    start_clock();
    ymd_hms before = working();
    EXPECT_EQ(set_date_from_string(row.text), row.result) << row.text;
    ymd_hms now = working();
    if (row.result) {
      int year = row.year ? row.year : this_year;
      EXPECT_EQ(now.year, year) << row.text;
      EXPECT_EQ(now.month, row.month) << row.text;
      EXPECT_EQ(now.day, row.day) << row.text;
      ymd_hms c = chip();
      EXPECT_EQ(c.year * 10000 + c.month * 100 + c.day, year * 10000 + row.month * 100 + row.day) << row.text;
      // Minutes moved on, taken round midnight: from 23:59 to 00:00 is (0 - 1439 + 1440) % 1440 =
      // 1. One minute is allowed because the host's time runs on during the row.
      int moved = ((c.hours * 60 + c.minutes) - (before.hours * 60 + before.minutes) + 1440) % 1440;
      EXPECT_LE(moved, 1) << row.text << ": the time of day stays";
    } else {
      EXPECT_EQ(now.year * 10000 + now.month * 100 + now.day, before.year * 10000 + before.month * 100 + before.day)
          << row.text;
    }
  }
}

TEST_F(ClockChip, SetsTimesFromTheOperatorsText) {
  // The colon form takes hours and minutes only, so "13:05:30" sets 13:05:00, while the blank form
  // "13 05 30" keeps its seconds. Hour 24, minute 60 and second 60 are refused.
  struct {
    const char* text;
    int16_t result;
    int hours, minutes, seconds;
  } table[] = {
      {"13:5", -1, 13, 5, 0},     {"13:05:30", -1, 13, 5, 0}, {"13 05 30", -1, 13, 5, 30},
      {"0:00", -1, 0, 0, 0},      {"24:00:00", 0, 0, 0, 0},   {"12:60", 0, 0, 0, 0},
      {"12 30 60", 0, 0, 0, 0},   {"noon", 0, 0, 0, 0},
  };
  for (auto& row : table) {
    set_clock_offset_seconds(0);
    start_clock();
    ymd_hms before = working();
    EXPECT_EQ(set_time_from_string(row.text), row.result) << row.text;
    ymd_hms now = working();
    if (row.result) {
      EXPECT_EQ(now.hours * 3600 + now.minutes * 60 + now.seconds, row.hours * 3600 + row.minutes * 60 + row.seconds)
          << row.text;
      ymd_hms c = chip();
      int chip_seconds = c.hours * 3600 + c.minutes * 60 + c.seconds;
      // The working clock stands still until tick_count moves, but the chip follows the host's
      // time and may already be a little ahead.
      EXPECT_LE(chip_seconds - (row.hours * 3600 + row.minutes * 60 + row.seconds), 2) << row.text;
      EXPECT_EQ(c.day, before.day);
    } else {
      EXPECT_EQ(now.hours * 60 + now.minutes, before.hours * 60 + before.minutes) << row.text;
    }
  }
  // On the calculator display only the colon form is taken.
  current_display = 6;
  // The same text is accepted in the table above, where current_display is 0.
  EXPECT_EQ(set_time_from_string("13 05 30"), 0);
  EXPECT_EQ(set_time_from_string("13:05"), -1);
}

TEST_F(ClockChip, ASetDateSurvivesEstopAndRestart) {
  ASSERT_EQ(set_date_from_string("12-25-2007"), -1);
  ASSERT_EQ(set_time_from_string("13 05 30"), -1);
  // The clock runs from the new base.
  tick_count.store(tick_count.load() + 50 * 10);
  update_clock_rec(true);
  // The time was set to 13:05:30 and 500 ticks are 10 seconds, which gives 40.
  EXPECT_EQ(working().seconds, 40);
  // E-STOP: the chip is read again and shows the set date.
  machine_ready.store(1);
  EXPECT_EQ(read_clock_into_working(tick_count.load()), 0);
  // While the machine is ready the read is only put off: -1 marks it as owed, and
  // service_real_time_clock makes it up once machine_ready is 0.
  EXPECT_EQ(clock_read_pending, -1);
  machine_ready.store(0);
  service_real_time_clock();
  EXPECT_EQ(clock_read_pending, 0);
  EXPECT_EQ(working().year, 2007);
  EXPECT_EQ(working().day, 25);
  // A restart of the program: the battery-backed image is saved and loaded.
  namespace fsys = std::filesystem;
  std::string folder = (fsys::temp_directory_path() / "zelk-clock-XXXXXX").string();
  // mkdtemp writes the real name over the X characters in place, so folder holds the created path
  // afterwards.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  fsys::path previous = fsys::current_path();
  // The images are saved to and loaded from the current folder, so the test works in its own and
  // goes back before deleting it.
  fsys::current_path(folder);
  ASSERT_NE(save_memory_images(), 0);
  // Clearing the image shows that the date comes back from the saved file and not from memory that
  // was never lost.
  std::memset(bbu_image, 0, bbu_area_size);
  EXPECT_EQ(load_memory_images() & 1, 1);
  fsys::current_path(previous);
  fsys::remove_all(folder);
  start_clock();
  EXPECT_EQ(working().year, 2007);
  EXPECT_EQ(working().month, 12);
  EXPECT_EQ(working().day, 25);
  EXPECT_EQ(working().hours, 13);
  // Seconds are not compared, since the chip ran on meanwhile; starting from 13:05:30 leaves half
  // a minute before this value would change.
  EXPECT_EQ(working().minutes, 5);
}

TEST_F(ClockChip, RefusesWhileTheMachineIsReady) {
  ymd_hms before = working();
  machine_ready.store(1);
  EXPECT_EQ(set_date_from_string("12-25-2007"), 0);
  EXPECT_EQ(set_time_from_string("13:05"), 0);
  // The direct chip writes refuse as well, not only the routines that take text.
  EXPECT_EQ(write_date_to_chip(), 0);
  EXPECT_EQ(write_time_to_chip(), 0);
  machine_ready.store(0);
  EXPECT_EQ(get_clock_offset_seconds(), 0);
  EXPECT_EQ(working().year, before.year);
  EXPECT_EQ(working().day, before.day);
}

TEST_F(ClockChip, TheNullBusTimesOutAndTheClockStaysAt2000) {
  two_wire_backend = bus_backend::null_bus;
  start_clock();
  // A failed chip read leaves no base, and the clock then shows its floor, the start of 2000,
  // instead of 1970.
  EXPECT_EQ(clock_base_seconds, 0);
  next_second();
  EXPECT_EQ(clock_rec_seconds(), clock_floor_seconds);
  int16_t alarms_before = alarm_count;
  EXPECT_EQ(set_date_from_string("12-25-2007"), 0);  // a failed write is not a success
  EXPECT_GT(alarm_count, alarms_before);
  next_second();
  EXPECT_EQ(working().year, 2000);
  // The failed write must leave no offset behind, or the clock would jump once the chip answers
  // again.
  EXPECT_EQ(get_clock_offset_seconds(), 0);
  uint8_t byte = 0;
  EXPECT_EQ(bus_start(), 0);
  EXPECT_EQ(bus_send_address(clock_chip_address), -1);
  EXPECT_EQ(bus_stop(), 0);
  // The test sets the busy bit itself; nothing on the null bus clears it, so both waits below run
  // out. The byte that never came reads as 255.
  write_bus_register(bus_reg_status, bus_busy);
  EXPECT_EQ(bus_receive_byte(&byte), -1);
  EXPECT_EQ(byte, 255);
  EXPECT_EQ(wait_bus_free(), -1);
  // The status register is shared, so the busy bit must not stay set for later tests.
  write_bus_register(bus_reg_status, 0);
}

TEST_F(ClockChip, TheBusReadsAndWritesTheChipRegisters) {
  uint8_t image[8] = {};
  ASSERT_EQ(bus_read(clock_chip_address, 0, 8, image), 0);
  clock_rec c;
  EXPECT_EQ(chip_to_clock(image, &c), 0);
  EXPECT_EQ(c.year, clock_working.year);
  // Registers 4-6 written alone: the date changes, the time of day stays.
  uint8_t date[7] = {0, 0, 0, 0x03, 0x24, 0x12, 0x07};
  ASSERT_EQ(bus_write(clock_chip_address, 4, 3, date), 0);
  ASSERT_EQ(bus_read(clock_chip_address, 0, 8, image), 0);
  EXPECT_EQ(image[4], 0x24);
  EXPECT_EQ(image[5], 0x12);
  EXPECT_EQ(image[6], 0x07);
  EXPECT_EQ(image[3], 0x02);  // 24 December 2007 was a Monday
  // A read of part of the registers, and a device that is not there.
  uint8_t part[8] = {};
  ASSERT_EQ(bus_read(clock_chip_address, 4, 2, part), 0);
  EXPECT_EQ(part[4], 0x24);
  EXPECT_EQ(part[5], 0x12);
  EXPECT_EQ(part[0], 0);
  EXPECT_EQ(bus_write(0xA0, 0, 1, date), 0);  // no answer is waited for: the bytes go nowhere
  // The missing acknowledge shows only in the status register, not in the result of bus_write.
  EXPECT_EQ(read_bus_register(bus_reg_status) & bus_no_ack_seen, bus_no_ack_seen);
  // The chip read into a record of its own, and single bytes of the image.
  clock_rec own;
  int64_t seconds = read_chip_seconds(&own);
  EXPECT_EQ(seconds, clock_to_seconds(&own, nullptr));
  EXPECT_EQ(own.year, 107);
  EXPECT_EQ(clock_chip_byte(5), 0x12);
  EXPECT_EQ(clock_chip_byte(8), 0);
  two_wire_backend = bus_backend::null_bus;
  // Without an answer the result is 0 seconds, not the last time read.
  EXPECT_EQ(read_chip_seconds(&own), 0);
}

TEST_F(ClockChip, ConvertsTheChipImage) {
  // The top bits of the first two bytes are flags: 0xD9 is the fault bit plus 0x59, and 0x85 is 5
  // minutes. The chip counts weekdays and months from 1, a clock_rec from 0.
  const uint8_t image[8] = {0xD9, 0x85, 0x23, 0x07, 0x31, 0x12, 0x37, 0};
  clock_rec c;
  EXPECT_EQ(chip_to_clock(image, &c), 1);  // the clock-fault bit
  EXPECT_EQ(c.seconds, 59);
  EXPECT_EQ(c.minutes, 5);
  EXPECT_EQ(c.hours, 23);
  EXPECT_EQ(c.weekday, 6);
  EXPECT_EQ(c.day, 31);
  EXPECT_EQ(c.month, 11);
  EXPECT_EQ(c.year, 137);
  uint8_t out[7];
  clock_to_chip(&c, out);
  // The flag bits do not come back when the record is encoded: 0xD9 becomes 0x59 and 0x85 becomes
  // 0x05.
  const uint8_t expected[7] = {0x59, 0x05, 0x23, 0x07, 0x31, 0x12, 0x37};
  EXPECT_EQ(std::memcmp(out, expected, 7), 0);
}

TEST(ClockText, NumberBeforeAPosition) {
  // The digits that end just before the position are read, three at most: position 7 sees 007 of
  // "2007" and gives 7, position 16 sees 234 of "1234". No digit there gives -1.
  const char* text = "12-2007 x-5 1234-";
  struct {
    int position;
    int32_t number;
  } table[] = {{2, 12}, {7, 7}, {0, -1}, {9, -1}, {16, 234}, {1, 1}};
  for (auto& row : table) EXPECT_EQ(number_before(text + row.position, text), row.number) << row.position;
  EXPECT_EQ(number_before(text + 2, text + 1), 2);  // digits never start before start
}

}  // namespace
