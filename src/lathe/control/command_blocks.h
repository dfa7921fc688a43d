// Lathe command blocks: every machine function of the lathe (spindles,
// coolant, outputs, turret, C axis, live tooling, the secondary spindle,
// auxiliary-axis moves, the jog-handle axis) reaches the machine as a
// command block in the lathe motion queue. Each builder fills the record at
// the write index completely and then commits it; the executor carries it
// out when it reaches it. Device commands are letter 'T', code 100, the
// device code in `value` and their arguments in `length_2` (t), `radius` (r)
// and `centre_j` (j). CNC thread; owns nothing in battery-backed memory.
// Common code reaches these only under `if constexpr (is_lathe)`; they are
// defined in the LATHE build alone. The builders that keep a landed name
// (queue_mcode_block, queue_axis_move_block, queue_axis_jog_block,
// queue_spindle_speed_block, queue_auto_door_block, queue_spindle_stop) are
// declared in their owners' headers.
#pragma once
#include <cstdint>

#include "interpreter/motion_queue.h"

// --- state ---
extern int16_t sub_spindle_direction;         // secondary spindle: 1 forward, -1 reverse, 0 stopped
extern int16_t current_gear;                  // 41 low gear, 42 high gear
extern int32_t sub_spindle_commanded_speed;   // rpm of the last secondary-spindle block queued
extern int32_t main_spindle_queued_speed;     // rpm of the last main-spindle speed block queued
extern int16_t current_tool;                  // the turret tool as far as the interpreter knows
extern int16_t live_tool_change_pending;      // non-zero after a turret index: the live tool starts slowly first
extern int16_t spindle_mode_resync_pending;   // -1: the next spindle-mode block is queued before a move or stop
extern int16_t css_resync_marker;             // set by the constant-surface-speed code: the next mode block resyncs

// Device codes of the 'T' blocks (the contract with the executor).
inline constexpr int32_t LDEVICE_SPINDLE_ORIENT = 52;
inline constexpr int32_t LDEVICE_HIGH_GEAR = 53;
inline constexpr int32_t LDEVICE_LOW_GEAR = 54;
inline constexpr int32_t LDEVICE_MAIN_SPINDLE_MODE = 58;
inline constexpr int32_t LDEVICE_LIVE_TOOL_SPEED = 81;
inline constexpr int32_t LDEVICE_SPINDLE_CLAMP = 83;
inline constexpr int32_t LDEVICE_LIVE_TOOL_OUTPUT = 85;
inline constexpr int32_t LDEVICE_SUB_SPINDLE = 86;
inline constexpr int32_t LDEVICE_C_AXIS = 87;
inline constexpr int32_t LDEVICE_SUB_SPINDLE_ORIENT = 88;
inline constexpr int32_t LDEVICE_SUB_SPINDLE_MODE = 89;
inline constexpr int32_t LDEVICE_SUB_SPINDLE_P0 = 90;
inline constexpr int32_t LDEVICE_TOOL_USE_COUNT = 199;
// Codes of the 'M' blocks besides the M numbers themselves.
inline constexpr int16_t SUB_SPINDLE_OUTPUT_CODE = 101;
inline constexpr int16_t HPC_BLOCK_CODE = 188;
inline constexpr int16_t AUTO_DOOR_CODE = 85;
// Steps of the high-pressure coolant block.
inline constexpr int32_t HPC_STEP_ON = 5;
inline constexpr int32_t HPC_STEP_OFF = 6;
inline constexpr int32_t HPC_STEP_OFF_FOR_INDEX = 20;
// Gears.
inline constexpr int16_t GEAR_LOW = 41;
inline constexpr int16_t GEAR_HIGH = 42;

// Block fields by their lathe meaning.
inline int32_t& t_value(motion_block_rec& r) { return r.length_2; }
inline int32_t& r_value(motion_block_rec& r) { return r.radius; }
inline int32_t& j_value(motion_block_rec& r) { return r.centre_j; }

// --- output blocks (letter 'M') ---
// Code 101, output x 256 + state, outputs 65/66 of the secondary spindle; not cleared first.
void queue_sub_spindle_output_block(int16_t output, int16_t state);
// Code 188, the high-pressure coolant step (5 on, 6 off, 20 off around a turret index); not cleared first.
void queue_hpc_block(int32_t step);
// Output 4 on, then a cleared code-85 block without direction (nothing calls it).
void queue_door_clamp_block();
// Letter 'A' code 100: the first 15 characters of text over the record's targets; 0.
int16_t queue_message_block(const char* text);

// --- device blocks (letter 'T', code 100) ---
void queue_aux_command_block(int32_t steps, int32_t angle);     // 52: main spindle orientation
void queue_c_axis_orient_block(int32_t steps, int32_t angle);   // 52 for engaging the C axis
void unwind_c_axis();                                            // C back into (-180000, 180000] by an offset block
void queue_gear_change_block(int16_t high);                     // 53 high, 54 low
void queue_main_spindle_mode_block(int32_t argument);           // 58: -1 rpm, 0 constant surface speed
void queue_live_tool_speed_block(int32_t rpm);                  // 81
void queue_spindle_clamp_block();                               // 83 (M14)
void queue_live_tool_output_block(int16_t output, int16_t state);  // 85
void queue_sub_spindle_block(int32_t speed, int16_t direction);    // 86, then a 2 ms dwell
void queue_c_axis_block(int16_t engage);                        // 87: 1 engage, 0 disengage
void queue_sub_spindle_orient_block(int32_t steps, int32_t angle);  // 88
void queue_sub_spindle_mode_block(int32_t argument);            // 89
void queue_sub_spindle_p0_block();                              // 90 (M5 P0 of the secondary spindle)
void queue_tool_use_count_block(int16_t tool);                  // 199
void queue_g200_x_block();                                      // 50: X move of a G200 block (nothing calls it)
void queue_g200_z_block();                                      // 51: Z move of a G200 block (nothing calls it)

// --- other letters ---
void queue_p91_block(int32_t value);                // 'P' 91 (nothing calls it)
int16_t queue_spindle_jog_block(int32_t rpm);       // 'K': gear, speed, output 65, run; 0
void queue_turret_tool_block(int16_t tool);         // 'T' code 100 with the tool
void queue_xyz_machine_move(int32_t x, int32_t y, int32_t z);  // machine-side X Y Z move (nothing calls it)

// --- groups ---
void queue_sub_spindle_stop();    // outputs 65/66 of the secondary spindle off, its mode block 0, direction 0
void queue_spindle_css_block();   // the selected spindle's mode block for the speed mode in force
// The turret index of the interpreter (stations wrap, the same tool only counts a use); 0.
int16_t index_turret_to_tool(int16_t tool);
// The record at slot cleared with code -number, not committed; it becomes the last alarm block.
void make_alarm_block(int16_t number, int16_t slot);
// The speed of an 'S' block: 0 and an alarm block 199 for a negative rpm, else limited by spindle and gear.
int32_t clamp_commanded_speed(int32_t rpm, int16_t main);

// Puts this area's RAM words back to their values at program start.
void reset_command_block_words();
