// Axis units and address-word values: the text of an address word by its
// stored code, and the clamping of a value into its letter's range. Used by
// the program text writers, the editor and the interpreter (CNC thread).
#pragma once
#include <cstdint>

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
