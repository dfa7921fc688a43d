// The output of a DPRNT statement (CNC thread, inside the block parser): the
// stored text of the statement becomes one line of characters and formatted
// macro values, sent over the RS-232 port with the end-of-block pattern of
// setting 25. Owns nothing in battery-backed memory; the line is built on the
// stack.
#include "interpreter/dprnt.h"

#include <cmath>
#include <cstdio>

#include "executive/alarm_numbers.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/macro_variables.h"
#include "interpreter/read_ahead.h"

namespace {

// The longest line one statement can make: the item holds at most 255 bytes,
// so at most 42 variables with their formats (6 bytes each), each printed in
// at most dprnt_number_limit characters, and at most 255 plain characters.
constexpr int16_t dprnt_item_limit = 255;
constexpr int16_t dprnt_number_limit = 56;  // '-', 39 integer digits of a float, '.', 9 decimals, and room
constexpr int32_t dprnt_line_size = (dprnt_item_limit / 6 + 1) * dprnt_number_limit + dprnt_item_limit + 1;
constexpr int16_t float_integer_digits = 39;  // integer digits of the largest float value

// One formatted value into out (dprnt_number_limit bytes), 0-ended: the sign,
// then the value in a field of its integer digits (at least the format's, as
// many as the value needs) plus the decimals and the point, blanks dropped
// unless setting 69 keeps them.
void format_dprnt_value(float value, uint8_t format, char* out) {
  int16_t at = 0;
  double x = value == MACRO_VACANT ? 0.0 : double(value);
  if (x < 0) {
    out[at++] = '-';
    x = -x;
  }
  const int16_t decimals = int16_t(format % 10);
  int16_t digits = int16_t(format / 10 == 0 ? 1 : format / 10);
  // One more digit for every power of ten the integer part reaches beyond the format.
  double largest = 9;
  for (int16_t i = 1; i < digits; ++i) largest = largest * 10 + 9;
  const double integer_part = std::floor(x);
  while (digits < float_integer_digits && largest < integer_part) {
    ++digits;
    largest = largest * 10 + 9;
  }
  const int width = digits + decimals + (decimals > 0 ? 1 : 0);
  char field[dprnt_number_limit];
  std::snprintf(field, sizeof field, "%*.*f", width, int(decimals), x);
  const bool keep_spaces = get_setting(SETTING_DPRNT_LEADING_SPACES) != 0;
  for (const char* p = field; *p && at < dprnt_number_limit - 1; ++p)
    if (*p != ' ' || keep_spaces) out[at++] = *p;
  out[at] = 0;
}

}  // namespace

int32_t output_dprnt(const uint8_t* data, int32_t position) {
  char line[dprnt_line_size];
  int32_t length = 0;
  const int32_t item_end = position + data[position + 2];  // just past the trailing length byte
  int32_t at = position + 3;
  int32_t waiting = -1;  // the variable that waits for its format
  float value = 0;
  auto refuse = [](int16_t code) {
    pending_stop_code = code;
    return int32_t(-1);
  };
  for (;;) {
    // The entries lie inside the item; a walk past its end is a damaged statement.
    if (at >= item_end) return refuse(ALARM_ILLEGAL_DPRNT);
    const uint8_t c = data[at];
    if (c == dprnt_end_mark) {
      if (waiting >= 0) return refuse(ALARM_ILLEGAL_DPRNT);
      at += 2;         // the end mark and the length byte
      if (at & 1) ++at;  // the padding to an even offset
      if (data[at] != ';') return refuse(ALARM_COMMAND_ON_DPRNT_LINE);
      break;
    }
    if (c == '#') {
      if (waiting >= 0) return refuse(ALARM_ILLEGAL_DPRNT);
      waiting = data[at + 1] | (data[at + 2] << 8);
      if (read_macro_variable(waiting, &value) != 0) return refuse(ALARM_ILLEGAL_MACRO_VARIABLE);
      at += 4;
      if (at >= item_end || data[at] != '[') return refuse(ALARM_ILLEGAL_DPRNT);
      continue;
    }
    if (c == '[') {
      if (waiting < 0) return refuse(ALARM_ILLEGAL_DPRNT);
      format_dprnt_value(value, data[at + 1], line + length);
      while (line[length]) ++length;
      waiting = -1;
      at += 2;
      continue;
    }
    if (c < 32 || c > 127 || !is_dprnt_plain_char(char(c)) || waiting >= 0) return refuse(ALARM_ILLEGAL_DPRNT);
    char out = char(c);
    if (out == '*') out = ' ';
    if (out >= 'a' && out <= 'z') out = char(out - 'a' + 'A');
    line[length++] = out;
    ++at;
  }
  line[length] = 0;
  send_serial_text(line);
  send_end_of_block();
  return at;
}
