// The LATHE's steps of the block parser's word routines (CNC thread): the
// axis check of an address letter, the scaling and storing of one address
// value (X, Y, Z, U, W, ",C" and ",R" in tenths of their unit, F with the
// scale of its stored form), a macro-call argument's value, and a word entry
// of the display record with the F scale after it. The common steps are in
// src/interpreter/block_parser.cpp. The MILL's forms are in
// src/interpreter/block_parser_mill.cpp. Owns nothing in battery-backed memory.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/travel_limits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_parser_internal.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/machine_functions.h"
#include "program/program_memory.h"

namespace {

constexpr int16_t F_SLOT = letter_slot('F'), N_SLOT = letter_slot('N');
constexpr int16_t P_SLOT = letter_slot('P'), Q_SLOT = letter_slot('Q'), A_SLOT = letter_slot('A');
constexpr int16_t C_SLOT = letter_slot('C');
constexpr int16_t polar_interpolation_code = 112;   // G112 of group 4
// Token bytes of the F and E words with five (0x7B, 0x7C) and six (0x7D-0x7F) decimals.
constexpr uint8_t TOKEN_F5 = 0x7B, TOKEN_E5 = 0x7C, TOKEN_F6 = 0x7D, TOKEN_F6_LONG = 0x7F;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// (|v| + 5) / 10 with the sign put back.
int64_t tenth_rounded(int64_t v) { return v < 0 ? -((-v + 5) / 10) : (v + 5) / 10; }

// The axis-disabled alarm of an axis that is not enabled, else 0.
int16_t axis_enable_alarm(int16_t axis) { return axis_disabled(axis) ? axis_disabled_alarm(axis) : int16_t(0); }

// Step 3: the axis a letter addresses must be enabled; 0 or an alarm number.
int16_t check_axis_letter(int16_t letter_index, int16_t axis) {
  if (modal_codes[GROUP_POLAR] == polar_interpolation_code && (axis == AXIS_X || axis == AXIS_Y)) {
    // In polar interpolation X and Y drive the C axis too.
    if (int16_t r = axis_enable_alarm(AXIS_C)) return r;
    return axis_enable_alarm(AXIS_X);
  }
  if (letter_index == A_SLOT && (modal_codes[GROUP_NONMODAL] == 76 || modal_codes[GROUP_MOTION] != 0)) return 0;
  if (int16_t r = axis_enable_alarm(axis)) return r;
  if (letter_index == C_SLOT && !is_c_axis_engaged()) return ALARM_C_AXIS_NOT_ENGAGED;
  return 0;
}

}  // namespace

int16_t check_letter_axis(int16_t letter_index) {
  const int16_t axis = letter_axis[letter_index];
  return axis >= 0 ? check_axis_letter(letter_index, axis) : int16_t(0);
}

int16_t store_word_value(int32_t* values, int16_t letter_index, uint8_t kind, int16_t item_class, int64_t v) {
  // 5. Units.
  if (!metric()) {
    if (item_class == 16 && kind == 48) v *= 10;
  } else if ((item_class == 32 || item_class == 48 || item_class == 50) && letter_index != N_SLOT &&
             letter_index != P_SLOT && letter_index != Q_SLOT) {
    v = tenth_rounded(v);
  }
  // 6. Store: the linear axes and ",C", ",R" in tenths; an F with its scale.
  if (is_tenths_letter(letter_index)) v *= 10;
  // Sound form: a value that does not fit the word is refused, never wrapped.
  if (v > INT32_MAX || v < INT32_MIN) return ALARM_RANGE_ERROR;
  values[letter_index] = int32_t(v);
  if (letter_index == F_SLOT) values[feed_scale_slot] = feed_word_scale;
  return 0;
}

int16_t macro_argument_value(int32_t value, int16_t letter_index, uint8_t kind, int16_t item_class, float* out) {
  const bool rotary = letter_index <= C_SLOT;
  int16_t scale_letter = rotary ? 'A' : 'X';
  double v = value;
  if (kind == 58 && item_class <= 8) v *= 10000;  // the local holds the integer as written
  if (!rotary && item_class == 16) v *= 10;
  if (rotary && (item_class == 32 || item_class == 2 || item_class == 8)) scale_letter = 'X';
  // Inch scaling forced: rotary decimals in 0.001, everything else in 0.0001.
  float f = 0;
  if (scale_address_value_to_float(int32_t(v), scale_letter, &f, -1) < 0) return ALARM_ILLEGAL_G65_PARAMETER;
  // The F and E words with five or six decimals.
  const uint8_t token = block_word_codes[letter_index];
  if (token == TOKEN_F5 || token == TOKEN_E5) f /= 10;
  else if (item_class == 48 || token == TOKEN_F6_LONG) f /= 100;
  *out = f;
  return 0;
}

int16_t set_feed_word_scale(uint8_t token) {
  if (token < TOKEN_F5 || token >= 0x80) feed_word_scale = 1;
  else if (token <= TOKEN_E5) feed_word_scale = 10;
  else if (token >= TOKEN_F6 && token <= TOKEN_F6_LONG) feed_word_scale = 100;
  return 0;
}

int16_t record_display_word(int16_t letter_index) {
  if (display_record_length + 7 > display_record_size) return -1;
  int32_t value = block_word_values[letter_index];
  if (metric() && address_letter_kinds[letter_index] == 48) value = metric_display_value(value);
  uint8_t* r = display_record_for_entry();
  r[display_record_length++] = uint8_t(letter_index + 21);
  std::memcpy(r + display_record_length, &value, 4);
  display_record_length = uint16_t(display_record_length + 4);
  if (letter_index == F_SLOT) {
    const int16_t scale = int16_t(block_word_values[feed_scale_slot]);
    std::memcpy(r + display_record_length, &scale, 2);
    display_record_length = uint16_t(display_record_length + 2);
  }
  return 0;
}

int16_t is_c_axis_engaged() { return c_axis_engaged ? int16_t(-1) : int16_t(0); }
