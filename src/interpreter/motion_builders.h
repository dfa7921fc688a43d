// The motion-block builders: a commanded end point becomes one filled record
// at the queue's write index, with per-axis kinds, targets, lengths, counts
// and its feed: the straight feed move of X Y Z A B and of U V W, the feed
// positioning of a block, the Z moves of the drilling cycles, G60, the return
// of all axes to machine zero, and the tool-vector offsets of G143 and G141.
// Runs on the CNC thread inside the interpretation of a block.
#pragma once
#include <cstdint>

inline constexpr int16_t CODE_LINE = 1;  // the code of a straight feed move

// --- state ---
extern int16_t last_move_was_feed;       // 1 after a drilling feed move, 0 after a rapid
extern int32_t tool_vector_offsets[3];   // X Y Z offsets of a feed positioning under G143 / G141

// --- builders ---
// Fills the write slot with a feed move of the axes of mask (X Y Z A B bits)
// to the given machine-side targets; hold 1 or more builds it in machine
// coordinates, 2 or more also marks it 0x8000. Does not commit. The code, or
// a negative alarm number (posted, or queued as an alarm block); -1 when the
// mask has none of X Y Z A B.
int16_t build_feed_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t feed,
                        int16_t code, int16_t hold);
// The same for U V W (code 85); the code or a negative alarm number.
int16_t build_aux_feed_move(int32_t mask, int32_t u, int32_t v, int32_t w, int32_t feed);
// The block's X Y Z A B (program values) as a committed G01 move.
void queue_feed_positioning(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b);
// The block's U V W as a committed feed move.
void queue_aux_feed_positioning();
// One Z move of a drilling cycle: kind 2 rapid, 3 feed; z negated when negate < 0; 0.
int16_t queue_drill_z_move(int32_t z, int16_t kind, int16_t mode, int16_t negate);
void queue_unidirectional_move();  // G60: the axes past their targets by setting 35, then back
// All axes to machine zero (G28 and the power-up return); flag non-zero moves Z even when it is unavailable.
void queue_return_to_zero(int16_t flag, int16_t mode);
void compute_tool_vector_offsets();  // tool_vector_offsets from G143 and G141

// Puts this area's RAM words back to their values at program start.
void reset_motion_builder_words();
