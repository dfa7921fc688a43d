// Coolant and through-spindle coolant (TSC). The flood coolant is one output
// the coolant key switches. The TSC is a sequence of steps: the spindle stops,
// the piston is pre-charged, the pump builds pressure, the spindle restarts;
// switching off purges the line and releases the piston. A program runs it
// as a chain of 'M' 88 step blocks, the TSC key in the jog-away state steps it
// on every pass, and the periodic monitor runs its stop steps 20-23 after a
// fault. CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t tsc_step;                  // TSC step, 0 idle; 20-23 the monitor's stop steps
extern int16_t tsc_skip;                  // 19 while the rest of a queued on or off chain is skipped
extern int16_t tsc_on;                    // 1 after an on chain was queued, 0 after an off chain
extern int32_t manual_tsc_state;          // key sequence: 0 idle, 1 switching on, 2 switching off, 3 ended by a fault
extern int16_t tsc_request;               // through-spindle coolant request word of the machine functions
extern int32_t tsc_spindle_speed_limit;   // spindle speed limit while the coolant switches; -1 none

// --- program side ---
// Queues the step blocks of kind: 4 on (7, 1, 5, 3), 0 off (17, 18, 4, 0),
// 1 piston off (10), 2 purge (16, 14), 3 purge and piston off (16, 14, 10); value goes with each step.
void queue_through_spindle_coolant(int16_t type, int16_t state);
// Run-time code 88: the TSC step of the block at the read index (alarm 363 while coolant is locked off).
void execute_tsc_step();
// The begin step: stops the spindle and runs the spindle-running check at once.
void start_tsc_sequence(int32_t value, int16_t previous);

// --- supervision ---
// The pressure and pre-charge monitor and the stop steps 20-23; every periodic pass.
void monitor_tsc();

// --- keys ---
// One step of the key-driven sequence; the next step.
int16_t run_manual_tsc_step(int16_t step);
// The TSC key (KCLNTAU).
void handle_tsc_key();
// The coolant key (KCOOL): output 5 on or off.
void toggle_coolant();

// Puts this area's RAM words back to their values at program start.
void reset_coolant_words();
