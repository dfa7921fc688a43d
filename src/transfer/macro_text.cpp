// The macro-variable text: the stored common variables #100-#199,
// #500-#699 and #800-#999 one per line with six decimals (LATHE: then the
// bar feeder's #3100-#3113 and the parts loader's #3200-#3213), and the
// check line N9999. CNC thread.
#include <cstring>

#include "emulator/host.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/control_utilities.h"
#include "executive/settings_access.h"
#include "interpreter/macro_variables.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/screen_pass.h"
#include "transfer/table_texts.h"
#ifndef ZELK_MILL
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#endif

namespace {

constexpr int16_t macro_text_values = 500;
constexpr int16_t macro_text_most_numbers = 529;  // N words a text may carry
// "%f" writes at most 39 integer digits for a float; a longer part is out of range.
constexpr int16_t macro_integer_digit_limit = 39;

// The index in macro_common_vars of variable n, -1 for a number outside the three ranges.
int16_t macro_text_index(int32_t n) {
  if (n >= 100 && n <= 199) return int16_t(n - 100);
  if (n >= 500 && n <= 699) return int16_t(n - 400);
  if (n >= 800 && n <= 999) return int16_t(n - 500);
  return -1;
}
// LATHE: the bar feeder's and the parts loader's variables the text carries.
constexpr int32_t bar_feeder_first = 3100, bar_feeder_last = 3113;
constexpr int32_t parts_loader_first = 3200, parts_loader_last = 3213;
bool is_device_variable(int32_t n) {
  return is_lathe && ((n >= bar_feeder_first && n <= bar_feeder_last) || (n >= parts_loader_first && n <= parts_loader_last));
}
void store_device_variable(int32_t n, float value) {
#ifndef ZELK_MILL
  if (n <= bar_feeder_last) set_bar_feeder_variable(n, value, 1);
  else set_parts_loader_variable(n, value, 1);
#else
  (void)n, (void)value;
#endif
}
int16_t write_device_variables(text_line_writer put) {
#ifndef ZELK_MILL
  char line[96];
  for (int32_t n = bar_feeder_first; n <= bar_feeder_last; ++n) {
    format_string(line, "N%3d V%f", n, double(get_bar_feeder_variable(n)));
    if (put(line) != 0) return -1;
  }
  for (int32_t n = parts_loader_first; n <= parts_loader_last; ++n) {
    format_string(line, "N%3d V%f", n, double(get_parts_loader_variable(n)));
    if (put(line) != 0) return -1;
  }
#else
  (void)put;
#endif
  return 0;
}

int16_t macro_text_number(int16_t index) {
  return int16_t(index < 100 ? index + 100 : index < 300 ? index + 400 : index + 500);
}

// A value word being read: integer digits, fraction digits, sign.
struct value_word_rec {
  double integer = 0, fraction = 0, scale = 1;
  int16_t integer_digits = 0;
  bool negative = false, point = false;
};
float value_of(const value_word_rec& v) {
  const double magnitude = v.integer + v.fraction / v.scale;
  return float(v.negative ? -magnitude : magnitude);
}

// The value the reader stores for the text the writer writes for value.
float stored_form(float value) {
  char text[64];
  format_string(text, "%f", double(value));
  value_word_rec v;
  for (const char* p = text; *p; ++p) {
    if (*p == '-') v.negative = true;
    else if (*p == '.') v.point = true;
    else if (*p >= '0' && *p <= '9') {
      if (v.point) v.fraction = v.fraction * 10 + (*p - '0'), v.scale *= 10;
      else v.integer = v.integer * 10 + (*p - '0');
    }
  }
  return value_of(v);
}

uint16_t check_value_of(const float* words) {
  return crc16_words(reinterpret_cast<const uint8_t*>(words), int32_t(bbu::macro_common_var_words * 4), 0);
}

// What one read has seen so far.
struct macro_read_rec {
  int32_t numbers_seen;
  bool check_seen;
  uint16_t check_value;
  bool check_out_of_range;  // the check line's value is beyond any check word
  int16_t last_stored;  // variable number, 0 none
};

// One line after the first '%'.
void scan_macro_line(const char* line, macro_read_rec* read) {
  enum { none, number_word, value_word } word = none;
  int32_t number = 0;
  bool number_seen = false;
  value_word_rec value;
  const bool complete = scan_table_line(
      line, "NV0123456789-.",
      [&](char c) {
        if (c == 'N') {
          word = number_word, number = 0, number_seen = true;
          if (++read->numbers_seen > macro_text_most_numbers) {
            post_alarm(ALARM_RS232_NUMBER_RANGE);
            return false;
          }
        } else if (c == 'V') {
          word = value_word, value = value_word_rec{};
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
          if (word == none) {
            post_alarm(ALARM_RS232_MISSING_CODE);
            return false;
          }
          if (word == number_word) {
            if (c == '-' || c == '.') {
              post_alarm(ALARM_FILE_INVALID_N_CODE);
              return false;
            }
            if (number < 100000) number = number * 10 + (c - '0');
            return true;
          }
          if (c == '-') {
            // Only a leading '-' gives the sign.
            if (value.negative || value.integer_digits || value.point) {
              post_alarm(ALARM_FILE_INVALID_V_CODE);
              return false;
            }
            value.negative = true;
          } else if (c == '.') {
            if (value.point) {
              post_alarm(ALARM_FILE_INVALID_V_CODE);
              return false;
            }
            value.point = true;
          } else if (value.point) {
            if (value.scale < 1e15) value.fraction = value.fraction * 10 + (c - '0'), value.scale *= 10;
          } else {
            value.integer = value.integer * 10 + (c - '0');
            // Sound form: integer parts up to what "%f" writes come back; only longer ones are refused.
            if (++value.integer_digits > macro_integer_digit_limit) {
              post_alarm(ALARM_RS232_NUMBER_RANGE);
              return false;
            }
          }
        }
        return true;
      },
      [&] { word = none; });
  if (!complete || !number_seen) return;
  if (number == 9999) {
    read->check_seen = true;
    // The check word is 16 bits: a check value beyond a 32-bit number is
    // taken as one that cannot match (it reads back as no word at all).
    const double check = value.negative ? -value.integer : value.integer;
    if (check >= -2147483648.0 && check <= 2147483647.0) {
      read->check_value = uint16_t(int32_t(check));
    } else {
      read->check_out_of_range = true;
    }
    return;
  }
  if (is_device_variable(number)) {
    store_device_variable(number, value_of(value));
    read->last_stored = int16_t(number);
    return;
  }
  const int16_t index = macro_text_index(number);
  if (index < 0) {
    post_alarm(ALARM_FILE_INVALID_N_CODE);
    return;
  }
  macro_common_vars[index] = value_of(value);
  read->last_stored = int16_t(number);
}

}  // namespace

uint16_t macro_variables_check_value() { return check_value_of(macro_common_vars); }

int16_t write_macro_variables_text(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  char line[96];
  if (put("(MACRO VARIABLES)") != 0) return -1;
  format_string(line, "(%s %s %s)", get_version_text(), build_stamp[0], build_stamp[1]);
  if (put(line) != 0) return -1;
  format_string(line, "(S/N %ld)", get_setting(SETTING_SERIAL_NUMBER));
  if (put(line) != 0) return -1;
  for (int16_t i = 0; i < macro_text_values; ++i) {
    format_string(line, "N%3d V%f", macro_text_number(i), double(macro_common_vars[i]));
    if (put(line) != 0) return -1;
  }
  if (is_lathe && write_device_variables(put) != 0) return -1;
  // The check value covers the values as the reader stores them back after
  // the six-decimal rounding, so a text read back agrees with its check line.
  float as_read[bbu::macro_common_var_words];
  std::memcpy(as_read, macro_common_vars, sizeof as_read);
  for (int16_t i = 0; i < macro_text_values; ++i) as_read[i] = stored_form(as_read[i]);
  format_string(line, "N9999 V%hu", check_value_of(as_read));
  return put(line);
}

int16_t receive_macro_variables(int16_t dest) {
  macro_read_rec read{};
  receive_text_line(dest, 0, 0);
  read_framed_text(dest, false, [](int16_t, void* r) {
    scan_macro_line(token_text_buffer, static_cast<macro_read_rec*>(r));
    return true;
  }, &read);
  receive_text_line(dest, 2, 0);
  if (read.last_stored) set_table_size_class(read.last_stored);
  mark_page_for_redraw(-1);
  if (read.check_seen && (read.check_out_of_range || read.check_value != macro_variables_check_value()))
    post_alarm(ALARM_MACRO_VARIABLE_FILE_CRC);
  return 0;
}
