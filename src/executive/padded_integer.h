// The integer text of the address words (units.cpp), written by hand
// instead of a formatted print: the program view formats every word of
// every block it shows.
#pragma once
#include <cstdint>

// The text of value with at least width characters, zeros between the minus
// sign and the digits (what "%0*lld" writes); returns its length. The
// integer forms of format_address_value are written with it.
int16_t write_padded_integer(char* out, int64_t value, int16_t width);
