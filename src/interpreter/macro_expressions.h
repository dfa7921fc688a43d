// Macro expressions and the conversions between a letter's internal integer
// units and a float: the parser, the macro variables and the dispatchers
// convert address values through here. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Scale class of each upper-case letter: 1 integer (D G H L M P S T), 3
// rotary in 0.001 (A B C), 4 linear (0.0001 in / 0.001 mm; E F I J K Q R U V W
// X Y Z and ",C"), 0 no conversion (N, O, ",R" and the other slots).
inline constexpr uint8_t address_scale_class[32] = {
    // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P
    3, 3, 3, 1, 4, 4, 1, 1, 4, 4, 4, 1, 1, 0, 0, 1,
    // Q  R  S  T  U  V  W  X  Y  Z  [  \  ]  ,C _  ,R
    4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 0, 0, 0, 4, 0, 0,
};

// Evaluates the macro expression from the item at data[*position] (mode bit
// 0: condition, label or address value; bit 1: address value, a lone vacant
// variable stays vacant); 0 with *result and *position set, or an alarm number.
int16_t evaluate_macro_expression(const uint8_t* data, int32_t* position, float* result, float condition_value,
                                  int16_t mode);
// A float to the letter's internal units (code: the letter's stored code
// byte), rounded half away from zero; -1 for a letter of class 0.
int16_t scale_address_value_to_int(float value, int16_t code, int32_t* out);
// The inverse; force_inch takes linear values in 0.0001 in metric too. -1 for class 0.
int16_t scale_address_value_to_float(int32_t value, int16_t code, float* out, int16_t force_inch);
// x rounded half away from zero.
int32_t round_half_away(float x);

// --- keyword recognisers of the tokeniser and the editor ---
// The operator, function or DPRNT word at text (upper-cased as read, at most
// length characters): its macro token (9..33) with the characters taken in
// *out, or 0 with *out 0.
int16_t match_macro_keyword(const char* text, int16_t length, int16_t* out);
