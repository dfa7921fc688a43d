// Macro variables: the numbered values #n that programs read and assign, kept
// as 32-bit floats. This area owns the local variables of the macro call
// levels (#1..#33 per level, in ordinary memory) and the words a variable
// write leaves for the block parser. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

inline constexpr float MACRO_VACANT = -16777215.0f;  // the value of #0: no value
inline constexpr int16_t macro_local_levels = 10;
inline constexpr int16_t macro_local_count = 34;     // index 0 holds no variable

// --- state ---
extern float macro_local_vars[macro_local_levels][macro_local_count];  // locals of each call level
extern int16_t pending_macro_alarm;  // 0 or 1000 + the value written to #3000
extern int16_t pending_macro_stop;   // 0 or 1000 + the value written to #3006

// --- access ---
// 0 when n names a variable, else negative.
int16_t validate_macro_variable(int32_t n);
// Reads #n into *value; 0, or a negative alarm number.
int16_t read_macro_variable(int32_t n, float* value);
// Writes value to #n; 0, or negative when the variable refuses it.
int16_t write_macro_variable(int32_t n, float value);
// The stored common variables #100-#199, #500-#699, #800-#999 and the word
// before #100 (elements 0 to 500 of the stored array) := 0.0.
void zero_common_macro_variables();
// The locals of level 0 vacant (the program reset).
void clear_local_macro_variables();
// The locals #0..#33 of a level vacant (a new macro call level).
void clear_local_level(int16_t level);

// Puts this area's RAM words back to their values at program start.
void reset_macro_variable_words();

// --- the stored common variables (battery-backed) ---
// #100-#199 at 0..99, #500-#699 at 100..299, #800-#999 at 300..499, then 28
// further words of the same store.
inline float* const macro_common_vars = bbu_array<float>(bbu::macro_common_vars);
