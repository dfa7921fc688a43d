// Skip and probe moves (G31, G35, G36, G136, G37): one feed move that the
// motion controller ends early when the skip input switches, marked as a
// skip move with exact stop; the read-ahead waits at its synchronisation
// point and then takes the latched positions (finish_sync_point). Runs on
// the CNC thread inside the non-modal dispatch.
#pragma once
#include <cstdint>

// --- state ---
extern int32_t skip_positions[10];  // per axis, machine-side units, latched where the skip signal switched

// --- the measuring moves; each 0 when queued, else the alarm number, left in pending_stop_code ---
int16_t queue_skip_move();            // G31
int16_t queue_diameter_probe();       // G35
int16_t queue_probe_move(int16_t g);  // G36, G136
int16_t queue_tool_length_probe();    // G37

// --- test hook ---
// The emulated controller latches nothing when the skip input switches: this
// stands for its latch. Stores X Y Z A B (machine-side units) as the skip
// positions and switches the skip input (input 30) on, or off with on 0,
// at the level INVERT SKIP asks for.
void latch_skip_signal(const int32_t* positions, int16_t on);
// True while the skip input is at its active level.
bool skip_input_active();

// Puts this area's RAM words back to their values at program start.
void reset_skip_move_words();
