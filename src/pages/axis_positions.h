// Axis display positions and units: where an axis stands in each coordinate
// system of the position displays (operator, work, machine, distance to go
// and distance to the overlay's end point), real or simulated, the unit label
// and decimals of its numbers, and the text of the jog increment. Plain
// queries on the CNC thread; the only state kept is the two origins below
// and the jog increment's text buffer. Owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"

// Coordinate systems of a shown axis value.
inline constexpr int16_t POS_OPERATOR = 0;         // position + operator offset
inline constexpr int16_t POS_WORK = 1;             // position + work offset in force
inline constexpr int16_t POS_MACHINE = 2;          // position
inline constexpr int16_t POS_DIST_TO_GO = 3;       // by mode: jog distance, grid distance, distance to go
inline constexpr int16_t POS_DIST_TO_OVERLAY = 4;  // commanded end point to the overlay's end point

inline constexpr int jog_increment_text_count = 20;
inline constexpr int jog_increment_text_size = 16;  // bytes of the jog increment's text buffer

// Four texts for each kind of increment (1, 10, 100, 1000); the LATHE pads
// the first three groups to five characters and fills the unused group.
inline constexpr const char* jog_increment_texts[jog_increment_text_count] = {
    is_mill ? ".0001 " : ".0001", is_mill ? ".001  " : ".001 ", is_mill ? ".01   " : ".01  ", is_mill ? ".1    " : ".1   ",  // 0 inch axes
    is_mill ? ".1    " : ".1   ", is_mill ? "1.    " : "1.   ", is_mill ? "10.   " : "10.  ", is_mill ? "100.  " : "100. ",  // 4 handle feed
    is_mill ? ".001  " : ".001 ", is_mill ? ".01   " : ".01  ", is_mill ? ".1    " : ".1   ", is_mill ? "1.    " : "1.   ",  // 8 metric and rotary axes
    is_mill ? "PAD  " : ".01  ",  is_mill ? "PAD  " : ".1   ",  is_mill ? "PAD " : "1.   ",   is_mill ? "PAD " : "10.  ",    // 12 not used
    ".1  ", "1.  ", "10. ", "100.",                                                                                           // 16 handle feed, narrow
};

// --- state ---
// Origin of the OPERATOR position (ORIGIN), axis units; the LATHE keeps X and
// Z in tenths of the unit, X on the diameter.
extern int32_t operator_offsets[config_axis_count];
extern int32_t jog_offsets[config_axis_count];       // axis units: origin of the jog distance
extern char jog_increment_text[jog_increment_text_size];  // the text format_jog_increment returns

// --- queries ---
// Writes " in", " mm" or the rotary label into out (at least 6 bytes) and
// returns the decimals flag: 0 four decimals, non-zero three.
int16_t get_axis_unit_label(char* out, int16_t axis);
// The axis's value in a coordinate system, axis units; simulated non-zero
// takes the tool position of the graphics simulation.
int32_t get_axis_display_position(int16_t simulated, int16_t system, int16_t axis);
// Text of the jog increment from column first (0, 4, 8 or 16) of the table,
// or the index jog feed; the returned buffer is overwritten by the next call.
const char* format_jog_increment(int16_t first);

// --- printing at the text cursor ---
int16_t print_text_chars(const char* text);  // an 8-bit text character by character; 0
void print_indexer_increment(int16_t axis);  // INDEXER INCREMENT / 1000 as "%5.3f"

// A change of DIMENSIONING: the OPERATOR and jog origins of the linear axes
// X, Y and Z through the unit conversion f at once; rotary origins keep
// their degrees.
void convert_position_origins(int32_t (*f)(int32_t));

// Puts this area's RAM words back to their values at program start.
void reset_axis_position_words();
