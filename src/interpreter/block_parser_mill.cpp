// The MILL's steps of the block parser's word routines: an address value in
// the axis unit and stored, a macro-call argument's value, and a word entry
// of the display record. The common steps are in block_parser.cpp; the
// LATHE has its own forms (src/lathe/interpreter/address_words.cpp). CNC thread.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_parser_internal.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "interpreter/read_ahead.h"
#include "interpreter/scaling_rotation.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"

namespace {

constexpr int16_t L_SLOT = letter_slot('L'), F_SLOT = letter_slot('F');

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
// (|v| + 5) / 10 with the sign put back.
int32_t tenth_rounded(int32_t v) { return v < 0 ? -((-int64_t(v) + 5) / 10) : int32_t((int64_t(v) + 5) / 10); }

}  // namespace

int16_t store_word_value(int32_t* values, int16_t letter_index, uint8_t kind, int16_t item_class, int64_t v) {
  // 5. Units.
  if (metric()) {
    if ((item_class == 32 || item_class == 50) && kind != 16) v = tenth_rounded(int32_t(v));
  } else if (item_class == 16 && kind == 48) {
    v *= 10;
  }
  // 6. Store; an F is checked against the feed limits at once.
  values[letter_index] = int32_t(v);
  if (letter_index == F_SLOT) {
    int16_t r = check_feed_word(0);
    if (r < 0) return int16_t(-r);
  }
  return 0;
}

int16_t macro_argument_value(int32_t value, int16_t letter_index, uint8_t kind, int16_t item_class, float* out) {
  double v = value;
  if (kind == 58 && item_class <= 8) v *= 10000;  // the local holds the integer as written
  const bool rotary = letter_index <= letter_slot('C');
  if (!rotary && item_class == 16) v *= 10;
  // Inch scaling forced: rotary decimals in 0.001, everything else in 0.0001.
  if (rotary && item_class != 2 && item_class != 8 && item_class != 32) v /= 1000;
  else v /= 10000;
  *out = float(v);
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

