// The operator's input line and its number parsers (CNC thread).
#include "executive/input_line.h"

#include <cstdlib>
#include <cstring>

#include "program/tokenizer.h"

// Holds one shared text buffer with its length and turns its contents into numbers on request. The
// parsers only read the buffer, so the same text can be tried by several of them. Failure is -1 in
// the integer parsers but 0 in the float parser, where -1 means success.
char input_line[input_line_size];
int16_t input_line_length;

void clear_input_line() {
  std::memset(input_line, 0, sizeof input_line);
  input_line_length = 0;
}

int32_t parse_input_line_digits(int16_t start) {
  // A negative start reads from the beginning; a start at or past the end returns 0, not -1.
  if (start < 0) start = 0;
  int32_t value = 0;
  int16_t digits = 0;
  for (int16_t i = start; i < input_line_length && input_line[i] != 0; ++i) {
    char c = input_line[i];
    if (c < '0' || c > '9' || ++digits > 5) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int32_t parse_input_line_thousandths() {
  if (input_line_length < 1 || input_line_length > 8) return -1;
  int32_t value = 0;
  int16_t decimals = -1;  // -1 before the point
  for (int16_t i = 0; i < input_line_length && input_line[i] != 0; ++i) {
    const char c = input_line[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      // Surplus decimals are dropped, not rounded: "1.2349" gives 1234.
      if (decimals >= 3) continue;
      value = value * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return -1;
    }
  }
  if (decimals < 0) return value;
  // Pads the missing decimals: "1.5" arrives as 15 with one decimal and becomes 1500.
  for (; decimals < 3; ++decimals) value *= 10;
  return value;
}

int32_t parse_input_line_integer() {
  // Seven digits give at most 9999999, so value cannot overflow.
  if (input_line_length < 1 || input_line_length > 7) return -1;
  int32_t value = 0;
  for (int16_t i = 0; i < input_line_length; ++i) {
    const char c = input_line[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int16_t parse_input_line_number(float* out, int16_t m, int16_t n) {
  if (input_line_length <= 0 || input_line[0] == 0) return 0;
  int16_t i = 0;
  if (input_line[0] == '+' || input_line[0] == '-') i = 1;
  int16_t before = 0, after = 0;
  bool point = false;
  for (; i < input_line_length && input_line[i] != 0; ++i) {
    char c = input_line[i];
    if (text_char_class(c) != 3) return 0;
    if (c == '.') {
      if (point) return 0;
      point = true;
    } else if (point) {
      ++after;
    } else {
      ++before;
    }
  }
  // The sign and point count towards neither limit: "-12.5" needs m of 2 and n of 1. On rejection
  // *out stays untouched.
  if (before > m || after > n) return 0;
  *out = std::strtof(input_line, nullptr);
  return -1;
}

void reset_input_line_words() {
  std::memset(input_line, 0, sizeof input_line);
  input_line_length = 0;
}
