// The bar feeders of the lathe (G105, the short and the servo bar feeder):
// what other areas call of them. CNC thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/bbu_layout.h"

struct window_rec;

// --- G105 and the feeders' shared state ---
// The words of the G105 being run and the short feeder's run flags (not saved).
struct bar_feed_request_rec {
  int16_t q;              // Q code, 0 when absent
  int16_t p;              // the cutoff subprogram's number, -1 when absent
  int32_t initial_push;   // I, else #3101; 0.0001 in
  int32_t part_length;    // J, else #3100 (part length plus cutoff); 0.0001 in
  int32_t min_clamp;      // K, else #3102; 0.0001 in
  int32_t orient_angle;   // R: spindle orientation angle in 0.0001 degree
  int32_t orient_given;   // 1 when R was programmed
  int16_t short_feeding;  // 1 while the short feeder pushes a bar against the stop
  std::atomic<int32_t> air_off_tick;  // tick_count when the feeder air went off, 0 after it went on (both threads)
  int16_t end_of_bar_seen;  // the end-of-bar switch was seen while short_feeding
};
extern bar_feed_request_rec bar_feed_request;

// Bits of bar_feeder_status. Any non-zero value marks every auxiliary-axis move block.
inline constexpr int16_t BAR_STATUS_G105 = 0x01;          // a G105 is in progress
inline constexpr int16_t BAR_STATUS_COMMAND_1 = 0x02;     // gear motor command 1 under way
inline constexpr int16_t BAR_STATUS_COMMAND_0 = 0x04;     // gear motor command 0 under way
inline constexpr int16_t BAR_STATUS_COMMAND_3 = 0x08;     // gear motor command 3 under way
inline constexpr int16_t BAR_STATUS_COMMAND_2 = 0x10;     // gear motor command 2 under way
inline constexpr int16_t BAR_STATUS_CUTOFF_CALL = 0x20;   // the cutoff subprogram is being called or has returned
inline constexpr int16_t BAR_STATUS_CUTOFF_RUN = 0x40;    // the cutoff subprogram is running
// The status word lives in battery-backed memory (bbu::bar_feeder_status), so
// an interrupted G105 is still known at the next one. The sequences (CNC
// thread) and the command executor (emulation thread) both change it, always
// through this atomic view of the stored word.
struct bar_feeder_status_view {
  static std::atomic_ref<int16_t> word() { return std::atomic_ref<int16_t>(bbu_ref<int16_t>(bbu::bar_feeder_status)); }
  int16_t load() const { return word().load(); }
  void store(int16_t v) const { word().store(v); }
  int16_t fetch_or(int16_t bits) const { return word().fetch_or(bits); }
  int16_t fetch_and(int16_t bits) const { return word().fetch_and(bits); }
};
inline constexpr bar_feeder_status_view bar_feeder_status{};

// Bar feeder command blocks: class letter 'b', code 100, the command number as the value.
inline constexpr int16_t BAR_FEEDER_BLOCK_LETTER = 'b';
inline constexpr int16_t BAR_FEEDER_BLOCK_CODE = 100;
inline constexpr int16_t BAR_FEEDER_BLOCK_MARKS = 0x3;  // bits 0 and 1 of the block's marks
inline constexpr int16_t BAR_CMD_PURGE = 10, BAR_CMD_AIR_ON = 11, BAR_CMD_AIR_OFF = 12, BAR_CMD_BUSY_OFF = 13,
                         BAR_CMD_BUSY_ON = 14, BAR_CMD_SYNC = 15, BAR_CMD_EXTENDED_PUSH_END = 22;
inline constexpr int16_t BAR_CMD_GEAR_BUMP_ROD = 4, BAR_CMD_GEAR_BUMP_BAR = 5, BAR_CMD_EXTEND_PUSHER = 6;
inline constexpr int16_t BAR_FEEDER_BUSY_BIT = 0x2000;  // of lathe_device_status_word: bar feeder busy
// Motion-controller command that hands a bar feeder command to the controller.
inline constexpr int16_t CONTROLLER_BAR_FEEDER_COMMAND = 95;
// The messages of the feeders (the message line).
inline constexpr const char* BAR_TEXT_CHECK_POSITION = "CHECK BAR POSITION";
inline constexpr const char* BAR_TEXT_JOG_FLUSH = "JOG BAR FLUSH";
inline constexpr const char* BAR_TEXT_REMOVE_STANDARD = "Remove Standard Bar";
inline constexpr const char* BAR_TEXT_PURGE = "Bar 740 purge";
inline constexpr const char* BAR_TEXT_BLANK = "               ";  // 15 blanks

// The G105 code: called by the dispatcher on every pass while G105 is the
// current multi-step code with the code step 1 to 9; 1 when it has finished.
int16_t run_g105_bar_feed();
int16_t run_servo_bar_g105();
int16_t run_short_bar_g105();
void parse_g105_words();
void queue_bar_feeder_command(int16_t command);
void queue_bar_feeder_sync();
void queue_bar_feeder_busy(int16_t on);
// The spindle orientation for a new bar (R of the G105).
void queue_bar_spindle_orientation();
// Block executor: the 'b' block at the read index becomes controller command 95.
void send_bar_feeder_command();
// Starts command (0-15, 22) or continues the one under way (-1): 0 while it
// runs, 1 done, or a negative alarm number. Emulation thread.
int16_t execute_bar_feeder_command(int16_t command);
int16_t run_cutoff_subprogram(int16_t op);
void stop_bar_feeder_job(int16_t reason);
void reset_bar_feeder_sequences();
// Every lathe tick.
void check_bar_feeder_interlocks();
void watch_short_bar_end_of_bar();
// The feeder air (output 38).
void switch_bar_feeder_air_on();
void switch_bar_feeder_air_off();
int32_t get_air_off_time();
// A bar feeder variable's cell as the sequences keep it: lengths in 0.0001
// in, #3111/#3112 of the short feeder in 0.00001 in, counts whole.
int32_t get_bar_cell(int32_t number);
void set_bar_cell(int32_t number, int32_t value);
// The lathe device status word's busy bit, 0 or BAR_FEEDER_BUSY_BIT.
int16_t bar_feeder_busy();
// Puts this area's RAM words back (program start, power-up).
void reset_bar_feeder_words();
void reset_bar_feeder_command_words();
void reset_short_bar_words();

// --- the short bar feeder (bar_feeder_type 2) ---
int16_t run_short_bar_feed(int16_t op, int16_t resume);
int16_t set_short_bar_stop();
int16_t check_short_bar_zero_values();
int16_t check_short_bar_job_end();
int16_t check_short_bar_resume();
// Getter when set is not 1; with 1 stores value.
int32_t short_bar_part_time(int16_t set, int32_t value);

// --- the servo bar feeder ---
int32_t get_servo_bar_position();
int32_t get_servo_bar_max_position();
int32_t get_servo_bar_min_position();
void queue_servo_bar_move(int32_t position, int16_t gcode, int16_t axis, int32_t feed);
void run_gear_motor_cycle(int16_t mode);
void exchange_servo_bar(int16_t mode);
int16_t measure_servo_bar(int32_t length, int16_t mode);
int16_t push_servo_bar(int32_t length, int16_t mode);
int16_t check_servo_bar_job_limits();
int16_t run_servo_bar_feed(int16_t op, int16_t resume);
int16_t set_servo_bar_reference(int16_t q);
int16_t jog_servo_bar_flush(int16_t op);
int16_t set_eob_switch_position(int16_t op);
int16_t load_unload_servo_bar(int16_t load, int16_t op);
int16_t change_servo_bar(int16_t unclamp, int16_t q);
int16_t recover_servo_bar();
void reset_servo_bar_sequences();

// Events of track_cutoff_subprogram.
inline constexpr int16_t cutoff_subprogram_reset = 0;
inline constexpr int16_t cutoff_subprogram_call = 1;    // a subprogram call has raised the nesting level
inline constexpr int16_t cutoff_subprogram_return = 2;  // a subprogram return has restored the caller

// Follows the cutoff subprogram a G105 may call: on its call the G105's
// step is set aside, on the return from it the G105 goes on.
void track_cutoff_subprogram(int16_t event);

// --- the variables #3100-#3113 (bar_feeder_variables.cpp) ---
inline constexpr int32_t BAR_FEEDER_VAR_FIRST = 3100;
inline constexpr int32_t BAR_FEEDER_VAR_LAST = 3113;
// The value of a number: its cell divided by its scale (#3111 and #3112 by
// 100000 on the short feeder, 10000 otherwise); 0 outside 3100-3113.
float get_bar_feeder_variable(int32_t number);
// Stores value x scale through the fitted feeder's rule (from_transfer 1 for
// a received variable file): 1 stored or ignored by that rule, 0 a number
// the short feeder does not use, -1 a value whose scaled form does not fit
// 32 bits (nothing stored).
int16_t set_bar_feeder_variable(int32_t number, float value, int16_t from_transfer);
// The servo feeder's rule: #3110-#3112 from a program are refused with alarm
// block 512 and keep their cells.
int16_t set_servo_bar_variable(int32_t number, float value, int16_t from_transfer);
// The short feeder's rule: #3101 and #3113 are not used (0, nothing stored).
int16_t set_short_bar_variable(int32_t number, float value);

// --- the bar feeder pages and the status box (bar_feeder_pages.cpp, bar_feeder_status_box.cpp) ---
// Refreshes the page's snapshot; non-zero when a shown value changed.
int16_t poll_bar_feeder_page();
// Draws the page of kind 4 (short feeder) or 5 (servo feeder) into the
// window: everything when full is non-zero, else what changed. Nothing for a
// bar_feeder_type outside 0-2.
void draw_bar_feeder_values(window_rec* win, int16_t kind, int16_t full);
// Handles the page's kept key (cursor, WRITE, ORIGIN, SEND, RECEIVE, F2, F3),
// then clears the parsed values and the input line.
void handle_bar_feeder_input(int16_t key);
// On WRITE, before the key is kept: reads the input line as a length, a
// whole number and a time.
void capture_bar_feeder_values();
// The page's cursor row (a screen row of the page), kept while the page is away.
extern int16_t bar_feeder_page_cursor;
// Puts the page's RAM words back at program start.
void reset_bar_feeder_pages_words();
// The status box, subpage 3 of the DIAGNOSTICS page: refreshed every 5
// ticks, fully redrawn after 25 ticks without a call.
void run_bar_feeder_status_box();
void reset_bar_feeder_status_box_words();
