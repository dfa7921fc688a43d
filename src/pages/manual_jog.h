// The manual-jog feature (MANUAL JOG TRM/TRL): X and Y in manual handwheel
// mode (jog state 15) with their servo released, operator-set travel limits
// that keep the commanded X, Y and Z targets inside them, the index jog that
// moves an axis by a preset distance at one key press (paused by HOLD,
// resumed by the same key, undone by the opposite one), and the page that
// shows and edits the jog offsets, the limits and the index distances. Runs
// on the CNC thread. Owns in battery-backed memory the X, Y, Z travel limits
// and index distances (axis units, converted on a change of DIMENSIONING
// while ADVANCED JOG is on).
#pragma once
#include <cstdint>

// Groups of the page's cells.
inline constexpr uint16_t MJ_GROUP_JOG_OFFSETS = 1, MJ_GROUP_MIN = 2, MJ_GROUP_MAX = 3, MJ_GROUP_INDEX = 4;
// Views of the limits: the position kind that drives the page.
inline constexpr int16_t MJ_VIEW_JOG = 0, MJ_VIEW_OPERATOR = 1, MJ_VIEW_WORK = 2, MJ_VIEW_MACHINE = 3,
                         MJ_VIEW_COMBINED = 4;
inline constexpr int16_t AXIS_STATE_HANDWHEEL = 15;  // axis_jog_states: manual handwheel mode
inline constexpr int16_t AXIS_STATE_INDEXING = 16;   // axis_jog_states: an index jog runs
// index_jog_lock (global_keys.h) is the index jog's state: 0 off, 1 index mode on, 2 index move paused.
inline constexpr int32_t INDEX_JOG_OFF = 0, INDEX_JOG_ON = 1, INDEX_JOG_PAUSED = 2;
inline constexpr int16_t manual_jog_axes = 3;  // X Y Z

// --- battery-backed values (axis units) ---
int32_t* travel_limit_max();    // [3], in the coordinates of the view the page shows
int32_t* travel_limit_min();    // [3]
int32_t* jog_index_distance();  // [3]

// --- state ---
extern int32_t controller_limit_max[manual_jog_axes];  // motor counts, machine coordinates
extern int32_t controller_limit_min[manual_jog_axes];
extern int16_t axis_limited_flags[manual_jog_axes];    // 1 while the axis is held at a limit
extern uint16_t manual_jog_cell[2];                    // group 1..4, axis 1..3 of the selected cell
extern int16_t manual_jog_view;                        // view the limits were last converted for; -1 none
extern int32_t manual_axis_last[manual_jog_axes];      // last accepted position of a hand-driven axis, counts
extern int16_t handwheel_mode_word;                   // -1 after the conversational screens gave X and Y back to the handwheels
extern int16_t index_jog_axis;                         // axis of the index move
extern int16_t index_jog_key;                          // jog key that started it
extern int32_t index_jog_start[manual_jog_axes];       // counts: where the index move began
extern int32_t index_jog_end[manual_jog_axes];         // counts: where it ends
extern char index_jog_sign;                            // '+' or '-' of the last index key
extern char index_jog_opposite_sign;

// --- queries ---
bool manual_jog_feature_on();  // MANUAL JOG with ADVANCED JOG or the conversational system
// 1 with *out set when the input line holds a valid number, else a negative code.
int16_t parse_manual_jog_value(int32_t* out);

// --- limits ---
// With the feature on: the limits back to the machine travel, handwheel mode ended.
void update_manual_jog_limits();
// The controller limits (counts) from the stored limits in the view's coordinates.
void convert_travel_limits_for_view(int16_t view);
// ALTER on a limit cell: the axis's position in the view becomes MIN or MAX
// when it stays on its side of the other limit, else INVALID NUMBER.
void set_travel_limit_from_position(int16_t kind, int16_t group, int16_t axis);
// The commanded target of the axis held inside the controller limits (ADVANCED JOG).
void clamp_manual_axis_target(int16_t axis);
// X and Y of a return to zero in the manual view, axis units (0 outside it).
void get_return_origin_xy(int32_t* x, int32_t* y);
// Clear memory: limits at the machine travel and its negative, index distances 1.0000.
void set_default_jog_travel_limits();

// --- handwheel mode ---
// The shifted jog keys toggle X or Y handwheel mode: 1 when the key was used
// or refused, 0 when it goes on to the jog keys.
int16_t toggle_manual_axis(int16_t key);
void release_axis_servo(int16_t axis);   // the five servo register words := 0
void restore_axis_servo(int16_t axis);   // ... := the axis's parameters
// Tracks a hand-driven axis against the limits (no caller on this machine).
void step_manual_axis(int16_t axis);

// --- index jog ---
void handle_index_jog_key(int16_t key);  // a jog key while index mode is on
void run_index_jog(int16_t axis, int16_t key);
int16_t pause_index_jog();               // HOLD: 1 when an index move is (or was) paused
void end_index_jog();                    // targets := positions, index mode off

// --- page ---
void select_manual_jog_cell(int16_t group, int16_t axis);
// Keys and drawing of the page (text cells from column 42) for the position kind.
void manual_jog_page(int16_t kind);
// "MANJOG" on the status line while X or Y is in handwheel mode.
void draw_manjog_indicator();

// Puts this area's RAM words back to their values at program start.
void reset_manual_jog_words();
