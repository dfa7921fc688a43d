// The machine supervision scan, run by the periodic service on every pass:
// bus error latches, the device monitors, door hold, jog auto-select and the
// remote handle's selectors, the control's error word, low air, spindle and
// regen overheat, E-STOP, axis drive faults, power faults, the spindle drive
// fault, the keypad home switch, gear faults and the capture of an input
// position. Each fault ends in post_alarm (duplicates are refused, so a fault
// that stays is re-posted harmlessly on every pass). CNC thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/home_actions.h"

// --- state ---
// The control's own error word, set only by its own file operations (never
// the C library's errno); a non-zero word raises 206 until RESET clears it.
extern int16_t control_error_word;
extern std::atomic<int16_t> external_memory_errors;  // controller side: external-memory bus errors
extern std::atomic<int16_t> internal_bus_errors;     // controller side: internal CPU bus errors
extern int16_t low_air_time;            // ticks with input 12 (Low Air Pressure) on
extern int32_t spindle_overheat_time;   // ticks the spindle motor overheat fault has stood
extern int32_t spindle_overheat_last_tick;
extern int16_t regen_overheat_time;     // ticks of regen overheat
extern int16_t gear_fault_passes;       // passes with both gear inputs alike
extern int16_t servo_channel_count;     // servo channels of the second board, or the aux-axis count
// Letter of each servo channel: 'E' stopped by E-STOP, 'O' absent, 'H' homing, ...
inline int16_t* const servo_status_letters = aux_axis_motion_state;
extern char handle_axis_selector_seen;  // the remote handle's axis selector at the last pass, 0 off
extern int16_t handle_step_applied;     // the step selector's step last applied
extern int16_t estop_reset_done;        // 1 once an E-STOP has reset program execution
extern int32_t power_fault_deadline;    // tick the DC-bus dip becomes a power fault, 0 none
extern uint8_t spindle_fault_flag;      // LATHE: 255 once the line power or a spindle monitor tripped
extern int16_t home_switch_latch;       // -1 while the keypad home switch is held
extern int32_t tc2_servo_timer;         // tool-changer type 2: tick the changer axis gets 'E', -1 parked
extern int16_t capture_value_index;     // capture request: value index, -1 none
extern int16_t capture_input_number;    // capture request: input number - 1, -1 none
extern float capture_result;            // the captured value
extern int32_t capture_table[10];       // stored integer values the capture gives for its disabled axes
extern int16_t dnc_link_event;          // DNC link word: negative, 1 or 2 when an event is pending
extern int32_t debug_motion_values[3];  // debug pages: X/Y command radius, X/Y position radius, speed

// --- operations ---
// One scan with the ticks elapsed since the last; returns 0.
int16_t run_supervision_scan(int16_t elapsed);
void check_bus_error_latches();
void report_dnc_link_event();
void capture_input_position();
void update_axis_integral_gains();
// The line-power watch: a reading at or below PWR FAULT THRESHOLD that lasts
// PWR FAULT MAX TIME ticks sets freeze_history_request (LATHE: and
// spindle_fault_flag); a reading above it ends the watch.
void watch_power_fault();
// The power-fault shutdown: outputs and servos off, execution reset, 937.
void handle_power_fault();
// The debug display's motion values (debug_motion_values); waits a few ticks.
void measure_debug_motion();

// --- steps both configurations' scans take ---
// An axis stands within its EXACT STOP DIST of its command position.
bool axis_within_exact_stop(int16_t axis);
// The remote handle's selectors: a new axis letter selects its axis (the step
// switch applied first when no letter was selected), a changed step switch is
// applied; a letter of 0 clears axis_seen. The words are the scan's own.
void follow_handle_selectors(char& axis_seen, int16_t& step_seen);
// The maintenance check once for every hour of tick_count crossed, also when
// no pass fell on the hour's tick, never twice for one hour; checked_hour is
// the scan's own word (-1 before the first pass), check_first_hour runs the
// check for the hour of the first pass too.
void check_maintenance_hourly(int32_t& checked_hour, bool check_first_hour);
// Counts the ticks an overheat has stood: 0 without it, 1 at the first, then
// the ticks since; returns the count.
int32_t count_overheat(bool overheat, int32_t& ticks, int32_t& last_tick);
// A monitor's alarm stops the device work: the mailbox and the device command
// cleared, every axis's jog stopped.
void stop_device_work();
// The spindle drive reports its fault (the vector drive's status bit, else input 14).
bool spindle_drive_fault_seen();
// Regen overheat (alarm, program stopped), and the shutdown after MAX OVER
// HEAT TIME (MILL: the busy lamp; LATHE: the operator alert).
void supervise_regen(int16_t elapsed);
// The start of the E-STOP take-down: the editor brought up to date, sleep
// ended, the machine outputs off.
void take_down_for_estop();
// POWER OFF AT E-STOP, once the spindle stands: the power is cut; a control
// still running to see it shows "POWER DOWN" and posts that it failed.
void power_off_at_estop(bool spindle_stopped);

// Puts this area's RAM words back to their values at program start.
void reset_supervision_words();
