// The bar feeder page's input parsers and the values WRITE takes from the
// input line (bar_feeder_pages.cpp). CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

// The input line as the page read it when WRITE was pressed, reset after
// every handled key.
struct bar_page_parsed_rec {
  int16_t length_flag;  // > 0 a valid length, < 0 not a length, 0 nothing typed
  int32_t length;       // 0.0001 in (a metric entry converted)
  int32_t whole;        // a whole number, -1 when not one
  int32_t time;         // thousandths, -1 when not a time
  int32_t digits;       // digits only, -1 otherwise (read, not used by the page)
  int16_t line_empty;   // 1 when the input line was empty
};
extern bar_page_parsed_rec bar_page_parsed;
void clear_bar_page_parsed();

// At most 8 characters, all digits; else -1.
int32_t parse_input_digits();
// At most 7 characters: digits with at most one point and 3 decimals; with a
// point the value in thousandths ("1.5" 1500), without one the digits as
// they are; else -1.
int32_t parse_input_thousandths();
// The same rule for at most 8 characters.
int32_t parse_input_seconds();
// The input line as a length: an X value in inch (an A value with 3
// decimals in metric), scaled to decimals (4: 0.0001 in) and divided by 25.4
// in metric. 1 with *out set, -1 not a number, 0 an empty line.
int16_t parse_input_length(int16_t decimals, int32_t* out);
