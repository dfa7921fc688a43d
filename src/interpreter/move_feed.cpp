// The feed of interpolated moves (CNC thread). A feed is F x count length /
// path length: counts per minute along the path. The division by 16 before
// and the multiplication by 16 after the 64-bit step make it a multiple of 16
// counts per minute, the controller's feed resolution.
#include "interpreter/move_feed.h"

#include <cmath>

#include "emulator/hw_hooks.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"

int32_t axis_move_counts[10];
int32_t max_feed_words[2];
int32_t last_path_speed_bound;

namespace {

constexpr int16_t KIND_MAX_SPEED = 7;
constexpr int16_t PAR_MAX_FEED_DEG = 298;       // MAX FEED (DEG/MIN)
constexpr int32_t min_feed_units = 500;         // rescaled feeds stay at or above the counts of 500 units of X
constexpr int32_t path_speed_word_count = 60000;
constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE]; }
int32_t spindle_word() { return block_word_values[letter_slot('S')]; }

}  // namespace

int64_t maximum_feed_units() {
  // MAX FEED is in inches per minute; internal units are 0.0001 in or 0.001 mm.
  return int64_t(par<PAR_MAX_FEED>()) * (metric() ? 25400 : 10000);
}

int16_t check_feed_word(int16_t result) {
  const int64_t f = block_word_values[letter_slot('F')];
  if (f <= 0) return FEED_NONE;
  if (feed_mode() == 93) return result;
  const int64_t per = feed_mode() == 95 ? spindle_word() : 1;
  return f * per > maximum_feed_units() ? FEED_ABOVE_MAXIMUM : result;
}

int16_t set_move_feed(motion_block_rec* block, int16_t code, int16_t axis, int32_t f) {
  const int32_t path16 = block->length_2;
  block->length_2 = path16 >> 4;
  if (f < 1) return FEED_NONE;
  int64_t feed;
  if (path16 == 0) {
    // Rotary or non-path axes only: F is taken in the axis's units.
    feed = map_units_to_counts(MAP_INTERPRETER, f, axis);
  } else if (feed_mode() == 93) {
    feed = int64_t(f) * block->value / (metric() ? 1000 : 10000);
  } else {
    feed = int64_t(f) * block->value / path16 * 16;
  }
  if (feed_mode() == 95) feed *= spindle_word();
  // Sound form: a feed that does not fit the word is the largest feed, never a wrapped one.
  block->feed = feed > INT32_MAX || feed < 0 ? INT32_MAX : int32_t(feed);
  // Sound form: a rapid carried out as a feed move (code 218) runs at the
  // rapid feed; the axes' speed limits bound it, not the programmable maximum.
  if (feed_mode() != 93 && code != CODE_HIGH_SPEED_RAPID) {
    const int64_t per = feed_mode() == 95 ? spindle_word() : 1;
    if (int64_t(f) * per > maximum_feed_units()) return FEED_ABOVE_MAXIMUM;
  }
  limit_path_speed(block);
  return code;
}

void rescale_move_feed(int16_t slot, int32_t count_length, int32_t path_length) {
  motion_block_rec& r = motion_queue[slot];
  const int32_t c0 = r.value, l0 = r.length_2;
  r.value = count_length;
  r.length_2 = path_length;
  r.radius = path_length;
  if (c0 != 0 && l0 != 0 && count_length != 0 && path_length != 0) {
    double feed = double(r.feed) * count_length / c0;
    if (feed_mode() != 93) feed = feed * l0 / path_length;
    const double low = units_to_counts(min_feed_units, AXIS_X);
    const double high = units_to_counts(int32_t(std::min<int64_t>(maximum_feed_units(), INT32_MAX)), AXIS_X);
    feed = std::round(feed);
    if (feed > high) feed = high;
    if (feed < low) feed = low;
    r.feed = int32_t(feed);
  }
  limit_path_speed(&r);
}

void limit_path_speed(motion_block_rec* block) {
  store_block_max_feed(*block);
  last_path_speed_bound = path_speed_unbounded;
  if (block->value == 0) return;
  int32_t bound = path_speed_unbounded;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    const int32_t counts = axis_move_counts[a] < 0 ? -axis_move_counts[a] : axis_move_counts[a];
    if (block->kind[a] == 0 || counts == 0) continue;
    // A linear axis mapped onto a rotary axis is limited by that rotary axis.
    int16_t limit_axis = a;
    if (a == cylindrical_map.linear_axis && !force_machine_coordinates && cylindrical_map.rotary_axis != 0)
      limit_axis = cylindrical_map.rotary_axis;
    int64_t d = int64_t(get_axis_parameter(KIND_MAX_SPEED, limit_axis)) * 60;
    const int32_t deg = par<PAR_MAX_FEED_DEG>();
    if (deg != 0 && (limit_axis == AXIS_A || limit_axis == AXIS_B)) {
      int64_t f = get_axis_parameter(KIND_RATIO, limit_axis);
      const int32_t sw = axis_switches(limit_axis);
      if (sw & SW_SCALE_FACT_X) f /= 2 * ((uint32_t(sw) >> 30) & 3) + 3;
      f *= deg;
      if (f < d) d = f;
    }
    if (d < int64_t(bound) * counts / block->value) bound = int32_t(d * block->value / counts);
  }
  last_path_speed_bound = bound;
  if (bound != path_speed_unbounded) send_motion_word_hw(bound, path_speed_word_count, max_feed_words[0]);
}

void reset_move_feed_words() {
  for (auto& c : axis_move_counts) c = 0;
  max_feed_words[0] = max_feed_words[1] = 0;
  last_path_speed_bound = 0;
}
