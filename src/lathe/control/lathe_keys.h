// The lathe's front-panel keys, machine-function keys and jog handle (CNC
// thread): the global-key dispatcher with its handler chain, the turret and
// home keys, POWER UP/RESTART, the handle's axis and step, the remote
// handle's selectors, the handwheel (manual) axes and the handwheel taper.
// The handle axis and step are the controller mailbox's jog_axis and
// jog_rate, named here as the lathe calls them. The taper angle is
// battery-backed (bbu::taper_jog_angle); nothing else here is.
#pragma once
#include <cstddef>
#include <cstdint>

#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"

// --- jog states of axis_jog_states (besides 0 idle, 1 handle, 9 key) ---
inline constexpr int16_t LJOG_STATE_MANUAL = 15;   // handwheel (manual) axis
inline constexpr int16_t LJOG_STATE_TO_STOP = 16;  // jog-to-stop armed
inline constexpr int16_t LJOG_STATE_TAPER = 21;    // taper follower
inline constexpr int16_t LHANDLE_LETTER_NONE = 255;  // select_handle_axis: "DISABLED AXIS", no axis
inline constexpr int32_t TAPER_NO_LIMIT = 1000000000;  // master position of a follower that never limits it

// --- handle words ---
inline int16_t& handle_axis = jog_axis;  // -1 none, 0 X .. 8 W (7 also the auxiliary axes)
inline int16_t& handle_step = jog_rate;  // 1, 10, 100, 1000: 0.0001 in or 0.001 mm per click
extern int16_t last_handle_axis;         // the last handle axis other than B
extern int16_t handle_step_scaled;       // the step on the axis: half on a diameter axis unless 1
extern int32_t handle_counts_per_click;  // 16.16 counts per click
extern int32_t handle_rate;              // 16.16 rate for the controller
extern int32_t handle_count_seen;        // the handle count the last handle move took
extern int32_t aux_handle_count_last;    // the handle count of the last auxiliary-axis move
extern int16_t remote_handle_present;    // -1 once the remote handle's selector reported an axis

// --- handwheel (manual) axes and taper ---
struct manual_axis_rec {
  int32_t position;   // counts
  int32_t previous;   // counts
  int32_t committed;  // counts
  int32_t min_limit;  // soft travel limits in effect, counts
  int32_t max_limit;
  int16_t limited;    // set while the axis sits at a limit
  int32_t track_tick; // tick_count of the last tracking call
};
extern manual_axis_rec manual_axis_positions[3];  // X, Y, Z
struct taper_setup_record {
  int32_t master;          // axis number
  int32_t follower;        // axis number
  int32_t master_start;    // counts
  int32_t follower_start;  // counts
  int32_t slope;           // follower counts per 100000 master counts
};
extern taper_setup_record taper_setup_rec;
extern int16_t last_taper_key;
extern int32_t jog_to_stop_phase;  // 0 off, 1 armed, 2 a stop position set
extern int16_t jog_to_stop_wait;   // a jog-to-stop move waits for its end
extern int16_t jog_to_stop_axis;   // the axis a jog-to-stop key chose
extern int16_t jog_to_stop_key;    // and its key
extern int32_t jog_start_positions[10];  // counts, captured when a jog-to-stop begins
// The handwheel taper angle of the manual screens, 0.001 degree.
inline int32_t& manual_mode_taper_angle() { return bbu_ref<int32_t>(bbu::taper_jog_angle); }

// --- key dispatcher words ---
extern int16_t panel_key;           // the key as the handlers pass it along
extern int16_t display_at_key;      // current_display when the key arrived
extern int16_t key_consumed_count;  // handlers the key was not for (4: nobody acted)
extern int16_t manual_moves_queued; // 1 after the home, second-home or turret keys queued moves

// --- jog selection (jog_lathe.cpp) ---
// The jog state of the axis by letter; 0, or a message for a refused axis or letter.
int16_t lathe_select_jog_axis(int16_t letter, int16_t state);
// The handle axis by letter (' ' or 0: the axis in jog state 1).
void select_handle_axis(int16_t letter);
// Non-zero when the axis may be jogged.
int16_t axis_available_for_jog(int16_t axis);
void update_jog_handle_scale(int16_t axis, int16_t step);
void update_handle_counts();
void update_handle_feed();
void clear_handle_words();
int16_t read_remote_jog_axis();
int16_t read_remote_jog_step();
void apply_remote_jog_step(int16_t step);
void start_handle_jog(int16_t letter, int16_t mode);
void send_aux_handle_move(int16_t axis);
// The handle's clicks since the last pass move the handle axis (X..C) by the
// handle step each; the emulated controller's stand-in for its handle input.
void move_handle_axis_by_clicks();

// --- handwheel axes and taper (taper_jog.cpp) ---
void leave_manual_axis_mode();
int16_t enter_manual_axis_mode(int16_t key);   // 1 when it took the key
int16_t jog_manual_axis_to_stop(int16_t key);  // 1 when it acted
void capture_jog_start_positions();
void taper_jog_key(int16_t key);
void setup_taper_jog(int16_t master, int16_t follower, int32_t angle);
void refresh_taper_jog();
int32_t follow_taper(int16_t axis);
// Tracking of a handwheel axis (X, Y, Z) inside its soft stops: the change
// of its position since the last call, 0 while it is held at a limit.
int32_t track_manual_axis(int16_t axis);
// Slope of a taper angle (0.001 degree) between two axes, clamped to int32.
int32_t taper_slope(int32_t angle, int16_t master, int16_t follower);
// Master position at which the follower reaches limit (TAPER_NO_LIMIT for slope 0).
int32_t taper_master_limit(int32_t limit);
// --- handwheel-axis markers and soft stops (manual_axes_lathe.cpp) ---
inline constexpr int16_t manual_axes_marker_col = 60;    // the markers' field on the bottom text row
inline constexpr int16_t manual_axes_marker_width = 20;
// With MANUAL JOG: the letters of X and Z in handwheel mode with "-MAN", then
// the letters of limited axes with " LIMITED"; empty otherwise.
void manual_axes_markers_text(char* out, size_t size);
void draw_manual_axis_status();
// The axis's actual position in the coordinates of a soft-stop column (0 the
// machine; 1 operator, 2 work, 3 machine, 4 jog), diameter axes on the diameter.
int32_t soft_stop_view_position(int16_t column, int16_t axis);
// Keys 2 (minimum) and 3 (maximum): the axis's position in the column's view
// becomes that soft stop when it lies inside the old stops, else "INVALID NUMBER".
void set_soft_stop_from_position(int16_t column, int16_t key, int16_t axis);
// The input line as a position of the axis letter 'A' (metric) or 'X' (inch):
// 1 with *out, or -1 with *out 0.
int16_t read_typed_position(int32_t* out);
void manual_axes_idle();  // does nothing
// The manual screens' soft-limit pair of the axis, each clipped to at most 0.
void manual_mode_soft_limits_clipped(int16_t axis, int32_t* min, int32_t* max);
// The turret jog command word: -1 armed, 0 none, else the pending command.
int16_t get_tc_command_code();
extern int16_t tc_jog_command;  // the turret jog command word
void check_turret_jog_state();
void finish_turret_jog_command();

// --- front-panel keys (global_keys_lathe.cpp, home_keys_lathe.cpp) ---
int16_t handle_override_keys(int16_t key);
int16_t handle_mode_keys(int16_t key);
int16_t handle_jog_keys(int16_t key);
int16_t handle_special_keys(int16_t key);
int16_t lathe_start_axis_jog(int16_t letter);  // -1 or 0
int16_t home_g28_key();
void go_to_second_home();
void queue_second_home_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c);
int16_t lathe_power_up_restart();
void power_up_servos();
void mark_aux_axes_off();
void handle_turret_key(int16_t direction);
// The tool typed as "T" and one or two digits: the tool, 0 for an empty
// line, -1 (with the "TNN REQUIRED" prompt) for anything else, -2 ("INVALID
// NUMBER") for 0 or a two-digit tool above the station count.
int16_t read_tool_number_entry();

// Put these areas' RAM words back to their values at program start.
void reset_global_key_lathe_words();
void reset_jog_lathe_words();
void reset_taper_jog_words();
