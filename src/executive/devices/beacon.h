// The status beacon: a green (output 28) and a red (output 29) lamp, each
// fitted when its COMMON SWITCH 2 bit is set. The control reports events to
// set_beacon_state, which keeps one of 14 states; the lamp service turns the
// state into off, on or flashing for each lamp. Runs on the CNC thread;
// nothing battery-backed.
#pragma once
#include <cstdint>

// Beacon events (set_beacon_state); 6 to 13 store their own number.
inline constexpr int16_t BEACON_IDLE = 0;           // RESET: idle unless an alarm, a run or a door hold stands
inline constexpr int16_t BEACON_RUNNING = 1;        // cycle start, resume, the end of a door hold
inline constexpr int16_t BEACON_STOPPED = 2;        // feed hold, M00, single-block stop: only after running
inline constexpr int16_t BEACON_ALARM = 3;          // the alarm display: 3 with an alarm, else 0
inline constexpr int16_t BEACON_FINISHED = 4;       // program end M02, M30
inline constexpr int16_t BEACON_SUPERVISION = 5;    // every supervision pass: an opened door ends "finished"
inline constexpr int16_t BEACON_RUNNING_BRAKE_OIL = 6;  // running with the brake-oil fault
inline constexpr int16_t BEACON_STOPPED_BRAKE_OIL = 7;  // held with the brake-oil fault
inline constexpr int16_t BEACON_BRAKE_OIL_GONE = 11;
inline constexpr int16_t BEACON_BRAKE_OIL_BUSY = 13;
inline constexpr int16_t beacon_state_count = 14;

// One lamp of the beacon as the lamp service drives it.
struct beacon_lamp_rec {
  int16_t mode;          // 0 off, 1 on, 2 start flashing, 3 flashing
  int16_t applied_mode;  // the mode driven last
  int16_t on_count;      // service calls on while flashing
  int16_t off_count;     // service calls off while flashing
  int16_t phase;         // 1 while the flashing lamp is on
  int16_t countdown;     // service calls left in the phase
};

// --- state ---
extern int16_t beacon_state;               // 0..13, the state the lamps show
extern int16_t beacon_controller_words[2]; // shown to the controller; the first is 1 in state 1, 0 in state 0
extern int16_t applied_beacon_state;       // the state applied to the lamps last; -1 before the first
extern beacon_lamp_rec green_beacon;       // output 28
extern beacon_lamp_rec red_beacon;         // output 29

// --- events ---
// Beacon event 0..13; larger (and negative) events are ignored.
void set_beacon_state(int16_t event);
// Start-up: the state and its two controller words back to 0.
void init_beacon();

// --- lamp service (no caller drives it yet) ---
// Sets the lamps' modes when the state changed since the last call.
void apply_beacon_state();
void drive_green_beacon();
void drive_red_beacon();
// One service call: the state to the lamps, then each fitted lamp.
void run_beacon_outputs();

// Puts this area's RAM words back to their values at program start.
void reset_beacon_words();
