// The lathe's jog handle: the jog state of an axis, the handle axis and its
// step, the controller's counts and rate of a click, the remote handle's axis
// and step selectors, the handle's moves of an auxiliary axis and, on this
// host, of the handle axis itself.
#include <cctype>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "executive/block_builders.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/program_run.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"

int16_t last_handle_axis;
int16_t handle_step_scaled;
int32_t handle_counts_per_click;
int32_t handle_rate;
// The two handle baselines are separate: move_handle_axis_by_clicks advances this one and
// send_aux_handle_move the next, so clicks taken by one mover still count as new for the other.
int32_t handle_count_seen;
int32_t aux_handle_count_last;
int16_t remote_handle_present;

namespace {

constexpr char axis_letters[9] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W'};

void say(int16_t message) { show_message(get_message_text(message), -1); }
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
bool aux_axes_fitted() { return get_setting(SETTING_AUX_AXIS_NUMBER) > 0; }

// Axis number of a handle letter, -1 for any other.
int16_t letter_axis(int16_t letter) {
  // Matches capitals only, which is why start_handle_jog uppercases a typed character before
  // passing it on.
  for (int16_t a = 0; a < 9; ++a)
    if (axis_letters[a] == letter) return a;
  return -1;
}

// The step converted with a 64-bit intermediate; above 100 a quarter of the
// fixed-point factor, times 4, keeps the product within 32 bits.
int32_t step_counts(int32_t step, int16_t axis) {
  // Callers must pass handle_step_scaled as the step, because the factor is chosen on that word. A
  // step of 500 is converted as 8,192,000 and the result multiplied by 4; a step of 50 is
  // converted directly as 3,276,800.
  if (handle_step_scaled > 100) return units_to_counts(step * 16384, axis) * 4;
  return units_to_counts(step * 65536, axis);
}

}  // namespace

// Returns 0 for success and refusal alike; a refusal shows a message and leaves axis_jog_states
// untouched. Only the named axis changes, so another axis already in a jog state stays in it.
int16_t lathe_select_jog_axis(int16_t letter, int16_t state) {
  const int16_t axis = letter_axis(letter);
  if (axis < 0) {
    say(MESSAGE_INVALID_AXIS);
    return 0;
  }
  bool ok;
  if (axis <= 5) {
    ok = axis_selectable(axis) != 0;
    if (axis == 4) ok = ok && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0;
  } else {
    ok = !axis_disabled(axis) && !axis_unavailable(axis);
    // V can take a jog state only while no auxiliary axis is set; otherwise select_handle_axis
    // treats the letter as the auxiliary selection.
    if (axis == 7) ok = ok && get_setting(SETTING_AUX_AXIS_NUMBER) == 0;
  }
  if (!ok) {
    say(MESSAGE_DISABLED_AXIS);
    return 0;
  }
  axis_jog_states[axis] = state;
  return 0;
}

// B is the exception: when unavailable it can still be jogged if the simple-tailstock bit is set,
// and axis_disabled is then not consulted.
int16_t axis_available_for_jog(int16_t axis) {
  if (axis == 4 && axis_unavailable(axis)) return (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0;
  if (axis_unavailable(axis)) return 0;
  return !axis_disabled(axis);
}

// Resolves the letter to an axis, checks it, then recomputes the step words. A refusal sets
// handle_axis to -1 and returns before handle_step_scaled, the counts and the rate are touched, so
// those keep their earlier values.
void select_handle_axis(int16_t letter) {
  // 1.
  leave_manual_axis_mode();
  // 2.
  bool aux_selection = false;
  const int16_t by_letter = letter_axis(letter);
  if (by_letter >= 0) {
    handle_axis = by_letter;
    if (by_letter == 4) last_handle_axis = 4;
    if (by_letter == 7 && aux_axes_fitted()) aux_selection = true;
  } else if (letter == LHANDLE_LETTER_NONE) {
    say(MESSAGE_DISABLED_AXIS);
    handle_axis = -1;
    return;
  } else {
    // Any other character, such as the blank from apply_remote_jog_step, takes the lowest-numbered
    // axis in the handle state. If there is none, handle_axis keeps its previous value and goes
    // through the checks below.
    static constexpr int16_t order[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int16_t a : order)
      if (axis_jog_states[a] == JOG_STATE_HANDLE) {
        handle_axis = a;
        break;
      }
  }
  // Runs before the checks, so an axis refused below is still remembered. B is recorded only when
  // named by letter, not when the scan found it.
  if (handle_axis != 4 && handle_axis >= 0) last_handle_axis = handle_axis;
  // 3.
  const int16_t axis = handle_axis;
  if (axis < 0 || axis > 8) return;
  if (!aux_selection) {
    if (!axis_available_for_jog(axis)) {
      say(MESSAGE_DISABLED_AXIS);
      handle_axis = -1;
      return;
    }
    // A value of -1 marks a zeroed axis. With the setting on, an unzeroed axis is accepted, but
    // its step is then capped at 10.
    if (axis_zeroed[axis].load() != -1 && get_setting(SETTING_JOG_WITHOUT_ZERO) == 0) {
      char line[40];
      format_string(line, "%s %c", get_message_text(MESSAGE_NO_ZERO), axis_letters[axis]);
      show_message(line, -1);
      handle_axis = -1;
      return;
    }
  }
  // 4.
  if (axis_zeroed[axis].load() != -1 && handle_step > 10) handle_step = 10;
  // 5.
  update_jog_handle_scale(axis, handle_step);
  // The scale must be updated first: the counts are computed from handle_step_scaled, and the rate
  // uses it to choose its factor.
  update_handle_counts();
  update_handle_feed();
}

void update_jog_handle_scale(int16_t axis, int16_t step) {
  handle_step_scaled = step;
  // A step of 100 becomes 50 on a diameter axis. Step 1 is left whole because integer halving
  // would make it 0 and the handle would not move.
  if (axis >= 0 && axis < 10 && step != 1 && (axis_switches(axis) & LSW_DIAMETER_PRG)) handle_step_scaled = int16_t(step / 2);
}

void update_handle_counts() {
  if (handle_axis < 0 || handle_axis > 8) return;
  handle_counts_per_click = step_counts(handle_step_scaled, handle_axis);
}

void update_handle_feed() {
  if (handle_axis < 0 || handle_axis > 8) return;
  const int16_t axis = handle_axis;
  const bool big = handle_step_scaled > 100;
  // The rate starts from the unhalved step, while the factor follows the scaled one. Step 1000 on
  // a diameter axis scales to 500, so it uses 1000 * 16384 and the final multiplication by 4
  // restores the 16.16 scale.
  const int32_t step = int32_t(handle_step) * (big ? 16384 : 65536);
  int32_t rate = mul_div(step, get_axis_parameter(KIND_RATIO, axis), axis_unit_scale[axis]);
  rate = mul_div(rate, feed_override, 100);
  handle_rate = big ? rate * 4 : rate;
}

void clear_handle_words() {
  handle_counts_per_click = 0;
  handle_rate = 0;
  jog_rate_counts = 0;
  controller_jog_word = 0;
  handle_jog_word = 0;
  jog_speed_word = 0;
  jog_to_stop_wait = 0;
  jog_to_stop_axis = -1;
  jog_to_stop_key = 0;
  for (auto& m : manual_axis_positions) m.limited = 0;
  // Taking the present count as already seen keeps clicks made before the clear from turning into
  // a move afterwards.
  handle_count_seen = jog_handle_count.load(std::memory_order_relaxed);
  aux_handle_count_last = handle_count_seen;
}

int16_t read_remote_jog_axis() {
  const int16_t link = get_link_handle_axis();
  if (link) {
    remote_handle_present = -1;
    return link;
  }
  // Keeps bits 0 and 1 of byte 6 and bits 5 and 7 of byte 0. Byte 6 = 3 with byte 0 = 0x80 gives
  // 0x380, the letter X; all four bits set means no axis.
  const int16_t s = int16_t(((handle_selector_bytes[6] << 8) | handle_selector_bytes[0]) & 0x3A0);
  if (s == 0x3A0) return 0;
  const bool loader = (common_switch_4() & LCS4_AUTO_PARTS_LOADER) != 0;
  int16_t letter = 0;
  switch (s) {
    case 0x0A0: letter = 'C'; break;
    case 0x1A0:
      if (loader) letter = 'W';
      else letter = (common_switch_3() & CS3_ZELK_REMOTE_JOG_HDL) || fourth_axis_select == 3 ? 'A' : 'B';
      break;
    case 0x280: letter = 'V'; break;
    case 0x2A0: letter = 'Z'; break;
    case 0x300: letter = 'B'; break;
    case 0x320: letter = loader ? 'U' : 'Y'; break;
    case 0x380: letter = 'X'; break;
    default: return 0;
  }
  remote_handle_present = -1;
  return letter;
}

int16_t read_remote_jog_step() {
  // This call also latches remote_handle_present when an axis is selected.
  if (read_remote_jog_axis() == 0) return 0;
  if ((is_machine_in_motion() || dnc_state.load() == 1) && !dryrun_override) {
    say(MESSAGE_WAIT_OR_RESET);
    return 0;
  }
  const int16_t link = get_link_handle_step();
  if (link) return link;
  switch ((handle_selector_bytes[6] >> 2) & 3) {
    case 1: return 1;
    case 2: return 10;
    case 3: return 0;
    default: return require_axes_zeroed() ? int16_t(1) : int16_t(100);
  }
}

void apply_remote_jog_step(int16_t step) {
  int16_t sum = 0;
  for (int16_t a = 0; a < 9; ++a) sum = int16_t(sum + axis_jog_states[a]);
  // A sum of 1 means one axis is in the handle state and the others are idle, which admits the
  // step outside the jog modes too.
  if (in_jog_mode() || sum == 1) {
    handle_step = step;
    select_handle_axis(' ');
  } else if (operating_mode == MODE_MEM || operating_mode == MODE_MDI) {
    if (dryrun_override) {
      handle_step = step;
      update_jog_handle_scale(handle_axis, step);
      set_handle_controlled_rates();
    } else {
      say(MESSAGE_NOT_IN_DRYRUN);
    }
  } else {
    say(MESSAGE_WRONG_MODE);
  }
}

void start_handle_jog(int16_t letter, int16_t mode) {
  const int32_t mode_before = operating_mode;
  set_operating_mode(mode, 5);
  if (pending_stop_code != 131) reset_program_execution();
  leave_manual_axis_mode();
  // On a mode change the targets are reloaded from the actual positions, since handle moves add to
  // axis_targets and would otherwise start from stale values.
  if (operating_mode != mode_before)
    for (int16_t a = 0; a < 10 && a < config_axis_count; ++a)
      axis_targets[a] = counts_to_units(axis_position_regs[a][0].load(std::memory_order_relaxed), a);
  if (letter == 0 && input_line_length > 0) letter = int16_t(toupper(static_cast<unsigned char>(input_line[0])));
  if (letter != 0) {
    switch (letter) {
      case 'A': case 'B': case 'C': case 'U': case 'W': case 'X': case 'Y': case 'Z':
        select_handle_axis(letter);
        break;
      case 'V':
        if (aux_axes_fitted()) handle_axis = 7;
        else select_handle_axis('V');
        break;
      default: select_handle_axis(LHANDLE_LETTER_NONE); break;
    }
  }
  clear_input_line();
}

void send_aux_handle_move(int16_t axis) {
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  int32_t delta = count - aux_handle_count_last;
  if (delta == 0) return;
  if (common_switch_2() & CS2_AUX_JOG_NACC) delta = delta < 0 ? -1 : 1;
  // With no queue space the baseline stays put, so these clicks are sent on a later call.
  if (check_queue_space(2) != 0) return;
  const bool linear = !(axis_switches(int16_t(AXIS_U + axis)) & LSW_ROTARY_AXIS);
  // Step 10 and 3 clicks give 300 on a linear axis and 30 on a rotary one.
  queue_axis_move_block(int32_t(handle_step) * delta * (linear ? 10 : 1), 91, axis, 0);
  aux_handle_count_last = count;
}

void move_handle_axis_by_clicks() {
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  const int32_t delta = count - handle_count_seen;
  if (delta == 0) return;
  if (!in_jog_mode() || handle_axis < 0 || handle_axis > 5 || machine_ready.load() == 0 || is_machine_busy() ||
      check_queue_space(2) != 0) {
    // Clicks that cannot be moved now are dropped, not saved, so the axis does not jump once it
    // becomes ready.
    handle_count_seen = count;
    return;
  }
  handle_count_seen = count;
  const int16_t axis = handle_axis;
  // The step in axis units; a diameter axis moves half the step (its diameter changes by the step).
  axis_targets[axis] += int32_t(int64_t(handle_step_scaled) * delta);
  queue_axis_jog_block(axis);
}

// No lathe key or code puts the handle in an XZ mode: it always drives one axis.
int16_t xz_handle_mode_active() { return 0; }

// No lathe jog path keeps a restricted zone, so the status line has no flag to take over.
int16_t* restricted_zone_flag_word() { return nullptr; }

// Leaves handle_axis and handle_step alone, as they belong to the controller mailbox. Unlike
// clear_handle_words, it sets the baselines to 0 instead of the current handle count.
void reset_jog_lathe_words() {
  last_handle_axis = 0;
  handle_step_scaled = 0;
  handle_counts_per_click = 0;
  handle_rate = 0;
  handle_count_seen = 0;
  aux_handle_count_last = 0;
  remote_handle_present = 0;
}
