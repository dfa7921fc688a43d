// Rotary brakes and indexing of the mill's A and B tables. The locks follow
// the pallet at the machine on every pass; an index runs from the operator's
// index request (bit 3 of operator-station byte 23, active while clear) until
// the request is released, so one request gives one increment. Angles are in
// axis units of 0.001 degree (one turn 360000); the controller's registers
// are in motor counts. Times are ticks of tick_count. CNC thread.
#include "executive/devices/rotary_brakes.h"

#include <cstdlib>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

int16_t axis_clamp_word[5];
int32_t rotary_axis_lock[5];
int16_t last_mapped_pallet;
int16_t load_station_index_step;
int32_t load_station_index_deadline;
int16_t a_axis_index_step;
int32_t a_axis_index_deadline;
int16_t orientation_request_state;
orientation_sequence_rec orient_machine_pallet, orient_load_pallet;

namespace {

constexpr int32_t turn = 360000;              // axis units of one turn
constexpr int16_t INDEX_DONE_SIGNAL = 15;     // keypad signal when an index has finished
constexpr int16_t DEVICE_CANCEL_INDEX_1 = 54, DEVICE_CANCEL_INDEX_2 = 55;  // device commands that cancel the request
constexpr int16_t PALLET_FAULT_SWITCH = 203;  // pallet fault while the pallet switch is open
constexpr int16_t BRAKE_HOLD_RELEASED = 2;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
bool map_4th_axis() { return (common_switch_4() & CS4_MAP_4TH_AXIS) != 0; }
bool rotary_axis(int16_t axis) { return axis == AXIS_A || axis == AXIS_B; }
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
int16_t brake_output(int16_t axis) { return axis == AXIS_A ? OUTPUT_BRAKE_4TH_AXIS : OUTPUT_BRAKE_5TH_AXIS; }
bool brake_held(int16_t axis) { return axis_brake_hold[axis] == BRAKE_HOLD_RELEASED; }
int32_t increment() { return held_word(int64_t(get_setting(SETTING_ROTARY_INCREMENT)) * 1000); }
bool cancel_command() {
  const int16_t d = controller_device_command.load(std::memory_order_relaxed);
  return d == DEVICE_CANCEL_INDEX_1 || d == DEVICE_CANCEL_INDEX_2;
}
// The index request: the station bit clear and no cancelling device command.
bool index_requested() { return (operator_station_image[23] & 0x08) == 0 && !cancel_command(); }
void say(int16_t message) { show_message(get_message_text(message), -1); }

int32_t target_units(int16_t axis) { return counts_to_units(axis_position_regs[axis][2].load(), axis); }

// Adds counts to the commanded position and the three position registers, and renews the controller's copies.
void shift_axis(int16_t axis, int32_t counts) {
  axis_command_position[axis].fetch_add(counts);
  for (auto& r : axis_position_regs[axis]) r.fetch_add(counts);
  load_axis_position_registers(axis);
}

void start_move(int16_t axis, int32_t units) {
  const int32_t counts = units_to_counts(units, axis);
  axis_command_position[axis].fetch_add(counts);
  axis_position_regs[axis][2].fetch_add(counts);
  axis_command_word[axis].store(14);
  axis_targets[axis] = target_units(axis);
}

// Releases the brake: output on and the I gain back, with the release delay as deadline.
// False when the brake was already released.
bool release_brake(int16_t axis, int32_t& deadline) {
  const int16_t b = brake_output(axis);
  if (read_output(b)) return false;
  write_output_relay_hw(b, 1);
  axis_i_gain_reg[axis] = int16_t(get_axis_parameter(KIND_I_GAIN, axis));
  deadline = now() + get_axis_parameter(KIND_AIR_BRAKE_DELAY, axis) / 20;
  return true;
}

// The load station's index move: the position is first brought into one turn;
// then to the next multiple of the increment in its direction, or a whole increment from a multiple.
void index_move(int16_t axis) {
  const int32_t inc = increment();
  const int32_t pos = counts_to_units(axis_position_regs[axis][1].load(), axis);
  int32_t r = pos % turn;
  if (r < 0) r += turn;
  if (r != pos) shift_axis(axis, units_to_counts(r - pos, axis));
  int32_t d = inc;
  if (inc != 0 && r % inc != 0) {
    const int32_t step = std::abs(inc);
    for (int32_t k = 1; k <= turn / step; ++k) {
      if (k * step <= r) continue;
      d = inc > 0 ? k * inc - r : (k - 1) * step - r;
      break;
    }
  }
  start_move(axis, d);
}

// After the index: a position beyond one turn either way is brought back by a turn.
void wrap_turn(int16_t axis) {
  const int32_t c360 = units_to_counts(turn, axis);
  const int32_t at = axis_position_regs[axis][1].load();
  if (at > c360) shift_axis(axis, -c360);
  else if (at < 0) shift_axis(axis, c360);
  axis_targets[axis] = target_units(axis);
}

int16_t step_rotary_index(int16_t state, int16_t axis) {
  const int16_t b = brake_output(axis);
  switch (state) {
    case 1:  // release the brake
      return release_brake(axis, load_station_index_deadline) ? int16_t(2) : int16_t(3);
    case 2:  // until it has released
      return now() > load_station_index_deadline ? int16_t(3) : int16_t(2);
    case 3:
      index_move(axis);
      return 4;
    case 4:  // until the controller has finished the move
      if (axis_command_word[axis].load() != 0) return 4;
      if (!brake_held(axis)) write_output_relay_hw(b, 0);
      set_keypad_signal(INDEX_DONE_SIGNAL);
      wrap_turn(axis);
      return 5;
    case 5:  // one increment per request: wait for its release
      return !index_requested() ? int16_t(0) : int16_t(5);
    case 6:  // released during the move: stop and clamp
      stop_axis_motion(axis);
      axis_targets[axis] = target_units(axis);
      if (!brake_held(axis)) write_output_relay_hw(b, 0);
      return 0;
    default: return 0;
  }
}

// The A position brought within one turn (integer division: -360000 < pos < 0 stays), with the scale register.
void wrap_a_axis_position() {
  const int32_t pos = counts_to_units(axis_position_regs[AXIS_A][1].load(), AXIS_A);
  const int32_t n = pos / turn;
  if (n != 0) {
    const int32_t counts = units_to_counts(-n * turn, AXIS_A);
    axis_command_position[AXIS_A].fetch_add(counts);
    for (auto& r : axis_position_regs[AXIS_A]) r.fetch_add(counts);
    a_scale_register.fetch_add(-n * get_axis_parameter(KIND_SCALES_PER_REV, AXIS_A));
  }
  axis_targets[AXIS_A] = target_units(AXIS_A);
  load_axis_position_registers(AXIS_A);
}

}  // namespace

void step_a_axis_index() {
  switch (a_axis_index_step) {
    case 1:
      a_axis_index_step = release_brake(AXIS_A, a_axis_index_deadline) ? 2 : 3;
      return;
    case 2:
      if (now() > a_axis_index_deadline) a_axis_index_step = 3;
      return;
    case 3: {  // one increment on from where A stands
      const int32_t inc = increment();
      const int32_t pos = counts_to_units(axis_position_regs[AXIS_A][1].load(), AXIS_A);
      start_move(AXIS_A, inc - pos % inc);
      a_axis_index_step = 4;
      return;
    }
    case 4:
      if (axis_command_word[AXIS_A].load() != 0) return;
      wrap_a_axis_position();
      set_keypad_signal(INDEX_DONE_SIGNAL);
      a_axis_index_step = brake_held(AXIS_A) ? 5 : 7;
      return;
    case 5:
      if (!index_requested()) a_axis_index_step = 0;
      return;
    case 6:
      stop_axis_motion(AXIS_A);
      axis_targets[AXIS_A] = target_units(AXIS_A);
      a_axis_index_step = brake_held(AXIS_A) ? 0 : 7;
      return;
    case 7:  // clamp after the brake's on delay
      a_axis_index_deadline = now() + get_axis_parameter(KIND_AIR_BRAKE_ON_DELAY, AXIS_A) / 20;
      a_axis_index_step = 8;
      return;
    case 8:
      if (now() <= a_axis_index_deadline) return;
      write_output_relay_hw(OUTPUT_BRAKE_4TH_AXIS, 0);
      axis_i_gain_reg[AXIS_A] = 0;
      a_axis_index_step = 5;
      return;
    default: a_axis_index_step = 0; return;
  }
}

namespace {

// The refusals of the A index; true when it may start.
bool rotary_index_may_start() {
  if (!index_requested()) return false;
  if (refuse_if_alarm_or_busy(in_jog_mode() ? int16_t(-1) : MODE_JOG)) return false;
  if (axis_zeroed[AXIS_A].load() != -1) {
    say(MESSAGE_NO_ZERO);
    return false;
  }
  if (get_setting(SETTING_ROTARY_INCREMENT) == 0) {
    say(MESSAGE_NOT_AVAILABLE);
    return false;
  }
  return true;
}

// --- the pallet-change orientation ---

void choose_orientation(orientation_sequence_rec& s, int16_t axis) {
  s = {};
  if (!rotary_axis(axis)) return;
  s.axis = axis;
  s.output = brake_output(axis);
  s.target = get_setting(axis == AXIS_A ? SETTING_A1_PALLET_CHG_POS : SETTING_A2_PALLET_CHG_POS) * 1000;
  s.step = 2;
}

void take_position(orientation_sequence_rec& s) {
  axis_i_gain_reg[s.axis] = int16_t(get_axis_parameter(KIND_I_GAIN, s.axis));
  const int32_t counts = units_to_counts(s.target, s.axis);
  axis_command_position[s.axis].store(counts);
  axis_position_regs[s.axis][2].store(counts);
  axis_targets[s.axis] = s.target;
  axis_command_word[s.axis].store(2);
  s.step = 5;
}

void clamp_after_move(orientation_sequence_rec& s) {
  axis_i_gain_reg[s.axis] = 0;
  axis_targets[s.axis] = target_units(s.axis);
  set_rotary_brake(1, s.axis);
  s.deadline = now() + get_axis_parameter(KIND_AIR_BRAKE_ON_DELAY, s.axis) / 20;
  s.step = 6;
}

// Steps 2-6 shared by both tables; 1 when done.
int16_t step_orientation(orientation_sequence_rec& s) {
  switch (s.step) {
    case 2:
      s.step = release_brake(s.axis, s.deadline) ? 3 : 4;
      return 0;
    case 3:
      if (now() > s.deadline) s.step = 4;
      return 0;
    case 4: take_position(s); return 0;
    case 5:
      if (axis_command_word[s.axis].load() == 0) clamp_after_move(s);
      return 0;
    case 6:
      if (now() <= s.deadline) return 0;
      s.step = 0;
      return 1;
    default: return 1;
  }
}

int16_t step_orient_machine_pallet_axis(orientation_sequence_rec& s) {
  if (s.axis == 0) return 1;
  return step_orientation(s);
}

// The table at the load station turns only while the pallet switch is closed:
// it waits for the switch before it starts, and a switch that opens during
// the move stops the table, clamps it and holds with fault 203 until the
// switch closes, then releases the brake again and repeats the move.
int16_t step_orient_load_pallet_axis(orientation_sequence_rec& s) {
  if (s.axis == 0) return 1;
  if constexpr (is_mill) {
    const bool closed = read_pallet_switch_input() != 0;
    if (s.step >= 2 && s.step <= 4) {  // before the move
      if (!closed) {
        signal_pallet_fault(PALLET_FAULT_SWITCH, 0, -1, 0);
        s.faulted = -1;
        return 0;
      }
      if (s.faulted) {
        signal_pallet_fault(0, 0, -1, 0);
        s.faulted = 0;
      }
    }
    switch (s.step) {
      case 5:
        if (!closed) {
          s.saved_command = axis_command_position[s.axis].load();
          stop_axis_motion(s.axis);
          axis_command_word[s.axis].store(2);
          s.step = 7;
          return 0;
        }
        break;
      case 7:  // stopped by the switch: clamp once idle, hold with the fault until it closes
        if (axis_command_word[s.axis].load() == 0 && !s.clamped) {
          set_rotary_brake(1, s.axis);
          s.clamped = -1;
        }
        if (!closed || !s.clamped) {
          signal_pallet_fault(PALLET_FAULT_SWITCH, 0, -1, 0);
          return 0;
        }
        signal_pallet_fault(0, 0, -1, 0);
        set_rotary_brake(0, s.axis);
        s.deadline = now() + get_axis_parameter(KIND_AIR_BRAKE_DELAY, s.axis) / 20;
        s.step = 8;
        return 0;
      case 8:
        if (now() <= s.deadline) return 0;
        axis_command_position[s.axis].store(s.saved_command);
        s.saved_command = 0;
        s.clamped = 0;
        take_position(s);
        return 0;
      default: break;
    }
  }
  return step_orientation(s);
}

}  // namespace

int16_t is_rotary_axis_locked(int16_t axis) {
  if (!map_4th_axis() || !rotary_axis(axis)) return 0;
  if (rotary_axis_lock[axis] == 1) return -1;
  if (rotary_axis_lock[axis] == 2 && !in_jog_mode()) return -1;
  return 0;
}

void unlock_rotary_axis(int16_t axis) {
  if (map_4th_axis() && rotary_axis(axis)) rotary_axis_lock[axis] = 0;
}

void set_rotary_brake(int16_t mode, int16_t axis) {
  if (!rotary_axis(axis)) return;
  const int16_t b = brake_output(axis);
  if (mode == 0 && !read_output(b)) write_output_relay_hw(b, 1);
  if (mode == 1 && !brake_held(axis)) write_output_relay_hw(b, 0);
}

void run_rotary_index_button() {
  if constexpr (!is_mill) return;
  if (!(common_switch_5() & CS5_ROTARY_INDEX_BUTTON) || map_4th_axis()) return;
  const bool may_start = rotary_index_may_start();
  if (may_start && a_axis_index_step == 0) a_axis_index_step = 1;
  if (!may_start && a_axis_index_step >= 1 && a_axis_index_step < 5) a_axis_index_step = 6;
  step_a_axis_index();
}

void run_load_station_rotary() {
  if constexpr (!is_mill) return;
  if (!map_4th_axis()) return;
  // 1. A new pallet at the machine redraws the screen (the axis letters A1/A2 change).
  int16_t p = 0;
  if constexpr (is_mill) p = get_pallet_at_machine();
  if (p != last_mapped_pallet) {
    screen_redraw_request = -1;
    last_mapped_pallet = p;
  }
  // 2. Between stations both tables are usable and nothing indexes.
  if (p < 0) {
    rotary_axis_lock[AXIS_A] = rotary_axis_lock[AXIS_B] = 0;
    return;
  }
  // Sound form: the locks are A's and B's only; another pallet number changes no lock.
  if (p != 1 && p != 2) return;
  // 3. The table at the machine is usable; the load station's is locked once zeroed.
  rotary_axis_lock[p + 2] = 0;
  const int16_t load = p == 1 ? AXIS_B : AXIS_A;
  if (axis_zeroed[load].load() != -1) rotary_axis_lock[load] = 0;
  else rotary_axis_lock[load] = in_jog_mode() ? 2 : 1;
  // 4. The load station's index.
  if (index_requested()) {
    if (load_station_index_step == 0) load_station_index_step = 1;
  } else if (load_station_index_step != 0) {
    load_station_index_step = 6;
  }
  if (get_setting(SETTING_ROTARY_INCREMENT) == 0) load_station_index_step = 0;
  load_station_index_step = step_rotary_index(load_station_index_step, load);
}

int16_t run_pallet_change_orientation(int16_t request) {
  if constexpr (!is_mill) return 1;
  if (alarm_count > 0 || machine_ready.load() == 0) {
    orientation_request_state = 0;
    return 1;
  }
  if (request == 101) orientation_request_state = 1;
  else if (request != -1) orientation_request_state = 0;
  switch (orientation_request_state) {
    case 1: {
      int16_t p = 0;
      if constexpr (is_mill) p = get_pallet_at_machine();
      // Sound form: only pallets 1 and 2 have a table (A and B).
      if (p != 1 && p != 2) {
        orientation_request_state = 0;
        return 1;
      }
      int16_t machine_axis = int16_t(p + 2), load_axis = machine_axis == AXIS_A ? AXIS_B : AXIS_A;
      auto dropped = [](int16_t axis) {
        return (axis == AXIS_A && get_setting(SETTING_ORIENT_A1_ON_M50) == 0) ||
               (axis == AXIS_B && get_setting(SETTING_ORIENT_A2_ON_M50) == 0);
      };
      if (dropped(machine_axis)) machine_axis = 0;
      if (dropped(load_axis)) load_axis = 0;
      if (machine_axis == 0 && load_axis == 0) {
        orientation_request_state = 0;
        return 1;
      }
      choose_orientation(orient_machine_pallet, machine_axis);
      choose_orientation(orient_load_pallet, load_axis);
      orientation_request_state = 2;
      return 0;
    }
    case 2: {
      const int16_t a = step_orient_machine_pallet_axis(orient_machine_pallet);
      const int16_t b = step_orient_load_pallet_axis(orient_load_pallet);
      if (a == 1) orient_machine_pallet.axis = 0;
      if (b == 1) orient_load_pallet.axis = 0;
      if (a != 1 || b != 1) return 0;
      orientation_request_state = 0;
      return 1;
    }
    default: return 1;
  }
}

void reset_rotary_brake_words() {
  for (auto& w : axis_clamp_word) w = 0;
  for (auto& l : rotary_axis_lock) l = 0;
  last_mapped_pallet = 0;
  load_station_index_step = 0;
  load_station_index_deadline = 0;
  a_axis_index_step = 0;
  a_axis_index_deadline = 0;
  orientation_request_state = 0;
  orient_machine_pallet = orient_load_pallet = {};
}
