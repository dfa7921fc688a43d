// Rotary tables with air brakes on the mill's A (axis 3) and B (axis 4): the
// locks that follow the pallet at the machine with MAP 4TH AXIS (pallet 1's
// table on A, pallet 2's on B; the load station's table is locked out of
// programs and can be indexed by the operator's index request), the A-table
// index of ROTARY INDEX BUTTON in the JOG modes, and the pallet-change
// orientation of the A1/A2 tables. A brake output on releases the brake.
// CNC thread; the supervision scan runs the two index pieces once per pass,
// timed in ticks. Nothing battery-backed. The LATHE has no such tables: there
// the passes do nothing.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t axis_clamp_word[5];       // per axis, 0 while the rotary brake is released
extern int32_t rotary_axis_lock[5];      // A and B: 0 usable, 1 locked out, 2 locked out except in JOG and CONV_JOG
extern int16_t last_mapped_pallet;       // the pallet at the machine in the last pass
extern int16_t load_station_index_step;  // 0 idle, 1..6
extern int32_t load_station_index_deadline;  // tick
extern int16_t a_axis_index_step;        // 0 idle, 1..8
extern int32_t a_axis_index_deadline;    // tick

// The pallet-change orientation.
struct orientation_sequence_rec {
  int16_t step;          // 0 idle, 1..6
  int16_t output;        // brake output
  int16_t axis;          // 3 or 4, 0 nothing to do
  int32_t target;        // axis units
  int32_t deadline;      // tick
  int32_t saved_command; // counts: command position when the pallet switch stopped the move
  int16_t clamped;       // -1 once the brake was clamped for a pallet-switch stop
  int16_t faulted;       // -1 while fault 203 is signalled
};
extern int16_t orientation_request_state;  // 0 idle, 1 start, 2 running
extern orientation_sequence_rec orient_machine_pallet, orient_load_pallet;

// --- queries ---
// -1 when, with MAP 4TH AXIS, axis 3 or 4 has lock 1, or lock 2 outside JOG and CONV_JOG; else 0.
int16_t is_rotary_axis_locked(int16_t axis);

// --- commands ---
// With MAP 4TH AXIS the lock of axis 3 or 4 becomes 0 (the zero return homes that table).
void unlock_rotary_axis(int16_t axis);
// Axis 3 output 4, axis 4 output 22. Mode 0 releases the brake (output on);
// mode 1 clamps it (output off) unless the axis's brake hold is 2.
void set_rotary_brake(int16_t mode, int16_t axis);
// The A index of ROTARY INDEX BUTTON (without MAP 4TH AXIS): one pass.
void run_rotary_index_button();
// One step of that index (a_axis_index_step); step 6, the index released during its move, stops A.
void step_a_axis_index();
// With MAP 4TH AXIS the locks follow the pallet, and the load station's table indexes: one pass.
void run_load_station_rotary();
// Turns the tables to their pallet-change positions (request 101 starts it,
// -1 keeps it running); 1 when finished or nothing to do, 0 while running.
int16_t run_pallet_change_orientation(int16_t request);

// Puts this area's RAM words back to their values at program start.
void reset_rotary_brake_words();
