// Lathe motion blocks: the LATHE's own words of the motion queue and the
// routines every lathe block builder uses to fill a record (the record itself
// is motion_block_rec, chosen in interpreter/motion_queue.h). The LATHE forms
// of clear_motion_block and commit_motion_block (declared there) live in
// motion_blocks.cpp. CNC thread; owns nothing in battery-backed memory.
// Common code includes this header only to reach these words under
// `if constexpr (is_lathe)`; they are defined in the LATHE build alone.
#pragma once
#include <cstdint>

#include "interpreter/axis_targets.h"  // set_block_axis_word, common to both
#include "interpreter/motion_queue.h"

// The modal group of G112 polar interpolation (LATHE).
inline constexpr int16_t GROUP_POLAR_INTERPOLATION = 4;
inline constexpr int16_t G_POLAR_INTERPOLATION = 112;

// --- state ---
extern int16_t serial_numbering_enabled;      // the run serial advances at a commit only while set
extern int32_t polar_cartesian_position[6];   // G112: X and Y of the last committed point, then Z A B C targets
extern int16_t cycle_expansion_active;        // non-zero while a cycle is being expanded into blocks
extern int16_t css_move_marker;               // 0 until a move under G96 is queued; the spindle stop and C orient clear it

// --- block builders' routines ---
// As set_block_axis_word (interpreter/axis_targets.h, common); for X also the X distance and start in counts, for C
// the C distance and start (both converted on axis 0); 0.
int16_t set_block_axis_move(int16_t axis, int16_t kind, int32_t target, int32_t start, int32_t end);
// While any axis is mirrored, the X..C offsets in effect are kept in the block.
void capture_block_axis_offsets(motion_block_rec& block);
// The LATHE form of the small M-code block queuer: nothing calls it and it does nothing.
void queue_m_code_block_stub(int32_t value, int16_t code);

// Puts this area's RAM words back to their values at program start.
void reset_motion_block_words();
