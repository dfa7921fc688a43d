// The shape creator and its shape selector and store, as the program
// operations and the conversational page see them. CNC thread.
#pragma once
#include <cstdint>

extern int16_t shape_creator_open;  // -1 while the shape creator is open on its program

void close_shape_windows();      // the shape selector and creator windows closed
void return_to_shape_creator();  // a pop-up of the creator closed, its own window back
void reset_shape_names();        // the ten shape names back to the language's "Empty "

// Puts this area's RAM words back to their values at program start.
void reset_shape_creator_words();
