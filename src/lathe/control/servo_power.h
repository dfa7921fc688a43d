// The lathe's servo interface routines that a servo interrupt would run: the
// servo power sequence (boards enabled, a count of up to 1000 servo ticks with
// the brake delay, then the servos released or switched off), the copy of the
// boards' positions and status words into the control's per-axis tables, and
// the M93 position capture. Nothing in this configuration starts them: on
// the host no servo interrupt exists. CNC thread; nothing in battery-backed
// memory. The board images they read and write are motor_words.h's.
#pragma once
#include <cstdint>

#include "lathe/control/motor_words.h"

// --- state ---
extern int16_t brake_delay_count;          // servo power-up countdown from SERVO PO BRK DLY, at most 999
extern int16_t controller_alarm_word;      // alarm the motion-control side reports (107, 175, a board fault's), 0 none
extern int16_t servo_power_request;        // non-zero lets the sequence switch the servo power (output 0) on
extern uint8_t servo_shutdown_request;     // 0xFF: switch the servos off as at an emergency stop (the rigid tap's abort); the E-stop clears it
extern int32_t servo_axis_positions[lathe_axis_count][2];  // per axis: position_reg_b, position_reg_a of its channel
extern int32_t servo_axis_commanded_speed[lathe_axis_count];  // per axis: commanded speed per servo tick
extern int16_t servo_axis_status_words[16];  // axes 0..11, then the first board's spindle slots, the second's
extern int16_t board_status_mirror[2][board_channel_slots];  // the raw status words of each board's channels
extern int32_t live_tool_position;         // the live tool's position (the Y channel's) at the last servo tick
extern int32_t live_tool_measured_speed;   // its change since the servo tick before
extern int32_t capture_integer_word;       // the M93 capture x 10000, truncated toward zero

// --- the servo power sequence (one call per servo tick) ---
void run_servo_power_tick();
// 1 while the emergency stop input (bit 1 of either board's input word) is on, else 0.
int16_t estop_input_active();
// Ends the power-up count once the brake delay ran out (or at 1000): count 0,
// 107 on an E-stop input, the motor words reset, the live tool stopped.
void finish_servo_power_sequence();
// The first board disabled, machine_ready 0, the servo and spindle outputs off.
void switch_servos_off();
// Output 0 on when power is requested and neither the count nor the brake delay runs; estop_active 0.
void release_servo_power();
// A board's fault code becomes controller_alarm_word (and spindle_fault_flag 255).
void collect_board_fault_codes();
// With LIVE TOOLING the live tool's position and speed from the Y channel.
void update_live_tool_speed();
// The channels' positions into servo_axis_positions (through channel_map_copy).
void copy_board_status_to_axes();

// --- status words and the M93 capture ---
// Each axis's channel status word into servo_axis_status_words, the spindle
// slots into entries 12..15 and each board's raw status words into its mirror.
void copy_axis_status_words();
// M93: with capture_axis and capture_input set and input capture_input + 1 on,
// the axis position into capture_result and capture_integer_word; both
// request words -1 afterwards.
void capture_axis_position();

// Puts this area's RAM words back to their values at program start.
void reset_servo_power_words();
