// The real-time clock chip on the two-wire bus: its register image (BCD),
// its conversion to and from the clock record (date_time.h), reading it (only
// while the emergency stop is engaged), setting the date and time from the
// operator's text, and the clock's start-up. On the host the chip is a
// stand-in behind the emulated bus controller: it answers the host's local
// time plus an offset that setting the date or time changes, kept in
// battery-backed memory, so a set date survives E-STOP and restarts. Runs on
// the CNC thread; owns bbu::clock_offset_seconds.
#pragma once
#include <cstdint>

#include "emulator/date_time.h"

inline constexpr uint8_t clock_chip_address = 0xD0;

extern uint8_t clock_chip_image[8];  // registers 0-7 as last read
extern int16_t clock_present;        // 1 when the chip answered the presence check
extern int32_t clock_read_pending;   // non-zero while a refused chip read is owed
extern int32_t clock_stop_flag;      // 1 when the last read found the clock-fault bit
extern uint8_t clock_set_buffer[7];  // registers 0-6 built before a write

// --- chip ---
int16_t read_clock_chip();   // 0, or -1 when the bus timed out
int16_t probe_clock_chip();  // 1: the chip counts as present
int16_t check_clock_chip();  // 1 and clock_present 1, else alarm 475 (RTC NOT FOUND)
// Registers 0-6 into record; returns the clock-fault bit (minutes bit 7).
int32_t chip_to_clock(const uint8_t* image, clock_rec* record);
void clock_to_chip(const clock_rec* record, uint8_t* out);
int16_t read_clock_rec(clock_rec* record);  // 0, or -1 (read failed or fault bit)
// Reads the chip into clock_working and makes it the clock's base; refused
// (pending) while the machine is ready. Non-zero when the read worked.
int32_t read_clock_into_working(int32_t tick);
// Reads the chip into record: its seconds since 1970, 0 when the read failed
// (nothing in the control calls it).
int64_t read_chip_seconds(clock_rec* record);
// Byte n (0-7) of the chip image as last read; 0 for any other n.
uint8_t clock_chip_byte(int n);
void service_real_time_clock();  // periodic service: an owed read once E-STOP is engaged
void init_real_time_clock();
void reset_clock_calibration();  // clear-all-memory: drift 0, clock started again

// --- setting the date and time: -1 done, 0 refused or failed ---
int16_t write_date_to_chip();
int16_t write_time_to_chip();
int16_t set_date_from_text(int32_t length, const char* text);  // "M-D-Y", "M-D", "M D Y"
int16_t set_time_from_text(int32_t length, const char* text);  // "H:M", "H M S"
int16_t set_date_from_string(const char* text);
int16_t set_time_from_string(const char* text);
// The number in up to three digits right before position; -1 when there is
// no digit there or the digits would start before start.
int32_t number_before(const char* position, const char* start);

// --- the host stand-in behind the bus (called by the emulated controller) ---
int64_t get_clock_offset_seconds();
void set_clock_offset_seconds(int64_t seconds);
void clock_stand_in_latch();                     // a start: the registers take the current time
uint8_t clock_stand_in_read(int reg);
void clock_stand_in_write(int reg, uint8_t value);
void clock_stand_in_stop();                      // a stop: written registers set the offset
// Sets the stand-in clock to the local date and time of record (offset from
// the host's local time).
void set_stand_in_clock(const clock_rec* record);

// Puts this area's RAM words back to their values at program start.
void reset_clock_chip_words();
