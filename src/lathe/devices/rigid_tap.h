// The rigid tap run from the control side, for the main spindle (1) or the
// secondary spindle (2): the spindle is started in the tapping direction
// (after turning to a fixed angle past its index pulse with REPEAT RIGID
// TAP, so a repeated tap meets its thread), the encoder counts are followed
// through the tap while X and Z follow their actual positions, the speed
// command comes down along a braking curve as the bottom nears, the spindle
// reverses at the bottom plus RIG TAP FINISH DIST, X and Z run out to where
// the tap started and the spindle stops. It reads the controller's spindle
// tap registers (spindle_tap_registers: the counts since the last call, the
// latched position, the index flag, the bottom, the gear ratio and the
// speed-command scale). Nothing in the control calls the two entry points; a
// test drives them (the lathe device driver). CNC thread; nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

// rigid_tap_state values.
inline constexpr int32_t RIGID_TAP_START_FORWARD = 10;
inline constexpr int32_t RIGID_TAP_START_REVERSE = 20;
inline constexpr int32_t RIGID_TAP_SEEK_INDEX = 30;    // wait for the index pulse
inline constexpr int32_t RIGID_TAP_ORIENT = 35;        // turn on to the orientation angle
inline constexpr int32_t RIGID_TAP_SETTLE = 40;        // tapping; the start delay and the at-speed test
inline constexpr int32_t RIGID_TAP_TAPPING = 50;       // tapping
inline constexpr int32_t RIGID_TAP_COMMAND = 60;       // the speed command and the reversal
inline constexpr int32_t RIGID_TAP_RUN_OUT = 70;       // X and Z run out to their saved targets
inline constexpr int32_t RIGID_TAP_DONE = 80;
inline constexpr int16_t controller_busy_reverse_tap = 18;  // controller_busy_word: the tap starts in reverse

// The spindle's data taken when a tap starts.
struct rigid_tap_spindle_rec {
  int32_t counts_per_rev;          // S: encoder counts per turn
  int32_t command_counts_per_rev;  // S': counts per turn of the speed command
  int32_t accel;                   // A: the speed command's acceleration (at least 1)
  int32_t brake_decel;             // the braking distance's deceleration (at least 1)
  int32_t programmed_speed;        // rpm
  int32_t min_speed_low;           // the speed command's least value in low gear
  int32_t min_speed_high;          // and in high gear
  int32_t gear_ratio;              // R, hundredths (at least 1)
  int32_t index_calls;             // MAX SPIN DELAY TIME: calls the index pulse may take
  int32_t rev_time;                // L1: SPINDLE REV TIME
  int32_t decel_delay;             // SPINDLE DECEL DELAY
  int16_t high_gear;               // 1 in high gear
};

// --- state ---
extern int32_t rigid_tap_state;          // RIGID_TAP_*; 0 after an abort
extern uint8_t rigid_tap_direction;      // 0 forward (output 65), 1 reverse (66)
extern int32_t rigid_tap_count;          // encoder counts: the orientation remainder, then the tap's progress
extern int16_t rigid_tap_countdown;      // calls left of the index wait or the start delay
extern int32_t rigid_tap_brake_distance; // D: encoder counts the braking takes
extern int16_t rigid_tap_still_calls;    // consecutive calls without encoder movement
extern int32_t rigid_tap_delta;          // the encoder counts of this call
extern int32_t rigid_tap_saved_targets[12];  // axis targets at the start (X and Z filled)
extern int16_t rigid_tap_axis_flags[12];     // 1 where the saved target is at or beyond the axis at the reversal
extern rigid_tap_spindle_rec rigid_tap_data;

// --- queries ---
// 1 while the tap runs synchronised (states 40 to 70), else 0.
int16_t rigid_tap_sync_active();

// --- the sequence ---
// running 0 starts a tap on spindle (1 main, 2 secondary): reverse when
// controller_busy_word holds 18, else forward. One state a call (the speed
// command runs in the same call as the tapping state). 0 while working, 1
// when finished or after alarm 197.
int16_t run_rigid_tap_sequence(int16_t spindle, int16_t running);
// One state of the tap; with running 0 the spindle's data is taken first.
// 0 working, 1 done (or 197), 60 when the speed command is due in the same call.
int16_t rigid_tap_step(int16_t spindle, int32_t state, int16_t running);
// The braking distance D of the spindle data taken.
int32_t rigid_tap_braking_distance(int16_t spindle);
// The speed command for the distance r (encoder counts) left before braking ends.
void rigid_tap_speed_command(int16_t spindle, int32_t r);

// Puts this area's RAM words back to their values at program start.
void reset_rigid_tap_words();
