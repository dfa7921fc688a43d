// The recorder: the F4 choice of the template screens that writes their
// output into a program instead of running it in MDI. CNC thread.
#pragma once
#include <cstdint>

// The recorder's pass on the conversational page: mode -1 handles key, 0
// draws (and with no key closes the recorder). Returns non-zero while the
// recorder owns the keys.
int16_t run_recorder(int16_t mode, int16_t key);

extern int16_t recorder_state;  // 4 while the recorder asks a template for its output

// Puts this area's RAM words back to their values at program start.
void reset_recorder_words();
