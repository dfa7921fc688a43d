// Macro variables: the numbered values #n that programs read and assign, kept
// as 32-bit floats. This area owns the number space (which numbers exist, what
// each stands for, how it converts to and from a float, which may be written),
// the local variables of the macro call levels (#1..#33 per level, in ordinary
// memory), the words a variable write leaves for the block parser and the
// #6996-#6999 parameter selection. Most numbers are windows onto tables that
// other areas own; those are reached through their owners. Runs on the CNC
// thread. Battery-backed: the common variables (#100-#199, #500-#699,
// #800-#999 in bbu::macro_common_vars, #700-#749 in bbu::macro_common_vars_700).
#pragma once
#include <array>
#include <cstdint>

#include "config.h"
#include "executive/bbu_layout.h"

inline constexpr float MACRO_VACANT = -16777215.0f;  // the value of #0: no value
inline constexpr int16_t macro_local_levels = 10;
// The variable a set-up macro sets when it has completed (CHK HIDDN MACRO VAR).
inline constexpr int32_t HIDDEN_MACRO_VARIABLE = 709;
inline constexpr int16_t macro_local_count = 34;     // index 0 holds no variable

// The parameter numbers whose value is a bit-switch word (#6996 captures it
// for #6999): COMMON SWITCH 1-4, 737, 734, then the first and the second
// switch word of each axis in axis order: X Y Z A B Sp U V W T (MILL, 26
// numbers) or X Y Z A B C U V W Sp Tt Ss (LATHE, 30 numbers).
inline constexpr int16_t bit_parameter_count = is_mill ? 26 : 30;
inline constexpr std::array<int16_t, bit_parameter_count> BIT_PARAMETER_NUMBERS = [] {
  constexpr int16_t common_words[6] = {57, 209, 278, 315, 737, 734};
  constexpr int16_t mill_axis_words[20] = {
      1,   15,  29,  43,  151, 176, 354, 390, 426, 462,  // first switch word of each axis
      266, 267, 268, 269, 270, 271, 382, 418, 454, 490,  // second switch word of each axis
  };
  constexpr int16_t lathe_axis_words[24] = {
      1,   15,  29,  43,  151, 498, 354, 390, 426, 176, 462, 534,  // first switch word of each axis
      266, 267, 268, 269, 270, 526, 382, 418, 454, 271, 490, 562,  // second switch word of each axis
  };
  std::array<int16_t, bit_parameter_count> n{};
  for (int i = 0; i < 6; ++i) n[size_t(i)] = common_words[i];
  for (int i = 6; i < bit_parameter_count; ++i) n[size_t(i)] = is_mill ? mill_axis_words[i - 6] : lathe_axis_words[i - 6];
  return n;
}();
inline constexpr int16_t parameter_number_count = 829;  // parameter numbers 1..829

// --- state ---
extern float macro_local_vars[macro_local_levels][macro_local_count];  // locals of each call level
extern int16_t pending_macro_alarm;  // 0 or 1000 + the value written to #3000
extern int16_t pending_macro_stop;   // 0 or 1000 + the value written to #3006

extern int16_t parameter_slot_by_number[parameter_number_count];  // parameters slot of number i + 1, -1 none
extern int16_t selected_parameter_slot;  // the slot #6996 chose
extern int32_t selected_bit_word;        // the bit-switch word #6996 captured
extern int16_t selected_bit_number;      // the bit #6997 chose, 0..31
extern int16_t parameter_selected;       // -1 once #6996 was written
extern int16_t bit_selected;             // -1 once #6997 was written

// --- access ---
// n when n is a macro variable number, else -1 (acceptance does not promise
// that the number can be read or written).
int16_t validate_macro_variable(int32_t n);
// Reads #n into *value; 0, or -503 for a number that is not served, -212 for
// a #4101-#4126 word that its letter cannot convert.
int16_t read_macro_variable(int32_t n, float* value);
// Writes value to #n; 0, or -1 when refused (read-only, out of range, a value
// that does not fit the stored word, or a conversion that failed).
int16_t write_macro_variable(int32_t n, float value);
// The frame both configurations share: #0, the locals, the common
// variables and every number the MILL serves (each configuration's
// read_macro_variable and write_macro_variable rest on it).
int16_t read_shared_macro_variable(int32_t n, float* value);
int16_t write_shared_macro_variable(int32_t n, float value);
// The stored float of a common variable #n, nullptr for any other number.
float* common_macro_variable(int32_t n);
// MILL work-offset numbers: the row of #n (or -1) and its axis 0..19 within the row's block of 20.
int16_t macro_work_offset_row(int32_t n, int16_t* axis);
// row[axis] as a float, in the scaling of X (axes 0-2) or A (axes 3, 4).
void read_work_offset_axis(const int32_t* row, int16_t axis, float* out);
// One axis of a work offset set through the G10 data-setting path; 0 or -1.
int16_t write_work_offset_axis(int16_t l_code, int16_t p_code, int16_t axis, float value);
// The #6996 and #6997 selection steps.
void select_parameter_by_number(int32_t number);
void select_parameter_bit(int32_t bit);
// Builds parameter_slot_by_number (once per start; the first read does it too).
void build_parameter_slot_table();
// Its worker over a table of the parameter number of each slot: alarm 197
// for an entry outside 1..829, which is skipped.
void fill_parameter_slot_table(const int16_t* numbers, int16_t slots);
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
inline float* const macro_common_vars_700 = bbu_array<float>(bbu::macro_common_vars_700);  // #700-#749
