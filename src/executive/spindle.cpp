// Spindle, gear and tool functions. A program's spindle words do not switch
// anything while they are interpreted: they queue output blocks and the timed
// spindle-running check (device step 10158) behind the program's own blocks.
// The keys switch the spindle at once and wait for it on the tick, pausing
// through wait_pause_hw. Also the tool-release sequence and the tool-axis
// helpers (the MILL's tool usage count: tool_usage_mill.cpp). CNC thread; the usage tables are battery-backed.
#include "executive/spindle.h"
#ifndef ZELK_MILL
#include "lathe/control/spindle_io.h"
#endif

#include <cmath>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/jog_away.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/startup.h"
#include "executive/operator_actions.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/run_state.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "program/second_edit.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

int16_t spindle_command_word;
int16_t spindle_state;
int16_t spindle_direction;
int16_t gear_state;
int16_t gear_shift_running;
int16_t spindle_check_pending;
uint16_t commanded_spindle_speed;
std::atomic<int16_t> commanded_spindle_direction;
int16_t programmed_spindle_direction;

int32_t tool_release_state;
int32_t tool_release_deadline;
int16_t tool_release_active;
int16_t tool_release_requested;
int16_t tool_release_mode;
int16_t tool_life_limit;
int16_t tool_life_expired;
int8_t uncounted_tool_change;

namespace {

constexpr int32_t DEVICE_TOOL_RELEASE = 10159;  // the tool-release step of the device steps
constexpr int16_t GEAR_HIGH = 42;
constexpr int16_t GEAR_LOW = 41;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
bool reached(int32_t deadline) { return now() - deadline >= 0; }

// The spindle-stopped input at its stopped level (the polarity by NONINV SPINDLE STOP).
bool spindle_stopped() {
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  return read_input(INPUT_DRIVE_SPINDLE_STOPPED) == stopped_level;
}

// Stops the spindle now: the tool changer's orient-state clear on the mill,
// the two direction outputs on the lathe.
void stop_spindle_now() {
  if constexpr (is_mill) {
    clear_spindle_orient_state();
  } else {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    spindle_direction = 0;
  }
}

void spindle_interlock() {
  if constexpr (is_mill) update_spindle_interlock();
}

// A 'T' 180 record of a device step at the write index.
void queue_device_step(int32_t device) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'T';
  r.code = INTERNAL_WORD_CODE;
  r.value = 180;
  block_parameter_a(r) = device;
  commit_motion_block();
}

void clear_write_slot() { clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed)); }

// The start check after a spindle start (the tool changer's on the mill).
void queue_start_check() {
  if constexpr (is_mill) queue_spindle_check();
  else queue_spindle_check_block();
}

}  // namespace

// --- the spindle blocks of a program ---

void queue_spindle_check_block() { queue_device_step(10158); }

void run_spindle_command(int16_t code) {
  if (code == 3 || code == 4) {
    const bool forward = code == 3;
    programmed_spindle_direction = forward ? int16_t(2) : int16_t(4);
    queue_mcode_block(forward ? OUTPUT_DRIVE_SPINDLE_REVERSE : OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    clear_write_slot();
    // A reversal waits for the spindle to stop before the other direction comes on.
    if (spindle_direction == (forward ? -1 : 1)) queue_spindle_check_block();
    queue_mcode_block(forward ? OUTPUT_DRIVE_SPINDLE_FORWARD : OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
    queue_start_check();
    spindle_direction = forward ? int16_t(1) : int16_t(-1);
  } else if (code == 5) {
    programmed_spindle_direction = 0;
    flush_pending_sync_block();
    queue_spindle_stop();
  }
}

// The spindle part of the tool changers' stop service, in common code because
// every stop path reaches it with or without a changer fitted: the two
// direction outputs of the spindle drive go off at once and the remembered
// direction is stopped; on the mill the changer's own direction word too.
void clear_spindle_orient_state() {
  spindle_direction = 0;
  if constexpr (is_mill) spindle_output_direction = 0;
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

void stop_spindle_for_supervision() {
  if constexpr (is_mill) {
    clear_spindle_orient_state();
  } else {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  }
}

int16_t flush_pending_sync_block() {
  // Under G96 a move after a drilling rapid first waits for the spindle to settle.
  if (spindle_check_pending || (last_move_was_feed == 0 && modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96)) {
    queue_spindle_check_block();
    spindle_check_pending = 0;
  }
  return 0;
}

void queue_tool_release_step() {
  queue_device_step(DEVICE_TOOL_RELEASE);
  tool_release_mode = 2;
}

int16_t queue_spindle_speed_word(int32_t speed) {
  if (!(common_switch_1() & CS1_DISABLE_GEAR_BOX)) {
    const bool has_m = block_word_counts[letter_slot('M')] != 0;
    const int32_t m = block_word_values[letter_slot('M')];
    const bool high = speed >= par<PAR_HIGH_LOW_GEAR_CHANGE>();
    // The block's own M41 or M42 wins over the speed's gear.
    if (!(has_m && m == (high ? 41 : 42))) {
      if constexpr (is_mill) queue_gear_change(high ? 1 : 0);
      // The gear the queued blocks will run in, which limit_spindle_speed reads next.
      gear_state = high ? GEAR_HIGH : GEAR_LOW;
    }
  }
  queue_spindle_speed_block(speed);
  return 0;
}

// --- speed limits ---

int32_t limit_spindle_speed(int32_t speed) {
  if (speed < 0) {
    queue_special_block(ALARM_NEGATIVE_RPM);
    return 0;
  }
  const int32_t most = gear_state == GEAR_LOW ? par<PAR_MAX_SP_RPM_LOW_GEAR>() : par<PAR_MAX_SPINDLE_RPM>();
  return speed > most ? most : speed;
}

int32_t clamp_spindle_speed(int32_t speed) {
  if (speed < 0) {
    post_alarm(ALARM_NEGATIVE_RPM);
    return 0;
  }
#ifndef ZELK_MILL
  if constexpr (is_lathe) return clamp_lathe_spindle_speed(speed);
#endif
  const int32_t most = get_gear_low_hw() ? par<PAR_MAX_SP_RPM_LOW_GEAR>() : par<PAR_MAX_SPINDLE_RPM>();
  return speed > most ? most : speed;
}

void limit_door_open_spindle_speed() {
  const int32_t door_most = held_word(int64_t(par<PAR_MAX_DOOR_OPN_SP_RPM>()) * 100);
  const int32_t asked = held_word(int64_t(commanded_spindle_speed) * spindle_override);
  if (asked > door_most && commanded_spindle_speed != 0)
    set_feed_scale_hw(int16_t(door_most / commanded_spindle_speed));
  else
    set_feed_scale_hw(spindle_override);
}

// --- the spindle from the keys ---

int16_t check_spindle_free() {
  if (executing_block_flags.load(std::memory_order_relaxed) & 0x30) {
    show_message(get_message_text(MESSAGE_SPINDLE_IN_USE), -1);
    return -1;
  }
  const bool mailbox_taken = controller_mailbox.pending.load() != 0 || controller_mailbox.busy.load() != 0;
  if (mailbox_taken && controller_mailbox.command >= 6 && controller_mailbox.command <= 8) {
    show_message(get_message_text(MESSAGE_GEAR_IN_USE), -1);
    return -1;
  }
  // The orientation pin must come out within SPINDLE ORI DELAY. Sound form:
  // the pin is looked at least once, so a delay of 0 does not refuse a free spindle.
  const int32_t deadline = held_deadline(now(), int64_t(ticks_per_second) * par<PAR_SPINDLE_ORI_DELAY>() / 1000);
  for (;;) {
    write_output_relay_hw(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
    if (read_input(INPUT_DRIVE_SPINDLE_LOCK) == 0) {
      show_message("", 0);
      return 0;
    }
    if (reached(deadline)) break;
    show_message(get_message_text(MESSAGE_PLEASE_WAIT), -1);
    wait_pause_hw();
  }
  post_alarm(ALARM_SPINDLE_INOPERATIVE);
  show_message(get_message_text(MESSAGE_SPINDLE_LOCKED), -1);
  return -1;
}

void apply_manual_spindle_command() {
  if ((common_switch_3() & CS3_SPINDLE_DRIVE_LOCK) && read_output(OUTPUT_LOCK_SPINDLE)) return;
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  const int16_t present = int16_t(word & 0x6);
  const int16_t wanted = commanded_spindle_direction;
  if (present != wanted && check_spindle_free() == 0 && restart_scan_flag == 0) {
    show_message(get_message_text(MESSAGE_PLEASE_WAIT), -1);
    const int16_t before = spindle_direction;
    if (wanted == 2) {
      write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
      write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
      spindle_direction = 1;
    } else if (wanted == 4) {
      write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
      write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
      spindle_direction = -1;
    } else if (wanted == 0) {
      stop_spindle_now();
    }
    spindle_interlock();
    // At least MIN SPIN DELAY TIME, then up to MAX SPIN DELAY TIME (twice it for a reversal).
    // A RESET the operator pressed ends either wait at once.
    const int32_t t1 = held_deadline(now(), int64_t(ticks_per_second) * par<PAR_MIN_SPIN_DELAY_TIME>() / 1000);
    while (!reached(t1) && reset_abort_word.load() == 0) wait_pause_hw();
    int64_t limit = int64_t(ticks_per_second) * par<PAR_MAX_SPIN_DELAY_TIME>() / 1000;
    if (spindle_direction - before == 2 || before - spindle_direction == 2) limit *= 2;
    const int32_t deadline = held_deadline(t1, limit);
    for (;;) {
      const int16_t feedback = int16_t(spindle_speed_word.load());
      const bool at_speed = read_input(INPUT_DRIVE_SPINDLE_AT_SPEED) == 0;
      if (wanted == 0 && spindle_stopped()) break;
      if (wanted == 2 && at_speed && feedback >= 0) break;
      if (wanted == 4 && at_speed && feedback <= 0) break;
      if (wanted != 0 && wanted != 2 && wanted != 4) break;
      if (reset_abort_word.load() != 0) break;
      if (reached(deadline)) {
        if (wanted == 0) post_alarm(ALARM_SPINDLE_TURNING);
        break;
      }
      wait_pause_hw();
    }
    show_message("", 0);
  }
  spindle_interlock();
}

int16_t manual_function_allowed() {
  const bool at_single_block_stop = cycle_running && single_block_stop == -1 && check_axis_faults() == 0 &&
                                    controller_device_command.load() == 0;
  // While SECOND EDIT copies are kept only a single-block stop allows it, or
  // a program stop (M00, M01): the run stopped there goes on, on the program
  // text as it is, and the copies wait for the end of the cycle. Refusing it
  // would leave the operator only RESET.
  const bool at_program_stop = cycle_running && execution_state.load() == EXEC_PROGRAM_STOP &&
                               check_axis_faults() == 0 && controller_device_command.load() == 0;
  if (get_second_edit_flag() && door_hold_active == 0 && !at_single_block_stop && !at_program_stop) return 0;
  if (at_single_block_stop) return -1;
  return is_machine_in_motion() == 0 || door_hold_active != 0 ? -1 : 0;
}

int16_t is_tool_clamped() {
  if (read_input(INPUT_DRAW_BAR_OPEN)) return 0;
  const bool test_closed = tsc_step == 0 && !(common_switch_4() & CS4_FAEMAT_SPINDLE);
  if (test_closed && !read_input(INPUT_DRAW_BAR_CLOSED)) return 0;
  return read_output(OUTPUT_UNCLAMP_TOOL) ? int16_t(0) : int16_t(-1);
}

// --- tool release ---

void request_tool_release() {
  if (tool_release_state != 0) return;
  if constexpr (is_mill) {
    // While the manual change's prompt waits, the key belongs to the prompt.
    if (accept_manual_tool_release() != 0) return;
    if (tool_changer_type() == 9 && manual_tool_change_prompt(5) != 0) return;
  }
  if (read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) || read_output(OUTPUT_DRIVE_SPINDLE_REVERSE) || !spindle_stopped()) {
    show_message(get_message_text(MESSAGE_SPINDLE_IN_USE), -1);
    return;
  }
  if (operating_mode == MODE_EDIT || operating_mode == MODE_LIST_PROG) {
    show_message(get_message_text(MESSAGE_WRONG_MODE), -1);
    return;
  }
  if (jog_away_state == 1) {
    tool_release_state = 1;
    return;
  }
  if (controller_device_command.load() != 0) return;
  if (refuse_if_alarm_or_busy(-1) != 0) return;
  if (operating_mode == MODE_MEM || operating_mode == MODE_DNC) {
    show_message(get_message_text(MESSAGE_WRONG_MODE), -1);
    return;
  }
  tool_release_requested = 1;
  tool_release_active = -1;
  tool_release_state = 1;
}

void run_tool_release() {
  switch (tool_release_state) {
    case 1:  // pre-charge the piston first when PRE-CHARGE DELAY asks for it
      tool_release_deadline = now() + par<PAR_PRE_CHARGE_DELAY>() / 20;
      if (par<PAR_PRE_CHARGE_DELAY>() != 0) write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 1);
      tool_release_state = 2;
      return;
    case 2:  // wait for the pre-charge, then release in the same pass
      if (!reached(tool_release_deadline)) return;
      tool_release_state = 3;
      [[fallthrough]];
    case 3:
      write_output_relay_hw(OUTPUT_UNCLAMP_TOOL, 1);
      write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
      tool_release_deadline = now() + 25;
      tool_release_state = 4;
      return;
    case 4: {  // held released until the button is let go
      if (!reached(tool_release_deadline)) return;
      if ((common_switch_2() & CS2_REMOTE_TOOL_RELEASE) && read_input(INPUT_TOOL_UNCLAMP_REMOTE) != 1) return;
      if (!(operator_station_image[5] & 0x4)) return;
      write_output_relay_hw(OUTPUT_UNCLAMP_TOOL, 0);
      write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
      tool_release_state = 0;
      tool_release_active = 0;
      return;
    }
    default: return;
  }
}

int32_t apply_tool_length_offset(int32_t value) {
  const int16_t g = modal_codes[GROUP_LENGTH_COMP];
  if (g == 49) return value;
  int32_t h = block_word_values[letter_slot('H')];
  if (h <= 0) return value;
  if (h > 200) {
    // An H of a tool group stands for the H code its tool in use records.
    h = -1;
    const int32_t called = block_word_values[letter_slot('H')];
    if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= 1000 &&
        active_tool_group_code <= 2999 && called >= 1000 && called <= 2999) {
      const int16_t group = find_tool_group(int16_t(called));
      const int16_t tool = group > 0 ? select_group_tool(group) : int16_t(0);
      if (tool_index_valid(tool)) h = group_tool_h_codes[tool - 1];
    }
    if (h < 0 || h > 200) return value;
    if (h == 0) return value;
  }
  const int32_t length = tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, h - 1) + tool_offset_axis_value(TOOL_LENGTH_WEAR, h - 1);
  if (g == 44) return value - length;
  if (g == 43) return value + length;
  return value;
}

void compute_tilt_vector(int32_t a, int32_t b, double* components) {
  double& x = components[0];
  double& y = components[1];
  double& z = components[2];
  const int32_t cs3 = common_switch_3();
  if (!(cs3 & CS3_GIMBAL_SPINDLE)) {
    x = 0.0;
    y = 0.0;
    z = -1.0;
    return;
  }
  const double ra = a * 1.7453292519943296e-05;  // radians per 0.001 degree
  const double rb = b * 1.7453292519943296e-05;
  if (!(cs3 & CS3_B_C_5_AXES)) {
    x = std::sin(rb) * std::cos(ra);
    y = std::sin(ra);
    z = -(std::cos(rb) * std::cos(ra));
  } else {
    x = std::cos(ra) * std::sin(rb);
    y = std::sin(ra) * std::sin(rb);
    z = -std::cos(rb);
  }
  if (!(cs3 & CS3_5_AXIS_TOFS_X)) x = -x;
  if (cs3 & CS3_5_AXIS_TOFS_Y) y = -y;
}

// --- reset ---

void clear_spindle_sequence_words() {
  spindle_check_pending = 0;
  spindle_direction = 0;
  commanded_spindle_direction = 0;
  programmed_spindle_direction = 0;
  spindle_command_word = 0;
}

void clear_executing_spindle_bits() { executing_block_flags.fetch_and(int16_t(~0x30)); }

void reset_spindle_words() {
  spindle_command_word = 0;
  spindle_state = 0;
  spindle_direction = 0;
  gear_state = 0;
  gear_shift_running = 0;
  spindle_check_pending = 0;
  commanded_spindle_speed = 0;
  commanded_spindle_direction = 0;
  programmed_spindle_direction = 0;
  tool_release_state = 0;
  tool_release_deadline = 0;
  tool_release_active = 0;
  tool_release_requested = 0;
  tool_release_mode = 0;
  tool_life_limit = 0;
  tool_life_expired = 0;
  uncounted_tool_change = 0;
}
