// The DPRNT text tokeniser, called by the program tokeniser after the word
// "DPRNT[" (CNC thread).
#include "interpreter/dprnt.h"

#include "executive/units.h"
#include "program/tokenizer.h"

bool is_dprnt_plain_char(char c) {
  return c == ' ' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Writes the end mark and the length, copies the length into the reserved
// byte and pads the item to an even length.
static int16_t close_dprnt_item(int16_t item_start, int16_t out, int16_t* out_pos) {
  int16_t length = int16_t(out + 2 - item_start);
  block_line_buffer[out++] = dprnt_end_mark;
  block_line_buffer[out++] = uint8_t(length);
  block_line_buffer[*out_pos] = uint8_t(length);
  if (out & 1) block_line_buffer[out++] = ' ';
  if (out > tokenized_item_limit) return -246;
  *out_pos = out;
  return -1;
}

int16_t tokenize_dprnt_text(int16_t end, int16_t* out_pos, int16_t* in_pos, int16_t mode) {
  int16_t item_start = int16_t(*out_pos - 2);  // the '!' 33 before the length byte
  int16_t out = int16_t(*out_pos + 1);         // the length byte is reserved
  int16_t in = *in_pos;
  while (in < end) {
    if (out >= tokenized_item_limit) return -246;
    char c = token_text_buffer[in];
    uint8_t u = uint8_t(c);
    if (u < 32 || u > 127) return -245;
    if (c == ']') {
      *in_pos = int16_t(in + 1);
      return close_dprnt_item(item_start, out, out_pos);
    }
    if (c == '#') {
      int16_t number_end, decimals;
      int16_t limit = int16_t(end - (in + 1) < 20 ? end - (in + 1) : 20);
      if (!scan_number_text(int16_t(in + 1), limit, &number_end, &decimals)) return -242;
      int32_t value;
      int16_t code;
      if (parse_address_value(token_text_buffer, int16_t(in + 1), int16_t(number_end - in - 1), &value, '#', &code, 0))
        return -243;
      if (clamp_address_value(&value, '#')) return -248;
      block_line_buffer[out++] = '#';
      block_line_buffer[out++] = uint8_t(value);
      block_line_buffer[out++] = uint8_t(value >> 8);
      block_line_buffer[out++] = 0;
      in = number_end;
      continue;
    }
    if (c == '[') {
      int16_t number_end, decimals;
      int16_t limit = int16_t(end - (in + 1));
      if (!scan_number_text(int16_t(in + 1), limit, &number_end, &decimals)) return -242;
      int16_t count = int16_t(number_end - in - 1);
      if (count > 3) return -242;
      if (count < 2) return -243;
      int32_t value;
      int16_t code;
      if (parse_address_value(token_text_buffer, int16_t(in + 1), count, &value, 'N', &code, 0)) return -243;
      if (value < 1 || value > 80) return -248;
      if (value / 10 + value % 10 > 8) return -258;
      in = number_end;
      while (in < end && token_text_buffer[in] == ' ') ++in;
      if (in >= end || token_text_buffer[in] != ']') return -258;
      ++in;
      block_line_buffer[out++] = '[';
      block_line_buffer[out++] = uint8_t(value);
      continue;
    }
    if (!is_dprnt_plain_char(c)) return -245;
    block_line_buffer[out++] = uint8_t(c);
    ++in;
  }
  // The line ended without the closing ']': refused in mode -1, else the
  // text is closed where the line ends.
  if (mode == -1) return -258;
  *in_pos = in;
  return close_dprnt_item(item_start, out, out_pos);
}
