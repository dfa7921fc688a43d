// The linear fill of the lead-screw compensation tables: entries between
// two set entries follow the straight line between them. Runs on the CNC
// thread; the tables are the caller's.
#pragma once
#include <cstdint>

// Linear fill of the entries between start and end (the word table takes them in either order).
int16_t interpolate_byte_table(int8_t* table, int16_t start, int16_t end);
int16_t interpolate_short_table(int16_t* table, int16_t a, int16_t b);
