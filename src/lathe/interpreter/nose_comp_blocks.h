// The queue side of tool-nose compensation: the held block gets its written
// end (a line's feed kept, an arc refitted about its programmed centre),
// blocks are inserted in front of the new block, and the block that cancels
// compensation is finished. Internal to the nose_comp files. CNC thread.
#pragma once
#include <cstdint>

struct motion_block_rec;

// The held block ends at the programmed corner + (d1, d2) (nose centre, plane
// axes), less the tip offset; 0, or -1 when compensation ended.
int16_t set_held_block_end(double d1, double d2);
// The line in slot gets new lengths (counts, axis units) and its feed for them.
void update_line_feed(int16_t slot, int32_t count_length, int32_t distance);
// Refits the held arc to the written end (e1, e2) about centre offsets (i, j)
// from compensated_end: 0, or -1 when no arc fits (the block became alarm 367 or 348).
int16_t refit_compensated_arc(motion_block_rec& arc, int32_t e1, int32_t e2, int32_t i, int32_t j);
// Moves the new block in slot one slot on, freeing slot for an inserted block; its new slot, or -1 (alarm 209).
int16_t insert_block_copy(int16_t slot);
// A feed line of (d1, d2) at the freed slot; 0 or -1 (compensation ended).
int16_t fill_corner_line(double d1, double d2);
// A corner arc of the nose radius about the programmed corner from offset a to offset b; 0 or -1.
int16_t fill_corner_arc(double a1, double a2, double b1, double b2);
// The block that cancels compensation runs from the compensated position to its programmed end.
void end_nose_compensation();
// G112: writes the compensated Cartesian end (x, y) into a block as its X
// radius and C targets (C the short way from the compensated start's C), with
// a line's Cartesian starts and distances in counts (an arc's starts only).
void set_compensated_block_axes(motion_block_rec& r, int32_t x, int32_t y);
