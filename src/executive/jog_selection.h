// Jog axis selection, jog steps and the stop of manual motion: the per-axis
// jog state setter, the jog-axis choice from the keys, the input line and
// the remote handle's selectors, the jog speed (16.16) and the tool-axis jog
// of a gimbal spindle, the cold-machine warm-up warning window and the tool
// entry of the tool-changer keys. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

#include "executive/block_builders.h"  // queue_axis_jog_block

// Values of the axis jog state words (axis_jog_states, reset.h).
inline constexpr int16_t JOG_STATE_NONE = 0;
inline constexpr int16_t JOG_STATE_HANDLE = 1;    // selected for the jog handle
inline constexpr int16_t JOG_STATE_MOVING = 2;    // moving to a target (the supervision tests it)
inline constexpr int16_t JOG_STATE_KEY = 9;       // set by a jog key (a held key locks on)
inline constexpr int16_t JOG_AXIS_TOOL_AXIS = 17; // jog_axis of the tool-axis (gimbal) jog
inline constexpr int16_t JOG_AXIS_AUX_C = 5;      // jog_axis of the auxiliary C axis
inline constexpr int16_t JOG_LETTER_NONE = 255;   // start_axis_jog: "DISABLED AXIS", no axis

// --- state ---
extern char last_jog_letter;         // letter of the last start_axis_jog other than blank
extern int16_t handle_jog_word;      // the handle's jog word; cleared when a jog key starts
extern uint8_t handle_axis_override; // the handle's axis override byte
extern int32_t controller_jog_word;  // controller jog word; high byte 0xFF while a jog key starts
// True while a manual motion is being set up (the jog word's high byte).
inline bool manual_motion_set_up() { return (uint32_t(controller_jog_word) >> 24) != 0; }
extern int16_t vector_jog_active;    // the V-jog marker: 1 while X, Y and Z are jogged together along the tool axis
extern int16_t aux_jog_letter;       // 'C', 'U', 'V' or 'W' of a jogged auxiliary axis, else 0
extern int16_t jog_speed_word;       // the controller's copy of the jog step
extern char jog_axis_selector_letter;  // the letter last read from the remote handle's axis selector
extern int16_t remote_selector_active; // -1 while a remote handle selector is in use
extern uint8_t handle_selector_bytes[8];  // the board handle's status bytes; all bits set = nothing reported
extern int16_t tool_axis_jog_flag;   // 1 while the tool-axis jog runs without the V-jog marker
extern double tool_axis_jog_vector[3];     // the tool axis scaled by the jog step (X, Y, Z)
extern int32_t tool_axis_jog_remainder[3]; // the vector x 1000000 (x 10000000 with step 1) modulo 1000000
extern int32_t axis_jog_increment[10];     // per-axis jog-increment words

// --- jog selection ---
int16_t set_axis_jog_state(int16_t letter, int16_t state);  // 0; a refused axis keeps its state
// Selects the jog axis by letter and computes the jog speed; blank (32) only
// recomputes; 255 shows "DISABLED AXIS" and selects none. Returns 0.
int16_t start_axis_jog(int16_t letter);
// The jog-axis selection when a jog mode is entered: sets the mode (forced) and the axis.
void select_jog_axis(int16_t letter, int16_t mode, int16_t flag);
void set_jog_step(int16_t step);         // the jog-step keys
int16_t get_jog_axis_selector();         // the remote handle's axis letter, 0 off
int16_t get_jog_step_selector();         // the remote handle's step, 0 off
int16_t stop_manual_motion();            // clears every manual-motion word; 0

// --- warm-up warning and tool entry ---
// The cold-machine warning window; waits for CANCEL while the machine stays supervised.
void show_warmup_warning();
struct window_rec;
window_rec* draw_warmup_warning();  // the warning's window drawn (the first half of show_warmup_warning)
// The tool or pocket number typed for the tool-changer keys: the number, 0 an
// empty line, -1 malformed ("TNNN REQUIRED"), -2 out of range ("INVALID NUMBER").
int16_t parse_tool_entry();

// Puts this area's RAM words back to their values at program start.
void reset_jog_selection_words();
