// Reading the profile blocks of the stock-removal cycles (CNC thread): the
// item values, one block into a profile_element_rec (with the element ring
// and the type II table), the closing lines, the modes in force at a block,
// and the direction tracking across the cut.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/machine_keys.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/macro_variables.h"
#include "interpreter/block_parser.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/profile_internal.h"
#include "lathe/interpreter/stock_removal.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"

namespace {

constexpr int32_t range_limit_class16 = 8380000;  // the largest metric decimal of a linear letter, as the parser takes it
constexpr float macro_vacant = -16777215.0f;

// The direction tracking's own reading position and state.
struct tracking_rec {
  int32_t offset;            // next block to read
  reader_state reader;       // the reader's words as the tracking left them
  profile_element_rec last;  // the element read last
  int16_t direction;         // the recorded direction across the cut (0 none)
  int16_t pending_turn;      // a turn at an arc extreme, reported on the next call
  int16_t last_turn;         // the turn reported from the pending one
};
tracking_rec tracking;

int16_t sign_of(int32_t v) { return v > 0 ? int16_t(1) : v < 0 ? int16_t(-1) : int16_t(0); }

}  // namespace

profile_element_rec strk1, strk2;

// --- item values ---

int16_t read_item_value(int16_t item_class, int32_t offset, const uint8_t* data, int32_t* value) {
  int64_t v = item_class == 2    ? data[offset + 1]
              : item_class == 50 ? get_item_value32(data, offset + 1)
                                 : get_item_value24(data, offset + 1);
  if (item_class == 16 && v > range_limit_class16) return ALARM_RANGE_ERROR;
  if (get_setting(SETTING_DIMENSIONING) == 1) {
    const uint8_t code = data[offset];
    if ((item_class == 32 || item_class == 48 || item_class == 50) && !(code >= 0xEE && code <= 0xF1))
      v = v >= 0 ? (v + 5) / 10 : -((-v + 5) / 10);
  } else if (item_class == 16) {
    v *= 10;
  }
  *value = int32_t(v);
  return 0;
}

int16_t read_profile_value(int16_t item_class, int32_t offset, const uint8_t* data, int32_t* value) {
  int32_t v = 0;
  if (int16_t e = read_item_value(item_class, offset, data, &v)) return e;
  if (v > INT32_MAX / 10 || v < INT32_MIN / 10) return ALARM_RANGE_ERROR;
  *value = v * 10;
  return 0;
}

int16_t read_macro_item_value(int16_t, int32_t offset, const uint8_t* data, int32_t* value) {
  const int32_t n = data[offset + 1] | (data[offset + 2] << 8);
  if (validate_macro_variable(n) < 0) return ALARM_ILLEGAL_MACRO_VARIABLE;
  float v = macro_vacant;
  if (n == 0) {
    int32_t at = offset + 4;
    if (evaluate_macro_expression(data, &at, &v, 0.0f, 3) != 0) return ALARM_MACRO_VARIABLE_UNDEFINED;
  } else if (read_macro_variable(n, &v) < 0) {
    return ALARM_MACRO_VARIABLE_UNDEFINED;
  }
  if (v == macro_vacant) return ALARM_MACRO_VARIABLE_UNDEFINED;
  int32_t out = 0;
  if (scale_address_value_to_int(v * 10.0f, data[offset], &out) < 0) return ALARM_ILLEGAL_MACRO_ADDRESS;
  *value = out;
  return 0;
}

// --- one element ---

int16_t read_profile_element(int32_t offset, const char* buffer) {
  profile_element.centre_i = profile_element.centre_k = profile_element.radius = 0;
  profile_element.element_flags = 0;
  profile_element.source_offset = offset;
  block_letters = 0;
  if (int16_t e = walk_profile_block(offset, buffer, 0)) return e;
  // The block's text, shown with an alarm of the cycle.
  if (profile_block_end + 2 <= profile_buffer_limit(buffer) && buffer[offset] == '@')
    block_to_text(offset, -1, 0, reinterpret_cast<const uint8_t*>(buffer));
  if ((block_letters & PROFILE_AXIS_WORDS) == 0) return -1;
  if (block_letters & letter_bit('R')) {
    profile_element.element_flags |= PROFILE_BY_RADIUS;
  } else if (block_letters & (letter_bit('I') | letter_bit('K'))) {
    default_i = profile_element.centre_i;
    default_k = profile_element.centre_k;
  }
  profile_element.kind = profile_motion_code;
  profile_element.x_end = current_x;
  profile_element.z_end = current_z;
  if (ring_enabled) {
    element_ring[ring_head] = profile_element;
    ring_head = int16_t((ring_head + 1) % profile_ring_size);
    if (++elements_read >= profile_element_limit) return LALARM_MAX_PQ_BLOCKS;
  }
  if (type2_table_enabled && type2_count < type2_table_size) type2_elements[type2_count++] = profile_element;
  return 0;
}

void scan_profile_modes(const char* data) {
  int32_t at = profile_p_offset;
  const int32_t size = profile_buffer_limit(data);
  while (at >= 0 && at < profile_read_offset && at < size && data[at] == '@') {
    const int32_t end = scan_block_codes(at, data);
    if (end < 0) return;
    at = end + 2;
  }
}

int32_t profile_start_offset() { return profile_p_offset; }

// --- the closing lines ---

namespace {
int16_t close_profile(bool g71) {
  if (elements_read >= profile_element_limit - 1) return cancel_cycle_type2_alarm(LALARM_MAX_PQ_BLOCKS);
  const profile_element_rec& previous = element_ring[(ring_head + profile_ring_size - 1) % profile_ring_size];
  profile_element_rec e{};
  e.kind = 1;
  e.x_start = previous.x_end;
  e.z_start = previous.z_end;
  e.x_end = g71 ? start_x : previous.x_end;
  e.z_end = g71 ? previous.z_end : start_z;
  e.source_offset = profile_q_offset;
  element_ring[ring_head] = e;
  if (type2_table_enabled && type2_count < type2_table_size) {
    if (type2_first_x_turn < 0) type2_first_x_turn = type2_count;
    type2_elements[type2_count++] = e;
  }
  ++elements_read;
  ring_head = int16_t((ring_head + 1) % profile_ring_size);
  return 0;
}
}  // namespace

int16_t close_profile_g71() { return close_profile(true); }
int16_t close_profile_g72() { return close_profile(false); }

// --- the direction across the cut ---

int16_t read_next_motion_element(const char* buffer, int32_t* offset) {
  const int16_t ring = ring_enabled, table = type2_table_enabled;
  ring_enabled = type2_table_enabled = 0;
  const int32_t x0 = current_x, z0 = current_z;
  int16_t result = -1;
  const int32_t size = profile_buffer_limit(buffer);
  while (*offset >= 0 && *offset <= profile_q_offset && *offset < size && buffer[*offset] == '@') {
    const int16_t r = read_profile_element(*offset, buffer);
    *offset = profile_block_end + 2;
    if (r == 0) {
      result = 0;
      break;
    }
    if (r > 0) break;
  }
  ring_enabled = ring;
  type2_table_enabled = table;
  if (result == 0) {
    profile_element.x_start = x0;
    profile_element.z_start = z0;
  }
  return result;
}

// The turn that matters is the one across the passes: G71 cuts along Z, and
// its profile turns in X where it leaves a trough (X for G71, Z for G72, as
// the corner at an arc extreme and the finishing adjustment take it). A G71
// profile never turns in Z, so tracking Z there would leave the allowance on
// one side for the whole pass.
int16_t track_profile_direction(int16_t op, int16_t g_code, const char* buffer) {
  if (op == 3) return tracking.last_turn;
  // The tracking reads with its own reader words; the cycle's are kept.
  reader_state cycle_reader;
  save_reader_state(&cycle_reader);
  int16_t result = 0;
  if (op == 1) {
    tracking.pending_turn = tracking.last_turn = 0;
    tracking.direction = 0;
    tracking.offset = profile_p_offset;
    current_x = start_x;
    current_z = start_z;
    profile_motion_code = 0;
    profile_distance_mode = 90;
    strk1 = strk2 = profile_element_rec{};
    if (read_next_motion_element(buffer, &tracking.offset) == 0) {
      tracking.last = profile_element;
      strk2 = profile_element;
      tracking.direction = g_code == 71 ? sign_of(profile_element.x_end - profile_element.x_start)
                                        : sign_of(profile_element.z_end - profile_element.z_start);
    }
    save_reader_state(&tracking.reader);
    // The pass starts with the allowance of the P side (far), which the first
    // turn out of the material swaps for the near one, as the corner there
    // assumes. Sound form for G72 as well: starting it on the near side would
    // leave the allowance inside every trough wall.
    if (g_code == 71) stock_removal.finish_allowance_z = z_allowance_far;
    else stock_removal.finish_allowance_x = x_allowance_far;
  } else if (op == 2) {
    if (tracking.pending_turn != 0) {
      // The turn at an arc's extreme, as the direction after it: the corner
      // there is worked out with the same sign (a bottom when it differs
      // from the cut's direction across, a peak when it is that direction).
      result = tracking.pending_turn;
      tracking.last_turn = tracking.pending_turn;
      tracking.pending_turn = 0;
    } else {
      tracking.last_turn = 0;
      restore_reader_state(tracking.reader);
      if (tracking.offset <= profile_q_offset && read_next_motion_element(buffer, &tracking.offset) == 0) {
        profile_element_rec e = profile_element;
        tracking.last = e;
        strk1 = strk2;
        strk2 = e;
        int16_t direction = 0;
        int32_t ex = INT32_MIN, ez = INT32_MIN;
        int16_t extreme = 0;
        if (e.kind == 2 || e.kind == 3)
          extreme = g_code == 71 ? arc_x_extreme(e, &ex, &ez) : arc_z_extreme(e, &ex, &ez);
        if (extreme != 0 && ex != INT32_MIN) {
          // The arc turns inside: the turn at its extreme is reported on the
          // next call, as the direction from the extreme to the end. Its first
          // half may already run against the direction so far (a groove whose
          // falling wall is the arc): that turn is at the arc's start, now.
          const int16_t before = g_code == 71 ? sign_of(ex - e.x_start) : sign_of(ez - e.z_start);
          direction = g_code == 71 ? sign_of(e.x_end - ex) : sign_of(e.z_end - ez);
          if (before != 0 && tracking.direction != 0 && before != tracking.direction) result = before;
          tracking.pending_turn = direction != 0 ? direction : extreme;
        } else {
          direction = g_code == 71 ? sign_of(e.x_end - e.x_start) : sign_of(e.z_end - e.z_start);
          if (direction != 0 && tracking.direction != 0 && direction != tracking.direction) result = direction;
        }
        if (direction != 0) tracking.direction = direction;
      }
      save_reader_state(&tracking.reader);
    }
  }
  restore_reader_state(cycle_reader);
  return result;
}

void reset_profile_tracking_words() {
  std::memset(&tracking, 0, sizeof tracking);
  strk1 = strk2 = profile_element_rec{};
}
