// Machine-function block builders: machine functions do not act on the
// machine at once but put small internal blocks into the motion queue behind
// the program's own blocks, and the executor carries them out in order at
// their turn. Each builder clears the record at the write index (unless it
// says it does not), fills its fields and commits it. Also the two searches
// that find the target block of a jump in the current program. CNC thread;
// owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "interpreter/motion_queue.h"

// --- state ---
extern int16_t special_block_slot;     // queue slot of the last special block
extern int16_t special_block_pending;  // cleared when a special block is queued
extern int16_t xy_machine_move_building;  // -1 while queue_xy_machine_move builds its record

// Code of an internal word block; its class letter chooses the executor.
inline constexpr int16_t INTERNAL_WORD_CODE = 100;
inline constexpr int16_t BOARD2_OUTPUT_CODE = 101;
inline constexpr int16_t TSC_STEP_CODE = 88;
// Word values of the 'T' device blocks.
inline constexpr int32_t DEVICE_CONTROLLER_FLAGS = 165;  // set or clear bits of a controller mode word
inline constexpr int32_t DEVICE_AXIS_OFFSET = 172;       // shift an axis's count (controller command 72)
inline constexpr int32_t DEVICE_157 = 157;               // controller command 14
// Overtravel permission bits of a record (copied to the mailbox's block_link).
inline constexpr int32_t OVERTRAVEL_X = 0x1;
inline constexpr int32_t OVERTRAVEL_Y = 0x2;

// The record's parameter words as the internal blocks use them: parameter A
// and B (a device step, an axis and its shift), parameter C (a feed), and
// (MILL only, block_builders_mill.cpp) the overtravel permission word of a
// machine-side X/Y move.
inline int32_t& block_parameter_a(motion_block_rec& r) { return r.centre_i; }
inline int32_t& block_parameter_b(motion_block_rec& r) { return r.centre_j; }
inline int32_t& block_parameter_c(motion_block_rec& r) { return r.feed; }
int32_t& block_overtravel_permission(motion_block_rec& r);

// --- builders ---
// The record at the write index, cleared first when fresh is set (for the
// configurations' builder files).
motion_block_rec& builder_record(bool fresh);
// A cleared record carrying an internal word: letter, INTERNAL_WORD_CODE, value.
motion_block_rec& builder_word_block(int16_t letter, int32_t value);
// 'M' word output x 256 + state: switch a discrete output (LATHE: the
// caller's record, not cleared first; src/lathe/control/command_blocks.cpp).
void queue_mcode_block(int16_t output, int16_t state);
// 'M' code 101, output x 256 + state, second board only; the caller clears the slot.
void queue_board2_output_block(int16_t output, int16_t state);
// The alarm or special action n at the write index (code -n).
void queue_special_block(int16_t n);
// A block of class letter with code (run-time M-codes such as 'M' 31, 84, 96).
void queue_code_block(int16_t letter, int16_t code);
// 'S' word: the spindle speed as limit_spindle_speed leaves it (LATHE: code
// 100 for the main spindle, 101 for the secondary, the speed as
// clamp_commanded_speed leaves it, in the caller's record).
void queue_spindle_speed_block(int32_t speed, int16_t main = 1);
// 'E' execution marker code (97 local call, 98 call, 99 return); the caller clears the slot.
void queue_subprogram_marker(int16_t code);
// 'B' move of one auxiliary axis or the carousel to target (gcode 90/91) at
// feed; the caller clears the slot; 0.
int16_t queue_axis_move_block(int32_t target, int16_t gcode, int16_t axis, int32_t feed);
// 'J' jog of axis from its commanded target.
void queue_axis_jog_block(int16_t axis);
// 'H' homing of the axes of mask (bit n = axis n); those axes are no longer zeroed.
void queue_home_axes_block(int32_t mask);
// 'T' 172: shifts the controller's count of axis by value.
void queue_axis_offset_block(int16_t axis, int32_t value);
// 'T' 165: on 1 ORs mask into a controller mode word, on 0 ANDs it.
void queue_controller_flag_block(int16_t on, int16_t mask);
// 'T' 157 (controller command 14).
void queue_device_157_block();
// 'M' 88: one through-spindle coolant step with its value; the caller clears the slot.
void queue_tsc_step_block(int32_t step, int32_t value);
// A rapid X/Y move to machine-side targets (tool changers).
void queue_xy_machine_move(int32_t x, int32_t y);
// Output 20 on before the tool is released, when PRE-CHARGE DELAY is set; 0.
int16_t queue_precharge_output();

// --- jump targets (offsets in program memory, -1 when not found) ---
// Block start of the first N n at or after from in the current program, not past a positive limit.
int32_t find_sequence_number(int32_t n, int32_t from, int32_t limit);
// 'N': N value from from, else from wrap up to from; other letters: the ',' item of that value.
int32_t find_block_target(int16_t letter, int32_t value, int32_t from, int32_t wrap);
// Drops the running program's index of N items (a CYCLE START: the program may have been edited).
void forget_label_index();

// Puts this area's RAM words back to their values at program start.
void reset_block_builder_words();
