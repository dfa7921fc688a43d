// The lathe's run-time execution of command blocks: the executor reaches a
// lettered block of the lathe motion queue and this area turns it into a
// controller command, an output change, a state change or an alarm. The
// landed names stay: execute_queued_word (block_executor.h),
// execute_m_block, execute_spindle_speed_block, execute_output_block,
// optional_stop and count_program_end (run_words.h), execute_home_block,
// execute_jog_block and post_controller_dwell (controller_mailbox.h). The
// block start runs them on the CNC thread (start_block_execution); the
// run-time spindle words are atomics because the hardware emulation reads
// them to report the spindle at speed. Common code reaches these only under
// `if constexpr (is_lathe)`; they are defined in the LATHE build alone.
// Nothing in battery-backed memory.
#pragma once
#include <atomic>
#include <cstdint>

// --- run-time spindle words ---
extern std::atomic<int16_t> spindle_output_bits;      // 0x2 forward, 0x4 reverse output of the main spindle on
extern std::atomic<int16_t> spindle_running_flag;     // 1 forward, -1 reverse, 0 stopped
extern std::atomic<int16_t> sub_spindle_output_bits;  // 0x2 forward, 0x4 reverse output of the secondary spindle
extern int16_t css_spindle_is_main;          // non-zero: the surface speed is the main spindle's commanded speed
extern int16_t spindle_speed_variation_on;   // M38 / M39
extern int16_t spindle_variation_restart;    // set when the variation ends: it restarts from its first step
extern int16_t block_mode_bits;              // 0x8000 / 0x4000 while a chuck or secondary-chuck step waits (M110/M111)
extern int16_t saved_execution_state;        // the execution state the M110/M111 wait keeps
extern int16_t feed_hold_inhibit;            // non-zero: feed hold is refused (M110/M111 with T1)
extern int16_t saved_coolant_output;         // output 5 as it was at the suspend (state 4) of an output block
extern int16_t live_tool_speed_display;      // rpm of the last live-tool speed block
extern int16_t sub_spindle_speed_display;    // rpm of the last secondary-spindle block
extern float sub_spindle_orient_angle;       // angle of the last secondary-spindle orientation
extern int16_t spindle_drive_busy;           // non-zero while the spindle drive carries out command 117 (M410)
extern int16_t bar_feeder_command_copy;      // the bar feeder's copy of the last spindle-drive command
extern int16_t main_spindle_orient_state;    // 1 after an orientation of the main spindle was sent
// Constant surface speed of the main spindle (G96). The speed block under G96
// turns it on with its surface speed and the rpm for the diameter at the tool;
// a speed block without G96 turns it off; the emulated controller then keeps
// the surface speed as X moves (track_constant_surface_speed).
extern std::atomic<int16_t> css_in_force;       // non-zero while the main spindle's speed follows the diameter
extern std::atomic<int32_t> css_surface_speed;  // feet (metres) per minute of the speed block under G96
extern std::atomic<int32_t> css_spindle_rpm;    // rpm for that surface speed at the diameter at the tool, 0 outside G96
extern std::atomic<int32_t> css_drive_rpm;      // a new clamped rpm for the emulated drive, -1 once it has taken it

inline constexpr int16_t BLOCK_MODE_CHUCK_WAIT = int16_t(0x8000);
inline constexpr int16_t BLOCK_MODE_SUB_CHUCK_WAIT = 0x4000;

// True while CHK HIDDN MACRO VAR is set and the hidden macro variable (709)
// still reads 0: the set-up macro has not completed, the spindle may not start.
bool hidden_macro_incomplete();

// --- parts of the executor ---
// A device block ('T'): turret tools 1-49 and the device table by code.
int16_t execute_device_block(int32_t code, int32_t argument);
void execute_hpc_block();             // code 188: the high-pressure coolant step
void execute_aux_axis_move();         // letter 'B'
// Main spindle start at rpm (letter 'K' and the speed path); post 1 posts it.
void start_spindle_command(int32_t rpm, int16_t post);
void start_sub_spindle_command(int32_t rpm, int16_t post);
int32_t clamp_sub_spindle_speed(int32_t rpm);  // 0 with alarm 199 below 0; parameter 353, G50 and chuck limits
// rpm for the commanded surface speed at the radius (tenths of the unit: 0.00001 in / 0.0001 mm), truncated.
int32_t css_rpm_for_diameter(int32_t diameter);
int32_t css_rpm_at_radius(int32_t surface_speed, int32_t radius);  // the same for a given surface speed
// The radius of the part at the tool in tenths of the unit: X in work
// coordinates (the work and tool offsets the executor has in force).
int32_t css_work_radius();
// CNC thread, each pass: while constant surface speed is in force and the
// diameter at the tool changed, works out the new rpm (clamped by G50 S and
// the parameter limits) and hands it to the drive through css_drive_rpm. The
// offsets in force are the CNC thread's own words, so only it reads them.
void follow_constant_surface_speed();
// Emulation thread, each pass: the rpm handed over for the spindle drive, -1 when none is new.
int32_t track_constant_surface_speed();
// Records which spindle outputs are on after an output block or device 85.
void record_spindle_output_state(int16_t output, int16_t state);
// Non-zero while the spindle that feeds per revolution reports at speed (mask 0x6).
int16_t spindle_at_speed();

// Puts this area's RAM words back to their values at program start.
void reset_run_time_block_words();

// --- the block hand-off (emulation thread) ---
// The block part of the controller mailbox as the lathe hands a move on, in
// the order the controller takes it. The emulated controller completes a
// block without reading these values; the move words it follows are also in
// controller_mailbox.
struct controller_block_rec {
  int16_t operation;          // the block's ready word once posted, 0 for an executor block
  int32_t target[9];          // X Y Z A B C U V W
  int16_t code;
  int16_t word_kind[9];
  int32_t i_value, j_value, r_value, cos_value, sin_value;
  int32_t x_start, c_start;
  int32_t x_offset, c_offset;  // the X and C elements of block_axis_offsets
  int32_t spindle_distance;
  int32_t t_value;
  int32_t feed[2];             // feed and feed scale, or the dry-run pair
  int32_t spindle_distance_2;  // the second place of the spindle distance
};
extern controller_block_rec controller_block;
