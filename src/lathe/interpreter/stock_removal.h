// The P-Q profile cycles of the lathe: G71 (stock removal along Z) and G72
// (along X) rough a part down to the profile written in the blocks N<P> to
// N<Q>, then run those blocks as the finishing pass; G70 runs the profile
// once as it stands; G73 runs it D times, each time shifted a step less
// towards the finishing allowance. Each cycle is a step machine in
// multistep_code_state that the non-modal dispatcher calls once per
// read-ahead pass (op 0); the read-ahead calls it with op 2 at the end of each
// profile block and once more at the next block start, and the execution
// reset calls G71 and G72 with op 1. Every step first asks for the queue room
// it needs and does nothing in that call without it.
//
// Units: tenths of the axis unit (0.00001 in or 0.0001 mm), X a diameter
// where DIAMETER PRG is set; D, I, K and R come in base units and are
// multiplied by 10, U and W are taken as the parser hands them (tenths).
// The start point (start_x, start_z), the directions (dir_x, dir_z), the
// running point (current_x, current_z), the offsets (profile_p_offset,
// profile_q_offset, profile_read_offset) and the element ring are the
// profile capture's and geometry's words. CNC thread; nothing here is kept in
// battery-backed memory.
#pragma once
#include <cstdint>

#include "lathe/interpreter/profile_geometry.h"

// The values of the running cycle, one set for G70 to G73 (one cycle runs at a time).
struct stock_removal_rec {
  int32_t cut_depth;            // depth of one roughing pass, > 0; -1 not set (setting 72 applies)
  int32_t retract_amount;       // retract at the end of each pass; -1 not set (setting 73 applies)
  int32_t finish_allowance_x;   // U (diameter); while roughing also the I allowance
  int32_t finish_allowance_z;   // W; while roughing also the K allowance
  int32_t rough_allowance_x;    // I x 10 (a radius value), 0 without I
  int32_t rough_allowance_z;    // K x 10, 0 without K
  int32_t p_number;             // the P value: the sequence number the profile pass calls
  int32_t q_number;             // the Q value: the sequence number that ends the profile
  int32_t start_target_x;       // the X and Z axis targets (axis unit, X a radius) when the cycle began
  int32_t start_target_z;
  int32_t resume_level;         // the pass level kept while the profile is re-read
  int16_t first_move_kind;      // kind of the first profile element: 0 rapid approaches, else feed
  int16_t saved_nose_comp;      // the nose code (40, 41, 42) when the cycle began
  int16_t first_pass;           // -1 before the first roughing pass
  int16_t resume_pending;       // -1 while the profile is re-read for the next chunk
  int16_t profile_dir_x;        // the first non-zero X and Z directions of the elements read
  int16_t profile_dir_z;
  int16_t ring_pending;         // elements of the ring not yet cut
  int16_t ring_second_index;    // the count at which the next chunk's reading stops, -1 none
};
extern stock_removal_rec stock_removal;

// The profile type and finishing stage of each of the two cycles: type 1
// (monotonic), 2 (with troughs), 0 ends the cycle; stage 1 after the first
// profile pass was started, 2 after the second.
extern int16_t profile_type_g71, finish_stage_g71;
extern int16_t profile_type_g72, finish_stage_g72;
extern int16_t stock_removal_type;  // the type of the cycle last decided, read by the nose compensation

// G73's own values; they persist between cycles.
struct g73_rec {
  int16_t passes_left;   // D - 1 at the start, less one before each pass but the last
  int32_t step_x;        // the shift taken off per pass (X on the diameter)
  int32_t step_z;
  int32_t finish_x;      // U and W of the G73 block
  int32_t finish_z;
  int16_t phase;         // 1 while further passes follow, 2 once the last pass has started
  int32_t cycle_start_x; // the program point every pass starts from (X on the diameter)
  int32_t cycle_start_z;
};
extern g73_rec g73_cycle;

// The first alarm a cycle was cancelled with, for the alarm display; cleared by RESET.
struct cycle_alarm_rec {
  int16_t alarm;          // 0 none recorded
  int32_t block_number;   // N of the block being interpreted
  int32_t read_position;  // where the program was read
};
extern cycle_alarm_rec cycle_alarm;

inline constexpr int16_t CYCLE_OP_STEP = 0;      // advance one step
inline constexpr int16_t CYCLE_OP_ABORT = 1;     // RESET (G71/G72 only)
inline constexpr int16_t CYCLE_OP_PROFILE_END = 2;  // the end-of-profile check of the read-ahead
inline constexpr int16_t STOCK_REMOVAL_RETURN = 9;  // G71/G72 state: back to the start, on after the Q block

// --- the cycles (result 0; op 2: -1 right after the return from the profile pass) ---
int16_t run_g70_cycle(int16_t op);
int16_t run_g71_cycle(int16_t op);
int16_t run_g72_cycle(int16_t op);
int16_t run_g73_cycle(int16_t op);

// --- the shared frame ---
// The word check of every P-Q cycle block; the first failure queues its alarm
// block (315 P, 305 Q, 616 inside a profile pass, 373 DNC, 395 an M word) and
// gives -1, else 0.
int16_t check_pq_cycle_block();
// Queues the alarm block, ends the cycle and its profile pass; the alarm.
int16_t cancel_cycle_with_alarm(int16_t alarm);
// The same, the alarm block tagged 611 (type I) or 612 (type II).
int16_t cancel_cycle_type1_alarm(int16_t alarm);
int16_t cancel_cycle_type2_alarm(int16_t alarm);
// The start point, targets and reader words of a cycle from its block.
void snapshot_cycle_start();
// Walks the profile of buffer from profile_read_offset to its first moving
// block: 1 type I, 2 type II, 0 (the cycle cancelled with the alarm found).
int16_t find_profile_type(int16_t g_code, const char* buffer);

// --- G71/G72 type I (stock_removal_type1.cpp) ---
// One profile block into the element ring (state 3).
void read_type1_profile(int16_t g_code, const char* buffer);
// One roughing pass (state 4).
void cut_type1_passes_g71();
void cut_type1_passes_g72();
// The finishing passes.
void start_profile_pass_g71();
void start_profile_pass_g72();
void start_second_profile_pass(int16_t g_code);
void start_profile_pass_from_start_g71();
void start_profile_pass_from_start_g72();

// Put this area's RAM words back to their values at program start.
void reset_stock_removal_words();
void reset_pattern_cycle_words();  // G73's (pattern_cycles.cpp)
