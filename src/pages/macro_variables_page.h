// The SYSTEM VARIABLES page as the debug windows use it: the macro variable
// table drawn into a given window and its key handling. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct window_rec;

// Draws the table of macro variables into the window.
void draw_macro_variables(window_rec* window);
// Acts on a key of the table (highlight, jump, write, zero).
void handle_macro_variables_key(window_rec* window, int16_t key);
