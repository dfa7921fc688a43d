// Stand-ins for the shape creator until the conversational screens are built.
#include "conversational/shape_creator.h"

// PENDING: set while the shape creator's window is open on its program.
int16_t shape_creator_open;

// PENDING: close the shape selector and the shape creator windows and reload the shapes.
void close_shape_windows() {}
// PENDING: close the creator's pop-up and draw its own window again.
void return_to_shape_creator() {}
// PENDING: the ten shape names become the language's "Empty ".
void reset_shape_names() {}

void reset_shape_creator_words() {
  shape_creator_open = 0;
}
