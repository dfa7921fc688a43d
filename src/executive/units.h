// Axis units and address-word values: the conversion between axis units
// (0.0001 in or 0.001 mm for linear axes by DIMENSIONING, 0.001 degree for
// rotary axes) and motor counts with its per-axis scales, a rounded
// hypotenuse, the text of an address word by its stored code, and the
// clamping of a value into its letter's range. Used by the positions, the
// offsets, the program text writers, the editor and the interpreter (CNC
// thread).
#pragma once
#include <cstdint>

#include "config.h"

// --- axis unit conversion ---
extern int32_t axis_unit_scale[config_axis_count];  // axis units per unit of RATIO, times the encoder scale factor; C 0

// |value| x RATIO / scale with the sign put back (0 when the scale is 0).
int32_t units_to_counts(int32_t value, int16_t axis);
// |counts| x scale / RATIO with the sign put back (0 when RATIO is 0).
int32_t counts_to_units(int32_t counts, int16_t axis);
// The same rounded to the nearest unit (halves away from zero): what every
// position display and every offset taken from a shown position use, so a
// move to Z-1.1 reads -1.1000 although its counts convert to 1.09998 units.
int32_t counts_to_display_units(int32_t counts, int16_t axis);
int32_t counts_to_display_tenth_units(int32_t counts, int16_t axis);  // the same in tenths of the unit
// The same with the value in tenths of the axis unit.
int32_t tenth_units_to_counts(int32_t value, int16_t axis);
int32_t counts_to_tenth_units(int32_t counts, int16_t axis);
// counts converted to axis units, minus where the axis stands now (the
// simulated tool position on the GRAPHICS display).
int32_t distance_from_position(int16_t axis, int32_t counts);
// Square root of a^2 + b^2 in extended precision, rounded by round_to_int.
int32_t hypot_int(int32_t a, int32_t b);

// --- address-word values ---

// Per letter A..Z the largest and smallest value, in the letter's stored units.
struct address_limit_rec {
  int32_t maximum;
  int32_t minimum;
};
extern const address_limit_rec address_limit_table[26];
// Fixed digit count of an integer letter: 2 D G H M, 5 L O S, 7 P, 9 N, else 0.
uint8_t letter_digits(int16_t letter);

// Writes the text of an address word of code with value into out (the letter
// first when with_letter is -1), NUL-ended; returns the characters written
// after the letter (a minus sign of an integer is not counted), or -1 for a
// code that has no value text.
int16_t format_address_value(char* out, int32_t value, int16_t code, int16_t with_letter);
// Clamps *value into the range of code's letter; -1 when it was changed, else 0.
int16_t clamp_address_value(int32_t* value, int16_t code);

// The text of value with at least width characters, zeros between the minus
// sign and the digits (what "%0*lld" writes); returns its length. The
// integer forms of format_address_value are written with it.
int16_t write_padded_integer(char* out, int64_t value, int16_t width);

// Puts this area's RAM words back to their values at program start.
void reset_unit_words();
