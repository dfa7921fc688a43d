// Smoothness and corner rounding as the machine core sets them. CNC thread.
#pragma once
#include <cstdint>

extern int16_t smoothness_word;
extern int16_t program_smoothness_active;  // non-zero while a program's smoothness command is in force  // smoothness chosen by the program; -1 when a program left it undefined

int16_t get_smoothness();
// Sends the smoothness level and the maximum corner rounding to the controller.
void set_smoothness(int16_t level, int16_t corner_rounding);
// The zero return resets the smoothness state.
void reset_smoothness_state();

// Puts this area's RAM words back to their values at program start.
void reset_smoothness_words();
