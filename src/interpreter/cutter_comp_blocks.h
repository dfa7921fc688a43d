// The queue side of cutter compensation: finishing, refitting and inserting
// records around the held block. Internal to the compensation files. CNC thread.
#pragma once
#include <cstdint>

struct motion_block_rec;

// The held block ends at the programmed corner + (dx, dy); 0, or -1 when compensation ended.
int16_t finish_held_block(double dx, double dy);
// Refits the held arc in slot to the end (x, y) about centre offsets (i, j) from
// comp_position; 0, or non-zero when no arc fits.
int16_t refit_compensated_arc(int16_t slot, int32_t end_x, int32_t end_y, int32_t i, int32_t j);
// Moves the new block one slot on (it stays the held block); its new slot, or -1 (alarm 209).
int16_t shift_block_forward(int16_t slot);
// A corner arc about the programmed corner from a to b, at the write index; the
// write index then moves to the held block. 0 or -1.
int16_t insert_corner_arc_block(double ax, double ay, double bx, double by);
// A line of (dx, dy) at the write index; the write index then moves to the held block. 0 or -1.
int16_t insert_line_block(double dx, double dy);
// The move that cancels compensation runs from the compensated position to its target.
void finish_exit_move();

// --- shared by the mill and lathe compensation ---
// The two blocks of a corner: the held block and the new block behind it.
struct comp_corner_blocks {
  int16_t held_slot, new_slot;
  const motion_block_rec* held;
  const motion_block_rec* next;
  bool held_arc, new_arc;
};
// Takes the held block (comp_held_slot) and the new block at the write index
// into c, each marked when it is an arc.
void open_comp_corner(comp_corner_blocks& c);
// The normal of u (length R) on the side: left for G41, right for G42.
void comp_side_normal(double u1, double u2, int16_t side, double* n1, double* n2);
// A turn of (x, y) by 90 degrees: left when left is true.
void comp_turn(double* x, double* y, bool left);
// An inserted record belongs to the program block of the move it precedes:
// it takes that record's program place and nesting, and its trace offsets.
void stamp_inserted_record(int16_t slot, int16_t from);
// Ends an inserted record: the moved new block is at the write index again,
// also after a failure (which stops the read-ahead and drops the held block),
// so that it stays counted behind the inserted record. 0, or -1 on failure.
int16_t end_inserted_record(int16_t code);
