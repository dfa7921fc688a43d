// The operator's input line: what the operator typed on the input line of
// the pages, and the parsers that read it as a number. Runs on the CNC
// thread; owns no battery-backed data.
#pragma once
#include <cstdint>

inline constexpr int16_t input_line_size = 256;
inline constexpr int16_t input_line_limit = 40;  // characters the input line takes unless a page sets another limit

// --- state ---
extern char input_line[input_line_size];  // what the operator typed, zero-terminated
extern int16_t input_line_length;         // characters in input_line

// Fills input_line with zeros and sets its length to 0.
void clear_input_line();
// The input line from position start as an unsigned decimal of at most 5
// digits; -1 for a non-digit or more than 5 characters.
int32_t parse_input_line_digits(int16_t start);
// The input line (1 to 8 characters) in thousandths: "1.5" 1500, "12" 12 (no
// point: the digits are thousandths); digits past the third decimal are
// ignored; -1 for an empty or longer line or any other character.
int32_t parse_input_line_thousandths();
// The input line as an unsigned integer of 1 to 7 digits; -1 for an empty
// line, more digits or any other character.
int32_t parse_input_line_integer();
// The input line as a number of at most m integer and n fraction digits:
// -1 with *out set, or 0 (empty line, bad character, too many digits).
int16_t parse_input_line_number(float* out, int16_t m, int16_t n);

// Puts this area's RAM words back to their values at program start.
void reset_input_line_words();
