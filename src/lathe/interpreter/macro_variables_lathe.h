// The LATHE's macro variables beyond the common frame: the worker that
// writes one offset cell through the G10 writer, the position the position
// variables start from, and the second set of stored byte and word cells
// (#1280-#1287, #1290-#1297; stored and returned, nothing else reads them).
// CNC thread.
#pragma once
#include <cstdint>

extern uint8_t macro_byte_cells_2[8];
extern uint32_t macro_word_cells_2[8];

// One offset cell as a G10 block of L = table and P = row with only that
// value present would write it: tables 2 (row 0 the common shift, 1-6
// G54-G59), 10 tool geometry, 11 tool wear, 20 extended work offsets;
// columns 0-5 the axes X Y Z A B C, 12 and 13 the nose radius (geometry,
// wear), 20 the tip. 0, or -1 when the value or the G10 writer refuses.
int16_t write_offset_value(int16_t table, int16_t row, int16_t column, float value);
// The #6996 worker: the slot whose parameter number is `number` into
// *out_slot, marked selected, and the value of a bit-switch parameter kept
// for #6999; -1 with nothing stored when no parameter has the number.
int16_t select_bit_parameter(int16_t* out_slot, int32_t number);
// The position of an axis (axis unit, X as a radius) that #5021-#5026 and
// #5041-#5046 start from: the simulated one on the GRAPHICS display.
int32_t get_axis_position_for_macro(int16_t axis);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_macro_variable_words();
