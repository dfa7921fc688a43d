// The MILL's word routines of the block parser: the per-block reset, the
// check and scaling of one address value, a macro-call argument and a word
// entry of the display record. The LATHE has its own forms
// (src/lathe/interpreter/address_words.cpp). CNC thread.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "interpreter/read_ahead.h"
#include "interpreter/scaling_rotation.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"

namespace {

constexpr int16_t L_SLOT = letter_slot('L'), F_SLOT = letter_slot('F'), N_SLOT = letter_slot('N');
constexpr int32_t metric_decimal_limit = 8380000;  // largest metric-format decimal of a linear letter

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool is_decimal_class(int16_t item_class) { return item_class > 8; }
// (|v| + 5) / 10 with the sign put back.
int32_t tenth_rounded(int32_t v) { return v < 0 ? -((-int64_t(v) + 5) / 10) : int32_t((int64_t(v) + 5) / 10); }

}  // namespace

void begin_block_parse() {
  const int16_t w = motion_queue_write_index.load();
  motion_queue[w].flags = BLOCK_BEGIN;
  if (get_setting(SETTING_G91_NON_MODAL)) modal_codes[GROUP_DISTANCE] = 90;
  modal_codes[GROUP_NONMODAL] = -1;
  modal_codes[GROUP_MACRO_CALL] = -1;
  block_word_values[L_SLOT] = 1;
  if (modal_codes[GROUP_FEED_MODE] == 93) block_word_values[F_SLOT] = 0;
  std::memset(block_word_counts, 0, sizeof block_word_counts);
  block_axis_mask = 0;
  std::memset(block_group_counts, 0, sizeof block_group_counts);
  remember_block_words();
  p_word_decimal_flag = 0;
  spindle_words_suppressed = 0;
  clear_display_record();
  macro_arg_total = 0;
  motion_queue[w].marks = int16_t(motion_queue[w].marks | run_mode_marks);
}


int16_t store_block_word(int32_t* values, int16_t letter_index, int32_t value, int16_t item_class,
                         int16_t macro_mode) {
  if (letter_index < 0 || letter_index >= letter_slot_count) return ALARM_UNKNOWN_CODE;
  const uint8_t kind = address_letter_kinds[letter_index];
  if (kind == 0) return ALARM_UNKNOWN_CODE;
  // 1. A non-argument letter of a macro call keeps its raw value.
  if (macro_mode) {
    if (macro_arg_kind_table[letter_index] != 0 || is_decimal_class(item_class)) return ALARM_ILLEGAL_G65_PARAMETER;
    values[letter_index] = value;
    return 0;
  }
  // 2. By the letter's kind.
  int64_t v = value;
  switch (kind) {
    case 2:  // D G H M T: integers only
      if (is_decimal_class(item_class)) return ALARM_INVALID_ADDRESS_FORMAT;
      if (item_class != 2 && item_class != 8) return ALARM_RANGE_ERROR;
      break;
    case 8:  // L N O S
      if (is_decimal_class(item_class) && letter_index != N_SLOT) return ALARM_INVALID_ADDRESS_FORMAT;
      if (v >= 100000000) return ALARM_RANGE_ERROR;
      break;
    case 16:  // A B C
    case 24:  // P
      if (item_class == 32) return ALARM_INVALID_ADDRESS_FORMAT;
      break;
    case 48:
      if (item_class == 16 && v > metric_decimal_limit) return ALARM_RANGE_ERROR;
      if (letter_index == F_SLOT && item_class <= 8) {
        static constexpr int32_t integer_f_scale[5] = {1, 10000, 1000, 100, 10};
        int32_t k = get_setting(SETTING_SCALE_INTEGER_F);
        v *= integer_f_scale[k >= 1 && k <= 4 ? k : 0];
        if (metric()) v /= 10;
        // Sound form: a scaled F that does not fit the word is refused, never wrapped.
        if (v > INT32_MAX || v < INT32_MIN) return ALARM_RANGE_ERROR;
      }
      break;
    default:
      return ALARM_UNKNOWN_CODE;
  }
  // 3. Units.
  if (metric()) {
    if ((item_class == 32 || item_class == 50) && kind != 16) v = tenth_rounded(int32_t(v));
  } else if (item_class == 16 && kind == 48) {
    v *= 10;
  }
  // 4. Store; an F is checked against the feed limits at once.
  values[letter_index] = int32_t(v);
  if (letter_index == F_SLOT) {
    int16_t r = check_feed_word(0);
    if (r < 0) return int16_t(-r);
  }
  return 0;
}

int16_t store_macro_argument(int16_t local_number, int32_t value, int16_t letter_index, int16_t item_class) {
  if (repeat_counts[call_stack_depth] > 0) return 0;  // a repeated call keeps its first arguments
  if (letter_index < 0 || letter_index >= letter_slot_count) return ALARM_ILLEGAL_G65_PARAMETER;
  const uint8_t kind = macro_arg_kind_table[letter_index];
  if (kind == 0) return ALARM_ILLEGAL_G65_PARAMETER;
  double v = value;
  if (kind == 58 && item_class <= 8) v *= 10000;  // the local holds the integer as written
  const bool rotary = letter_index <= letter_slot('C');
  if (!rotary && item_class == 16) v *= 10;
  // Inch scaling forced: rotary decimals in 0.001, everything else in 0.0001.
  if (rotary && item_class != 2 && item_class != 8 && item_class != 32) v /= 1000;
  else v /= 10000;
  macro_local_vars[macro_local_level + 1][local_number] = float(v);
  return 0;
}

int16_t record_display_word(int16_t letter_index) {
  if (letter_index > 25) return 0;
  if (display_record_length > display_record_size - 5) return ALARM_DISPLAY_QUEUE_RECORD_FULL;
  int32_t value = block_word_values[letter_index];
  if (letter_index == L_SLOT) value = repeat_counts[call_stack_depth];
  else if (metric() && address_letter_kinds[letter_index] == 48) value = metric_display_value(value);
  uint8_t* r = display_record_for_entry();
  r[display_record_length++] = uint8_t(letter_index + 21);
  std::memcpy(r + display_record_length, &value, 4);
  display_record_length = uint16_t(display_record_length + 4);
  return 0;
}

