// G90 and G94, the lathe's modal single-pass cycles: every block of the
// modal run cuts one pass of four moves from the cycle start point and
// returns there. G90 turns (straight, or a taper by I), G94 faces (straight,
// or a taper by K). Under G41/G42 the cycle corrects its own pass for the
// nose radius by the tip direction of the tool, and holds the tool-nose
// compensation engine off its moves (cycle_expansion_active). Positions are
// in tenths of the axis unit, X on the diameter where its axis has DIAMETER
// PRG, as the move builders take them. CNC thread, inside the motion-group
// step; nothing in battery-backed memory.
#pragma once
#include <cstdint>

// One cycle's values, kept from block to block of its modal run.
struct single_pass_cycle_rec {
  int32_t return_x;        // X of the cycle start point (diameter scale), where every pass returns
  int32_t return_z;        // Z of the cycle start point
  int16_t x_by_increment;  // 1: the last X-axis word of the run was U
  int16_t z_by_increment;  // 1: the last Z-axis word of the run was W
  int16_t taper_on;        // a taper word came since the last block that carried the cycle's G code
  int32_t taper_size;      // the taper word x 10 (I for G90, K for G94)
};
extern single_pass_cycle_rec turning_cycle;  // G90
extern single_pass_cycle_rec facing_cycle;   // G94

// The tip direction (1..8) seen in the frame of a pass cut towards -X and
// -Z, by the pass's directions sx and sz (+1 or -1); 0, 9 and codes above 9
// map to themselves.
int16_t map_tip_direction(int16_t tip, int16_t sx, int16_t sz);

// Puts this area's RAM words back to their values at program start.
void reset_single_pass_cycle_words();
