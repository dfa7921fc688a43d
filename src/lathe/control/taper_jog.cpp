// The lathe's handwheel (manual) axes and the handwheel taper (MANUAL JOG):
// X, Y and Z put into the handwheel state 15 by their jog keys, the
// two-phase jog-to-stop, the taper pairing in which one of X and Z follows
// the other along the taper angle (state 21) with the master's travel
// narrowed to where the follower meets its limits, the travel limits in
// controller counts with the diameter rule, and the turret jog command word.
#include <cmath>
#include <cstring>

#include "config.h"
#include "conversational/soft_stops.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/startup.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "executive/block_builders.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/motor_words.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

manual_axis_rec manual_axis_positions[3];
taper_setup_record taper_setup_rec;
int16_t last_taper_key;
int32_t jog_to_stop_phase;
int16_t jog_to_stop_wait;
int16_t jog_to_stop_axis;
int16_t jog_to_stop_key;
int32_t jog_start_positions[10];
int16_t tc_jog_command;

namespace {

constexpr int16_t AXIS_X_ = 0, AXIS_Z_ = 2;
constexpr int16_t KEY_TAPER_YP = 138, KEY_TAPER_YM = 139, KEY_TAPER_AP = 142, KEY_TAPER_AM = 143;
constexpr double degree_factor = 0.017453299835324287;  // pi / 180 as single precision gives it

void say(int16_t message) { show_message(get_message_text(message), -1); }
bool manual_jog_fitted() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
int32_t actual_counts(int16_t axis) { return axis_position_regs[axis][0].load(std::memory_order_relaxed); }
// The letter of an axis 0..8; -1 is "no axis" and has none.
char axis_letter(int16_t axis) { return axis >= 0 && axis < 9 ? "XYZABCUVW"[axis] : ' '; }

// The busy wait of about a third of a second on the tick count.
void wait_third_second() {
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks_per_second / 3) wait_pause_hw();
}

// The axis's servo words in its channel are its parameters' again: the P, D
// and I gains, MAX CURRENT and D*D GAIN, and the error limit from MAX ERROR
// unless the axis is still a handwheel axis.
void engage_manual_axis_servo(int16_t axis) {
  motor_channel_rec* ch = motor_channel(axis_channel(axis));
  if (ch == nullptr) return;
  for (const int16_t kind : {KIND_P_GAIN, KIND_D_GAIN, KIND_I_GAIN, KIND_MAX_CURRENT, KIND_DD_GAIN})
    ch->parameter_words[kind] = get_axis_parameter(kind, axis);
  ch->p_gain_word = int16_t(get_axis_parameter(KIND_P_GAIN, axis));
  ch->i_gain_word = int16_t(get_axis_parameter(KIND_I_GAIN, axis));
  if (axis_jog_states[axis] != LJOG_STATE_MANUAL)
    ch->parameter_words[KIND_MAX_ERROR] = get_axis_parameter(KIND_MAX_ERROR, axis);
}

bool any_xyz_in(int16_t state) {
  for (int16_t a = 0; a < 3; ++a)
    if (axis_jog_states[a] == state) return true;
  return false;
}

}  // namespace

void leave_manual_axis_mode() {
  if (!manual_jog_fitted()) return;
  reset_soft_stop_limits();
  for (int16_t a = 0; a < 3; ++a) {
    if (axis_jog_states[a] != LJOG_STATE_MANUAL && machine_ready.load() != 0) continue;
    axis_jog_states[a] = 0;
    engage_manual_axis_servo(a);
    if (is_program_cycle_active() == 0) {
      manual_axis_positions[a].previous = actual_counts(a);
      axis_targets[a] = counts_to_units(actual_counts(a), a);
    }
  }
}

int16_t enter_manual_axis_mode(int16_t key) {
  if (any_xyz_in(LJOG_STATE_TO_STOP) || !manual_jog_fitted()) return 0;
  if (!in_jog_mode()) {
    say(MESSAGE_WRONG_MODE);
    return 1;
  }
  if (key == 2 || key == 3 || key == 11 || key == 12) {
    const int16_t axis = key <= 3 ? AXIS_Z_ : AXIS_X_;
    if (axis_jog_states[axis] == LJOG_STATE_MANUAL) {
      lathe_select_jog_axis(axis_letter(axis), 0);
      engage_manual_axis_servo(axis);
    } else {
      lathe_select_jog_axis(axis_letter(axis), LJOG_STATE_MANUAL);
      for (int16_t a = 0; a < 10; ++a) jog_start_positions[a] = actual_counts(a);
      jog_to_stop_phase = 0;
      handle_axis = -1;
    }
    return 1;
  }
  if (key == KEY_TAPER_YP || key == KEY_TAPER_YM || key == KEY_TAPER_AP || key == KEY_TAPER_AM) {
    wait_third_second();
    taper_jog_key(key);
    return 1;
  }
  return 0;
}

void capture_jog_start_positions() {
  if (jog_to_stop_phase != 1) return;
  for (int16_t a = 0; a < 10; ++a) jog_start_positions[a] = actual_counts(a);
  clear_handle_words();
  jog_to_stop_phase = 2;
}

int16_t jog_manual_axis_to_stop(int16_t key) {
  if (!in_jog_mode()) return 0;
  int16_t axis;
  bool plus;
  switch (key) {
    case 136: axis = 2, plus = false; break;
    case 137: axis = 2, plus = true; break;
    case 138: axis = 1, plus = true; break;
    case 139: axis = 1, plus = false; break;
    case 140: axis = 0, plus = true; break;
    case 141: axis = 0, plus = false; break;
    default: return 0;
  }
  if (jog_to_stop_phase == 2) {
    // A capture clears the remembered axis: with none, there is no prompt to
    // show and nothing to move; the key is taken.
    if (jog_to_stop_axis < 0) return 1;
    if (axis != jog_to_stop_axis) {
      char line[48];
      format_string(line, "%s +%c %s -%c", "", axis_letter(jog_to_stop_axis), "", axis_letter(jog_to_stop_axis));
      show_message(line, -1);
      return 1;
    }
    const int32_t target = key == jog_to_stop_key ? manual_axis_positions[axis].committed : jog_start_positions[axis];
    axis_targets[axis] = counts_to_units(target, axis);
    queue_axis_jog_block(axis);
    jog_to_stop_wait = 1;
    jog_to_stop_phase = 1;
    return 1;
  }
  for (int16_t a = 0; a < 3; ++a)
    if (axis_jog_states[a] != 0) {
      say(MESSAGE_WAIT_OR_RESET);
      return 1;
    }
  const int32_t distance = units_to_counts(jog_index_distance()[axis], axis);
  const int32_t stop = actual_counts(axis) + (plus ? distance : -distance);
  manual_axis_positions[axis].committed = stop;
  jog_to_stop_axis = axis;
  jog_to_stop_key = key;
  axis_jog_states[axis] = LJOG_STATE_TO_STOP;
  return 1;
}

void taper_jog_key(int16_t key) {
  last_taper_key = key;
  const int32_t a = manual_mode_taper_angle();
  const int32_t w = par<LPAR_CHAMFER_SWITCH_ANG>();
  int16_t master, follower;
  int32_t angle;
  if (key == KEY_TAPER_YP || key == KEY_TAPER_YM) {
    if (a < w) follower = AXIS_X_, master = AXIS_Z_, angle = a;
    else follower = AXIS_Z_, master = AXIS_X_, angle = -a - 90000;
  } else if (key == KEY_TAPER_AP || key == KEY_TAPER_AM) {
    if (a < 90000 - w) follower = AXIS_Z_, master = AXIS_X_, angle = -a;
    else follower = AXIS_X_, master = AXIS_Z_, angle = a + 90000;
  } else {
    return;
  }
  leave_manual_axis_mode();
  setup_taper_jog(master, follower, angle);
  lathe_select_jog_axis(axis_letter(follower), LJOG_STATE_TAPER);
  lathe_select_jog_axis(axis_letter(master), LJOG_STATE_MANUAL);
}

int32_t taper_slope(int32_t angle, int16_t master, int16_t follower) {
  const double ratio_m = double(get_axis_parameter(KIND_RATIO, master));
  const double ratio_f = double(get_axis_parameter(KIND_RATIO, follower));
  if (ratio_m == 0.0) return 0;
  const double slope = 100000.0 * std::tan(double(angle) / 1000.0 * degree_factor) * ratio_f / ratio_m;
  // Angles at or near 90 degrees give a slope beyond 32 bits: it is held at the range's ends.
  if (!(slope < 2147483647.0)) return INT32_MAX;
  if (!(slope > -2147483648.0)) return INT32_MIN;
  return int32_t(slope);
}

int32_t taper_master_limit(int32_t limit) {
  const taper_setup_record& t = taper_setup_rec;
  if (t.slope == 0) return TAPER_NO_LIMIT;
  const int64_t m = int64_t(t.master_start) + int64_t(100000) * (int64_t(limit) - t.follower_start) / -int64_t(t.slope);
  if (m > INT32_MAX) return INT32_MAX;
  if (m < INT32_MIN) return INT32_MIN;
  return int32_t(m);
}

void setup_taper_jog(int16_t master, int16_t follower, int32_t angle) {
  taper_setup_record& t = taper_setup_rec;
  // 1.
  t.master = master;
  t.follower = follower;
  t.master_start = actual_counts(master);
  t.follower_start = actual_counts(follower);
  // 2.
  t.slope = taper_slope(angle, master, follower);
  // 3.
  convert_travel_limits_for_view(MJ_VIEW_MACHINE);
  for (int16_t a : {master, follower}) {
    manual_axis_positions[a].max_limit = controller_limit_max[a] > 0 ? 0 : controller_limit_max[a];
    const int32_t travel = -get_axis_parameter(KIND_MAX_TRAVEL, a);
    manual_axis_positions[a].min_limit = controller_limit_min[a] < travel ? travel : controller_limit_min[a];
  }
  // 4.
  const int32_t m_at_max = taper_master_limit(manual_axis_positions[follower].max_limit);
  const int32_t m_at_min = taper_master_limit(manual_axis_positions[follower].min_limit);
  // 5.
  manual_axis_rec& m = manual_axis_positions[master];
  if (t.slope < 0) {
    if (m_at_min > m.min_limit) m.min_limit = m_at_min;
    if (m_at_max < m.max_limit) m.max_limit = m_at_max;
  } else {
    if (m_at_max > m.min_limit) m.min_limit = m_at_max;
    if (m_at_min < m.max_limit) m.max_limit = m_at_min;
  }
}

int16_t taper_jog_key_code() { return last_taper_key; }

void refresh_taper_jog() {
  if (axis_jog_states[AXIS_X_] == LJOG_STATE_TAPER || axis_jog_states[AXIS_Z_] == LJOG_STATE_TAPER)
    taper_jog_key(last_taper_key);
}

int32_t follow_taper(int16_t axis) {
  const taper_setup_record& t = taper_setup_rec;
  const int64_t p64 = int64_t(t.follower_start) +
                      (int64_t(t.master_start) - actual_counts(int16_t(t.master))) * t.slope / 100000;
  const int32_t p = p64 > INT32_MAX ? INT32_MAX : p64 < INT32_MIN ? INT32_MIN : int32_t(p64);
  const int32_t before = manual_axis_positions[axis].position;
  manual_axis_positions[axis].position = p;
  manual_axis_positions[axis].previous = p;
  return p - before;
}

int32_t track_manual_axis(int16_t axis) {
  if (axis < 0 || axis > 2) return 0;
  manual_axis_rec& m = manual_axis_positions[axis];
  // The tick stands in for the controller's servo cycle: one step since the
  // last call keeps the position stored then, else the actual one is taken.
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  const int32_t actual = actual_counts(axis);
  const int32_t previous = now - m.track_tick == 1 ? m.previous : actual;
  m.track_tick = now;
  const int32_t max = controller_limit_max[axis] > 0 ? 0 : controller_limit_max[axis];
  const int32_t travel = -get_axis_parameter(KIND_MAX_TRAVEL, axis);
  const int32_t min = controller_limit_min[axis] < travel ? travel : controller_limit_min[axis];
  m.limited = int16_t(actual > max || actual < min);
  int32_t position = actual;
  if ((actual > max && actual > previous) || (actual < min && actual < previous)) {
    position = previous;
    engage_manual_axis_servo(axis);
  }
  m.position = position;
  m.previous = position;
  jog_start_positions[axis] = position;
  return position - previous;
}

int16_t get_tc_command_code() { return tc_jog_command; }

void check_turret_jog_state() {
  if (tc_jog_command != -1) return;
  // Armed: it ends once neither the device command nor the remote link carries a turret jog.
  if (controller_device_command.load() == 0 && remote_handle_present == 0) tc_jog_command = 0;
}

void finish_turret_jog_command() {
  tc_jog_command = 0;
  if (remote_handle_present != 0) {
    select_handle_axis('X');
  } else {
    axis_jog_states[AXIS_X_] = 0;
    axis_jog_states[AXIS_Z_] = 0;
  }
}

void reset_taper_jog_words() {
  for (auto& m : manual_axis_positions) m = manual_axis_rec{};
  taper_setup_rec = taper_setup_record{};
  last_taper_key = 0;
  jog_to_stop_phase = 0;
  jog_to_stop_wait = 0;
  jog_to_stop_axis = -1;
  jog_to_stop_key = 0;
  for (auto& p : jog_start_positions) p = 0;
  tc_jog_command = 0;
}
