// Programmable coolant spigot: a motor with two direction outputs (16
// reverse, 17 forward) turns the coolant nozzle to one of SPIGOT POSITIONS
// positions, watched by one position input (31). Type 1 (SPIGOT TYPE 612)
// has an input that alternates from one position to the next (odd positions
// on); every other type an input that is on at each position. The service
// drives the motor until the input shows the commanded position, keeps the
// known position, finds position 1 again by a home search when it is lost,
// retries and leaves alarm 196 after repeated failures; for type 1 it also
// measures the input's on and off widths for the diagnostics page. Only with
// COOLANT SPIGOT. CNC thread: run_coolant_spigot runs once per millisecond
// (20 times per tick) from the periodic service, so every count here is in
// service calls (milliseconds). The record lives in the battery-backed image.
#pragma once

#include <cstdint>

#include "executive/bbu_layout.h"

// --- stored record ---
inline int16_t& spigot_new_position = bbu_ref<int16_t>(bbu::spigot_new_position);  // commanded, "NEW POS"
inline int16_t& spigot_position = bbu_ref<int16_t>(bbu::spigot_position);          // known, 0 unknown, "CLNT PS"
inline int16_t& spigot_count = bbu_ref<int16_t>(bbu::spigot_count);                // the running position count
inline int32_t& spigot_move_count = bbu_ref<int32_t>(bbu::spigot_move_count);      // "PRO CNT"
inline int32_t& spigot_error_count = bbu_ref<int32_t>(bbu::spigot_error_count);    // "ERR CNT"
inline int32_t& spigot_alarm_count = bbu_ref<int32_t>(bbu::spigot_alarm_count);    // "ALM CNT"
inline int32_t& spigot_positions_copy = bbu_ref<int32_t>(bbu::spigot_positions_copy);  // parameter 206 as last seen
inline int32_t& spigot_type_copy = bbu_ref<int32_t>(bbu::spigot_type_copy);            // parameter 612 as last seen
inline int16_t& spigot_calibration_state = bbu_ref<int16_t>(bbu::spigot_calibration_state);  // 0 none, 1 asked, 2 running, 3 measuring, 4-10 statistics
// Statistics, each an average, minimum and maximum: forward high, forward
// low, reverse high, reverse low, forward period, reverse period, forward
// duty, reverse duty; then the scan time.
inline constexpr int16_t SPIGOT_STAT_FWD_HIGH = 0, SPIGOT_STAT_FWD_LOW = 3, SPIGOT_STAT_REV_HIGH = 6,
                         SPIGOT_STAT_REV_LOW = 9, SPIGOT_STAT_FWD_PERIOD = 12, SPIGOT_STAT_REV_PERIOD = 15,
                         SPIGOT_STAT_FWD_DUTY = 18, SPIGOT_STAT_REV_DUTY = 21, SPIGOT_STAT_SCAN_TIME = 24;
inline int16_t* const spigot_statistics = bbu_array<int16_t>(bbu::spigot_statistics);  // [25]

// Spigot modes (spigot_mode, "SPG MOD").
inline constexpr int16_t SPIGOT_IDLE = 0, SPIGOT_START = 1, SPIGOT_LEAVING = 2, SPIGOT_BETWEEN = 3,
                         SPIGOT_SEARCH = 4, SPIGOT_DELAY = 5;
inline constexpr int16_t spigot_table_size = 11;  // width tables: entry = measurement index / 2

// --- state (RAM) ---
extern int16_t spigot_mode;            // SPIGOT_*; type 1 uses 0, 1 and 5 (moving)
extern int16_t spigot_direction;       // motor: +1 forward, -1 reverse, 0 off
extern int32_t spigot_timeout;         // calls left before a move counts as failed
extern int16_t spigot_target;          // the target taken at the start of a move
extern int32_t spigot_delay;           // positioning delay of the move ("DLY TIM")
extern int32_t spigot_delay_left;      // its working copy
extern int16_t spigot_retries;
extern int16_t spigot_moved;           // -1 once a move was started since power-up
extern int16_t spigot_error_mark;      // -1: an error to count when the move ends
extern int16_t spigot_passed;          // -1 once a position was passed (or a type-1 move started)
extern int16_t spigot_stop_countdown;  // RESET: calls until the spigot stops, 0 none
extern int16_t spigot_last_input;      // type 1: input 31 as last seen
// Widths in calls: forward high, forward low, reverse high, reverse low; period and duty forward, reverse.
extern int16_t spigot_fwd_high[spigot_table_size], spigot_fwd_low[spigot_table_size];
extern int16_t spigot_rev_high[spigot_table_size], spigot_rev_low[spigot_table_size];
extern int16_t spigot_fwd_period[spigot_table_size], spigot_rev_period[spigot_table_size];
extern int16_t spigot_fwd_duty[spigot_table_size], spigot_rev_duty[spigot_table_size];

// --- commands and queries ---
// The service step: once per millisecond.
void run_coolant_spigot();
// RESET stops the spigot sequence 5 service calls later.
void stop_coolant_spigot();
// Zero return: with no move since power-up the position count restarts at 0.
void clear_spigot_count();
// Motor: +1 forward (output 17), -1 reverse (output 16), 0 both off.
void set_spigot_motor(int16_t direction);
// The spigot's known position (1..SPIGOT POSITIONS), 0 when unknown.
int16_t current_spigot_position();
// One step of the spigot statistics and the spigot's diagnostics text (diagnostics and debug pages).
void show_spigot_diagnostics();
void compute_spigot_statistics();
void print_spigot_diagnostics();
// The diagnostics text, one line per row from (spigot_text_column, spigot_text_row).
inline constexpr int16_t spigot_line_count = 18, spigot_line_size = 96;
inline constexpr int16_t spigot_text_column = 2, spigot_text_row = 4;
// Fills lines with the diagnostics text; returns the number of lines.
int16_t spigot_diagnostics_lines(char (*lines)[spigot_line_size]);

// Puts this area's RAM words back to their values at program start.
void reset_spigot_words();
