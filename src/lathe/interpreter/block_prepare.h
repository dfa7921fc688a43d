// The lathe's block preparation (the LATHE body of prepare_block_for_controller,
// declared in interpreter/block_preprocess.h, which preprocess_next_block runs
// for the block at the prep index): the travel check and the conversion of a
// move's targets to motor counts. Runs where the block interpreter service runs.
#pragma once
#include <cstdint>

#include "interpreter/motion_queue.h"

// The alarm of the last axis in the order X Y Z B C U V W whose word names a
// disabled axis (333, 334, 335, 392, 620, 664-666) or a target outside its
// travel (316, 317, 318, 394, 621, 462-464); C turned by the spindle (kind 14)
// is not checked. 0 when every axis may move.
int16_t check_block_travel(const motion_block_rec& r);
// The controller form of a move: ready 1 (5 with EXT), the targets and an
// arc's centre and radius in counts (not in the graphics display), the feed
// handed to the controller's feed word.
void convert_block_to_counts(motion_block_rec& r);
// The feed limit of an arc in feed per minute under setting 85 (MAX CORNER
// ROUNDING) e: sqrt(e (2r - e)) x 1600 units a minute in counts of the first
// plane axis, times the block's feed scale (1, 10 or 100); 0 (no limit) for
// other blocks, feed per revolution, e of 0, or e of the arc's diameter or more.
int32_t arc_feed_limit(const motion_block_rec& r);
// Lowers an arc's feed to arc_feed_limit. The preparation applies it before
// the trace copy, so the motion trace shows the feed the controller is sent.
void limit_arc_feed(motion_block_rec& r);
