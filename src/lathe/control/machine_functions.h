// Lathe machine functions: the lathe's M-code dispatcher (M0 to M164) and
// the helpers its rows share (program stop and end, input jump, both
// spindles, spindle orientation, live tool, C axis), with the words they
// keep between blocks and the states a program restart re-issues. The
// address-word interpreter (interpret_address_word, block_dispatch.h) and
// the class table (mcode_kind_table, modal_state.h) have their LATHE forms
// beside it. CNC thread, inside the read-ahead; nothing in battery-backed
// memory. Common code reaches these only under `if constexpr (is_lathe)`.
#pragma once
#include <cstdint>

// What a program restart scan remembers instead of switching.
struct restart_machine_states_rec {
  int16_t coolant;        // 1 on by M8, 2 off by M9
  int16_t spindle_clamp;  // 1 by M14, 2 by M15
  int16_t parts_catcher;  // 1 by M36, 2 by M37
  int16_t hpc;            // 1 by M88, 0 by M89 (and by a turret index)
  int16_t relays[8];      // user relay r: 1 by M51 + r, 2 by M61 + r
};

// --- state ---
extern restart_machine_states_rec restart_machine_states;
extern int16_t sub_spindle_speed;         // signed rpm of the secondary spindle (M143 +P, M144 -P, M145 0)
extern int16_t gear_request;              // 41 or 42: the last gear block M41/M42 queued
extern int16_t c_axis_engaged;            // non-zero while the C axis is engaged
extern int32_t live_tool_speed;           // the P of the last M133/M134
extern float m19_angle_command;           // degrees of the last main-spindle M19 orientation queued
extern int16_t thread_chamfer_on;         // -1 after M23, 0 after M24
extern int16_t turret_direction_mode;     // 17 or 0, set at M2 from setting 97
extern int16_t tailstock_command;         // 21 or 22: the last hydraulic tailstock command
extern int16_t tailstock_command_state;   // 0 when a tailstock command is given
extern int16_t g14_active;                // the spindle swap: G14 sets it, G15 clears it (0: main spindle selected)
extern int16_t sub_spindle_running_direction;  // the secondary spindle as its run-time blocks left it: 1, -1, 0 stopped
extern int32_t sub_spindle_running_speed;      // its running rpm (both 0 until the lathe executor runs its blocks)
extern int16_t machine_status_bits;       // 0x4 while the turret is unclamped; 0x10 cleared when a tool is selected
extern int16_t stop_after_tool_change;    // -1: a turret clamp was queued with setting 42 "M00 AFTER TOOL CHANGE"
extern int16_t first_block_after_start;   // non-zero while the first block after CYCLE START is queued
extern int16_t machine_sequence_active;   // -1 while a home sequence queues its blocks

// Early spindle words (spindle_words_suppressed, block_parser.h): bits the
// concurrent-spindle step sets when it issued the block's spindle words ahead.
inline constexpr int16_t EARLY_S_WORD = 0x1;
inline constexpr int16_t EARLY_M3_M4 = 0x2;
// Bits of machine_status_bits.
inline constexpr int16_t STATUS_TURRET_UNCLAMPED = 0x4;
inline constexpr int16_t STATUS_TOOL_NOT_SELECTED = 0x10;

// --- the dispatcher's helpers ---
void queue_input_jump_block();             // M96: 'M' 96 with P and Q + 1, or an alarm block
void start_main_spindle(int16_t direction);  // M3 +1, M4 -1
void stop_main_spindle();                  // M5 with the main spindle selected
void start_sub_spindle(int16_t direction, int16_t p_count, int32_t rpm);
void stop_sub_spindle();
void orient_spindle(int16_t main);         // M19 (1), M119 (0): the block at the write index
void start_live_tool(int16_t direction);   // M133 +1, M134 -1
void engage_c_axis();                      // M154
void queue_c_axis_engage_sequence();       // the C-axis engage steps (also the restart)
void requeue_spindle_mode_block();         // the selected spindle's mode block again after a speed change
bool main_spindle_selected();              // the spindle-swap word clear: G15 in force, or no G14 since RESET
bool nose_compensation_on();               // a block is held back by tool-nose compensation

// Puts this area's RAM words back to their values at program start.
void reset_machine_function_words();
