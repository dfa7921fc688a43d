// Stand-ins for the shape store (program O80000), the shape selector and the
// irregular pocket screen around the shape creator, until they are built;
// and the reset of the creator's RAM words.
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"

// PENDING: the irregular pocket's SHAPE NUMBER field; the creator sets it when it saves.
int32_t irregular_pocket_shape_number;

// PENDING: rewrite program O80000 from shape_table and shape_names.
void write_shape_program() {}
// PENDING: fill shape_table and shape_names from program O80000 (nothing when it does not exist).
void read_shape_program() {}

// PENDING: hide the selector's and the creator's windows. Until the selector
// exists the safe part is done now: both are marked closed.
void close_shape_windows() {
  shape_creator_open = 0;
  shape_selector_open = 0;
}

// PENDING: close the shape windows, set up the pocket's fields and redraw the
// irregular pocket screen (full -1), reading the shapes back from O80000.
void enter_irregular_pocket_screen(int16_t) {
  close_shape_windows();
  read_shape_program();
}

void reset_shape_creator_words() {
  irregular_pocket_shape_number = 0;
}
