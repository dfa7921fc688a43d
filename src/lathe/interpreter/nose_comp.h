// Tool-nose radius compensation of the lathe (G41 nose left of the path, G42
// right, G40 cancel). It works on the motion queue: every rapid, feed or arc
// block committed while compensation is on passes through
// run_nose_compensation before it is published. The last compensated block
// stays held with its end point open; when the next motion block arrives the
// corner between the two is resolved, the held block's end (and an arc's
// centre and feed) is rewritten in the queue, corner blocks are inserted in
// front of the new block where the corner needs them, and the new block
// becomes the held block. G40 releases it with an exit move to the programmed
// point.
//
// The path of the nose centre is turned into the path of the imaginary tool
// tip by the tip direction of the tool offset, so that programmed points stay
// those of the tip: in G18 every end point written into a block is the
// nose-centre point less tip_offset. Plane of modal group 2: G18 (Z, X), G19
// (Y, Z), and G17 (X, Y) only under G112 polar interpolation: there the
// engine works on the Cartesian points of the polar moves (elements 0 and 1
// of its points are Cartesian X and Y) and every end it writes is turned back
// into the X radius and the C angle of the block.
//
// The held block is the common word comp_held_slot (which the block
// preparation waits at), the block of the first corner comp_entry_slot; the
// geometry of turning vectors by 90 degrees, a line meeting a circle and
// moving a block one slot on is the common cutter compensation's. Units: the
// axis unit of the motion blocks (X on the radius). CNC thread only, inside
// commit_motion_block.
#pragma once
#include <cstdint>

struct nose_comp_rec {
  int16_t nose_comp_mode;           // 40, 41 or 42: the mode the engine uses (modal group 7 holds the programmed code)
  int16_t previous_nose_comp_mode;  // the mode in effect for the held block
  int32_t nose_radius;              // geometry + wear radius of the active tool offset, axis unit (0 without one)
  uint8_t tip_direction;            // 0..9 of the active tool offset
  int16_t first_axis, second_axis;  // the plane: G18 Z and X, G19 Y and Z
  int32_t compensated_end[6];       // where the held block starts: the written end of the block before it
                                    // (under G112 Cartesian X, Y in 0 and 1, the C target in 5)
  int32_t held_program_start[6];    // programmed start and end of the held block
  int32_t held_program_end[6];
  int32_t exit_vector[2];           // direction at the end of the held block, in the plane
  int32_t entry_vector[2];          // direction at the start of the new block
};
extern nose_comp_rec nose_comp;

// Starts, continues or ends the compensation of the rapid, feed or arc block
// at the write index: called by commit_motion_block while G41/G42 is in force
// or a block is held (group 9 G80, no cycle expansion).
void run_nose_compensation();
// The held block ends on its side of its own end (the nose radius along the
// normal of its exit direction) and is held no more: a G90 or G94 pass, which
// corrects its own moves, then runs after it in program order, and the next
// compensated move starts compensation anew.
void release_held_block();
// nose_radius and tip_direction from the active tool offset number.
void load_nose_radius();
// The offset of the nose centre from the imaginary tip along axis (X, Z) by the tip direction.
int32_t tip_offset(int16_t axis);
// True while compensation works in the Cartesian plane of G112 (G17 with G112).
bool nose_comp_polar();
// The Cartesian point (axis units) of an X radius target and a C target with their offsets.
void polar_target_point(int32_t x_target, int32_t c_target, int32_t* x, int32_t* y);

// Puts this area's RAM words back to their values at program start.
void reset_nose_comp_words();
