// The steps of the block parser's word store that each configuration does its
// own way, called by the common store_block_word and store_macro_argument
// (block_parser.cpp). One declaration each; the MILL links
// src/interpreter/block_parser_mill.cpp, the LATHE
// src/lathe/interpreter/address_words.cpp. CNC thread.
#pragma once
#include <cstdint>

// A checked value v of a letter of kind, in the axis unit and stored in values; 0 or an alarm number.
int16_t store_word_value(int32_t* values, int16_t letter_index, uint8_t kind, int16_t item_class, int64_t v);
// A literal G65 argument of a letter of kind as the float its local holds; 0 or 529.
int16_t macro_argument_value(int32_t value, int16_t letter_index, uint8_t kind, int16_t item_class, float* out);
// LATHE: the axis an address letter names must be enabled (and C engaged); 0 or an alarm number.
int16_t check_letter_axis(int16_t letter_index);
