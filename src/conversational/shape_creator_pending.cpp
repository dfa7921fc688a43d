// Stand-in for the shape creator until the conversational screens are built.
#include "conversational/shape_creator.h"

// PENDING: set while the shape creator's window is open on its program.
int16_t shape_creator_open;

void reset_shape_creator_words() {
  shape_creator_open = 0;
}
