// The lathe's servo power sequence and the servo data exchange with the board
// images (CNC thread). Nothing in this configuration starts them; each is
// built to run once per servo tick and is shown against the board images in
// the tests. The sequence: the boards are enabled, execution_hold counts the
// servo ticks up to 1000 while brake_delay_count runs down, then the servos
// are released, or, on an E-stop input, a board fault or a ground fault,
// switched off (machine_ready cleared).
#include "lathe/control/servo_power.h"

#include <cstdlib>
#include <cstring>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/drive_faults.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/position_output.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/run_words.h"
#include "lathe/control/main_cycle.h"
#include "lathe/control/motor_words.h"

int16_t brake_delay_count;
int16_t controller_alarm_word;
int16_t servo_power_request;
uint8_t servo_shutdown_request;
int32_t servo_axis_positions[lathe_axis_count][2];
int32_t servo_axis_commanded_speed[lathe_axis_count];
int16_t servo_axis_status_words[16];
int16_t board_status_mirror[2][board_channel_slots];
int32_t live_tool_position;
int32_t live_tool_measured_speed;
int32_t capture_integer_word;

namespace {

constexpr int16_t servo_count_end = 1000;   // execution_hold's last power-up count
constexpr int16_t brake_delay_most = 999;
constexpr int16_t board_fault_cable = 71;       // 'G': the jog handle's cable
constexpr int16_t board_fault_transition = 87;  // 'W': the jog handle's transition
constexpr uint8_t board_enabled = 255;

bool second_board() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
bool live_tooling() { return (common_switch_3() & LCS3_LIVE_TOOLING) != 0; }
bool amp_decode(int16_t axis) { return (get_axis_parameter(KIND_SPARE_2, axis) & SW2_AMP_DECODE) != 0; }

int16_t brake_delay() {
  const int32_t p = par<LPAR_SERVO_PO_BRK_DLY>();
  return int16_t(p < brake_delay_most ? p : brake_delay_most);
}

void set_estop_active(int16_t v) { estop_pressed_word.store(v, std::memory_order_relaxed); }

// The Y channel's register image; the live tool runs on it.
motor_channel_rec* live_tool_channel() { return motor_channel(channel_map_copy[LATHE_AXIS_Y]); }

// Step 3: a board not yet enabled is enabled unless it reports a fault.
// false when the sequence ends here.
bool enable_board(motor_board_rec& b, bool first) {
  if (b.board_enable == board_enabled) return true;
  if (first && b.board_fault_code == board_fault_cable) {
    post_alarm(ALARM_JOG_HANDLE_CABLE_FAULT);
    b.board_fault_code = 0;
  } else if (first && b.board_fault_code == board_fault_transition) {
    post_alarm(ALARM_JOG_HANDLE_TRANSITION_FAULT);
    b.board_fault_code = 0;
  } else if (b.board_fault_code != 0) {
    switch_servos_off();
    return false;
  }
  if (execution_hold == 0) brake_delay_count = brake_delay();
  b.board_enable = board_enabled;
  return true;
}

void end_tick() {
  collect_board_fault_codes();
  update_live_tool_speed();
}

// Step 6 with a spindle fault: the servo power and the spindle outputs off.
void take_power_down() {
  write_output_relay_hw(OUTPUT_POWER_SERVOS, 0);
  brake_delay_count = brake_delay();
  if (vector_drive()) {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    if (second_board()) {
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    }
  } else {
    write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_SPINDLE_REVERSE, 0);
  }
  motor_boards[1].drive_enable_bytes[0] = 0;
  motor_boards[1].drive_enable_bytes[1] = 0;
  controller_device_command.store(0);
  live_tool_state = 2;
  servo_power_off_hw();
}

}  // namespace

int16_t estop_input_active() {
  const bool first = (input_word.load(std::memory_order_relaxed) & 0x2) != 0;
  const bool second = (m2_input_word.load(std::memory_order_relaxed) & 0x2) != 0;
  return (first || second) ? 1 : 0;
}

void run_servo_power_tick() {
  // 1.
  servo_tick_hw();
  ++motor_boards[0].board_tick_count;
  if (second_board()) ++motor_boards[1].board_tick_count;
  copy_board_status_to_axes();
  // 2. Servos off: only an E-stop input is looked at.
  if (machine_ready.load() == 0) {
    if (estop_input_active()) {
      set_estop_active(-1);
      controller_alarm_word = ALARM_EMERGENCY_OFF;
      finish_servo_power_sequence();
    }
    switch_servos_off();
    end_tick();
    return;
  }
  // 3.
  if (!enable_board(motor_boards[0], true)) return;
  if (second_board() && !enable_board(motor_boards[1], false)) return;
  // 4.
  if ((common_switch_1() & CS1_ENABLE_GROUND_FAULT) && (input_word.load() & 0x80000000u)) {
    controller_alarm_word = LALARM_GROUND_FAULT_DETECTED;
    switch_servos_off();
    return;
  }
  // 5.
  if (brake_delay_count > 0) --brake_delay_count;
  // 6. Not counting: the servos stay released unless a spindle fault stands.
  if (execution_hold == 0) {
    if (estop_input_active() || servo_shutdown_request == 0xFF) {
      spindle_fault_flag = 255;
      set_estop_active(-1);
      controller_alarm_word = ALARM_EMERGENCY_OFF;
    }
    if (spindle_fault_flag == 0) {
      release_servo_power();
      end_tick();
      return;
    }
    take_power_down();
    end_tick();
  }
  // 7. The power-up count.
  motor_boards[0].servo_status_word = 0;
  ++execution_hold;
  if (execution_hold >= servo_count_end) {
    finish_servo_power_sequence();
    switch_servos_off();
    return;
  }
  // 8. Standstill: every axis stands and the brake delay ran out.
  int32_t moving = 0;
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) moving += std::abs(servo_axis_commanded_speed[axis]);
  if (live_tool_state != 0) {
    const motor_channel_rec* y = live_tool_channel();
    if (y != nullptr) moving += std::abs(y->speed_reg);
  }
  if (moving != 0 || brake_delay_count != 0) {
    end_tick();
    return;
  }
  finish_servo_power_sequence();
  switch_servos_off();
}

void finish_servo_power_sequence() {
  if (brake_delay_count != 0 && execution_hold < servo_count_end) {
    end_tick();
    return;
  }
  execution_hold = 0;
  if (estop_input_active()) {
    set_estop_active(-1);
    controller_alarm_word = ALARM_EMERGENCY_OFF;
  }
  reset_motor_words();
  if (live_tooling()) {
    motor_channel_rec* y = live_tool_channel();
    if (y != nullptr) y->speed_reg = 0;
    live_tool_state = 0;
  }
}

void switch_servos_off() {
  motor_boards[0].board_enable = 0;
  machine_ready.store(0);
  if (second_board()) {
    motor_boards[1].board_enable = 0;
    motor_boards[1].drive_enable_bytes[0] = 0;
    motor_boards[1].drive_enable_bytes[1] = 0;
    motor_boards[1].drive_command_word = 0;
  }
  write_output_relay_hw(OUTPUT_POWER_SERVOS, 0);
  if (!vector_drive()) write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 0);
  for (int16_t output : {OUTPUT_SPINDLE_REVERSE, OUTPUT_DRIVE_SPINDLE_FORWARD, OUTPUT_DRIVE_SPINDLE_REVERSE,
                         LOUTPUT_TRANS_OIL_PUMP, OUTPUT_MOVE_TC_IN, OUTPUT_MOVE_TC_OUT, LOUTPUT_AUTO_DOOR_MOTOR,
                         OUTPUT_ROTATE_TC_CCW})
    write_output_relay_hw(output, 0);
}

void release_servo_power() {
  if (servo_power_request != 0 && execution_hold == 0 && brake_delay_count == 0)
    write_output_relay_hw(OUTPUT_POWER_SERVOS, 1);
  set_estop_active(0);
}

void collect_board_fault_codes() {
  for (int16_t b = 0; b < 2; ++b) {
    motor_board_rec& board = motor_boards[b];
    if (board.board_fault_code == 0) continue;
    spindle_fault_flag = 255;
    controller_alarm_word = axis_fault_alarm(board.board_fault_code, b);
    board.board_fault_code = 0;
    if (motor_boards[1 - b].board_enable != board_enabled) board.board_enable = 0;
  }
}

void update_live_tool_speed() {
  if (!live_tooling()) return;
  const int32_t position = servo_axis_positions[LATHE_AXIS_Y][1];
  live_tool_measured_speed = position - live_tool_position;
  live_tool_position = position;
}

void copy_board_status_to_axes() {
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    const motor_channel_rec* ch = motor_channel(channel_map_copy[axis]);
    if (ch == nullptr) continue;
    int32_t b = ch->position_reg_b;
    int32_t a = ch->position_reg_a;
    if (amp_decode(axis)) {
      b = -b;
      a = -a;
    }
    servo_axis_positions[axis][0] = b;
    servo_axis_positions[axis][1] = a;
  }
  if (live_tool_state != 0) {
    const motor_channel_rec* y = live_tool_channel();
    if (y != nullptr) live_tool_measured_speed = std::abs(y->speed_reg);
  }
}

void copy_axis_status_words() {
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    const motor_channel_rec* ch = motor_channel(channel_map_copy[axis]);
    if (ch != nullptr) servo_axis_status_words[axis] = ch->status_word;
  }
  servo_axis_status_words[12] = motor_boards[0].channel[6].status_word;
  servo_axis_status_words[13] = motor_boards[0].channel[7].status_word;
  if (second_board()) {
    servo_axis_status_words[14] = motor_boards[1].channel[6].status_word;
    servo_axis_status_words[15] = motor_boards[1].channel[7].status_word;
  }
  for (int16_t b = 0; b < 2; ++b) {
    if (b == 1 && !second_board()) break;
    for (int16_t c = 0; c < board_channel_slots; ++c) board_status_mirror[b][c] = motor_boards[b].channel[c].status_word;
  }
}

// --- the M93 capture ---

namespace {

// The logical capture axes 0..4 read these physical axes (Y and Z change places).
constexpr int16_t capture_axis_map[5] = {0, 2, 1, 3, 4};
constexpr int16_t capture_axis_count = 9;
constexpr int16_t capture_input_count = 96;  // the inputs read_input knows (1..96)

// An axis position in the unit of its macro variables (tenths for X and Z).
int32_t position_for_macro(int16_t axis) {
  const int32_t counts = axis_position_regs[axis][0].load(std::memory_order_relaxed);
  if (axis == 0 || axis == LATHE_AXIS_Z) return counts_to_tenth_units(counts, axis);
  return counts_to_units(counts, axis);
}

}  // namespace

void capture_axis_position() {
  const int16_t i = capture_axis;
  const int16_t n = capture_input;
  if (i < 0 || n < 0) return;
  // Sound form: an axis or input outside the tables captures nothing and
  // leaves the request standing, as an input that is off does.
  if (i >= capture_axis_count || n >= capture_input_count) return;
  if (!read_input(int16_t(n + 1))) return;
  float value = 0;
  if (i <= 4) {
    const int16_t axis = capture_axis_map[i];
    const char letter = (axis_switches(axis) & LSW_ROTARY_AXIS) ? 'A' : 'X';
    const int32_t position = scale_for_diameter(position_for_macro(axis), axis, 0);
    scale_address_value_to_float(position, letter, &value, 0);
    if (axis == 0 || axis == LATHE_AXIS_Z) value /= 10;
  } else if (axis_disabled(i)) {
    value = float(capture_table[i]);
  } else {
    scale_address_value_to_float(position_for_macro(i), 'X', &value, 0);
  }
  capture_result = value;
  capture_integer_word = int32_t(value * 10000.0f);
  capture_axis = -1;
  capture_input = -1;
}

void reset_servo_power_words() {
  brake_delay_count = 0;
  controller_alarm_word = 0;
  servo_power_request = 0;
  servo_shutdown_request = 0;
  std::memset(servo_axis_positions, 0, sizeof servo_axis_positions);
  std::memset(servo_axis_commanded_speed, 0, sizeof servo_axis_commanded_speed);
  std::memset(servo_axis_status_words, 0, sizeof servo_axis_status_words);
  std::memset(board_status_mirror, 0, sizeof board_status_mirror);
  live_tool_position = 0;
  live_tool_measured_speed = 0;
  capture_integer_word = 0;
}
