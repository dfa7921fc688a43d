// Canned drilling cycles, rigid tapping and bolt-hole patterns. While a cycle
// of modal group 9 is active (any code but G80), every block that positions
// the machine drills one hole: positioning (the block's X Y A B, or the next
// hole of a G70/G71/G72 pattern), a rapid to the R plane, the drilling motion
// of the cycle and the retract to the R plane (G99) or the initial plane
// (G98). A cycle is a multi-step code of the read-ahead: each step first asks
// the queue for the room of one hole's records and returns with the state
// unchanged without it. The codes 151..169 repeat the straight cycles along
// the tool axis tilted by A and B, with the depth given by E. Runs on the CNC
// thread inside the interpretation of a block.
#pragma once
#include <cstdint>

// The cycle's parameters, kept between blocks (program units, work side).
struct canned_cycle_params_rec {
  int32_t initial_plane;    // work Z at the block that commanded the cycle
  int32_t r_plane;          // work Z of the R plane
  int32_t cycle_x, cycle_y, cycle_z;     // the X Y Z words as given
  int32_t work_x, work_y, work_z;        // their working copies
  int32_t peck_first;       // I: the first peck
  int32_t peck_reduction;   // J: what each peck is shorter than the one before
  int32_t peck_minimum;     // K: the shortest peck (with Q: the full-retract interval)
  int32_t peck_q;           // Q: the fixed peck, or the bore shift
  int32_t peck_current;     // the next I/J/K peck of the present hole
  int16_t peck_mode;        // -1 Q pecks, 0 I/J/K pecks
  int32_t tilt_depth;       // E: the depth along a tilted tool axis
  int32_t depth_remaining;  // what is still to be drilled of the present hole
  int32_t depth_drilled;    // what is drilled of it
  int16_t depth_sign;       // +1 or -1: the direction of the drilling
  int32_t peck_clearance;   // 0 at the first peck, then setting 22
  int32_t hole_x, hole_y;   // machine X Y of the present hole
  int16_t hole_drilled;     // -1 once the present block drilled its hole
  int16_t tool_usage_queued;       // -1 once the block's tool-usage record is queued
  int16_t pattern_return_pending;  // -1: a pattern ended, the tool goes back to its centre
  int32_t pattern_centre_x, pattern_centre_y;  // machine X Y of the pattern's centre
};

// --- state ---
extern int32_t dwell_p;               // the cycle's dwell (P), kept between blocks
extern int16_t cycle_z_distance_mode;  // 90 or 91: the G90/G91 mode kept for the cycle's Z
extern canned_cycle_params_rec canned_cycle_params;

// --- the cycles (canned_cycles.cpp, drilling_cycles.cpp) ---
void run_canned_cycle();     // one step of the active cycle for the present block
void cancel_canned_cycle();  // group 9 and its kept copy to G80, the dwell cleared
// -1 when the present block drills: it names X, Y, A or B, is a pattern block,
// or commands the cycle without them while setting 28 is on; else 0 (and 0 under G80).
int16_t is_canned_cycle_due();
int16_t is_tilted_cycle();   // -1 for the cycle codes 151..169
void load_cycle_parameters();    // the block's words into canned_cycle_params
int16_t load_peck_parameters();  // 0, or the alarm of missing peck words (305, 306)
int16_t start_cycle_hole();      // spindle, positioning, rapid to R; 0 when L is 0, else -1
// The cycle moves: mode 2 rapid, 3 feed.
void move_along_tool_axis(int32_t distance, int16_t mode, int16_t sign);
void queue_cycle_move(int32_t axis_mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int16_t mode,
                      int16_t feed_kind);
void feed_to_depth();
void retract_after_hole();
void retract_to_r_plane(int16_t mode);
void retract_to_initial_plane(int16_t mode);
// The fine-bore and back-bore shift from machine (x, y); extra_mask adds
// queue_machine_move's mark bits to its record.
void queue_bore_shift(int32_t x, int32_t y, int32_t extra_mask);

// --- steps both configurations' drilling cycles take (drilling_cycles.cpp) ---
// A drilling block's gear word (M41, M42, M141, M142) goes with every hole.
void apply_hole_gear_word();
// The rapid to the R plane stops exactly: a rigid tap, G09, G61, or a single
// block stop of the run.
bool r_plane_rapid_stops_exactly(bool rigid);
// The pecks of a hole of depth (from the R plane, negative towards -Z) begin:
// the depth left and its sign, nothing drilled, no clearance, the first peck;
// the hole counts as drilled and the cycle goes on to its pecks (state 2).
void begin_peck_hole(int32_t depth);
// After a peck of p that is not the last: the clearance of CAN CYCLE DELTA Z
// for the pecks after it, the peck reduced to no less than its minimum (I, J,
// K pecks), and the depth drilled and left.
void advance_peck(int32_t p);

// --- rigid tapping (rigid_tapping.cpp) ---
// The synchronised tap record of G74/G84 (and 155/164) in a cycle, or of
// G174 (counter-clockwise) / G184 (clockwise) along X Y Z; j the retract factor.
void queue_angled_tap(int16_t gcode, int32_t j);

// --- bolt-hole patterns and hole positioning (hole_patterns.cpp) ---
int16_t position_cycle_hole(int16_t tilted);  // the repeat count left at the present depth
void queue_pattern_hole(int32_t distance, int32_t angle);  // angle in 0.0001 degree
void mark_cycle_hole(int16_t slot);
void mark_rapid_tap_hole(int16_t slot, int16_t cycle);
int32_t wrap_pattern_angle(int32_t angle);

// Clears the cycle and pattern state at a reset of the interpreter's run state.
void clear_canned_cycle_run_state();
// Puts this area's RAM words back to their values at program start.
void reset_canned_cycle_words();
