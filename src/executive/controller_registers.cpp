// The controller register block, the per-axis controller registers and the
// controller version check (CNC thread; the atomics are also written by the
// controller side). sync_controller_registers writes a register only when its
// source changed since the last write, as the controller expects.
#include "executive/controller_registers.h"
#ifndef ZELK_MILL
#include "lathe/control/motor_words.h"
#endif

#include <cstdlib>
#include <cstring>

#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "executive/bbu_layout.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

controller_registers_rec controller_registers;
axis_set_registers_rec axis_set_registers[10];
axis_set_registers_rec board2_set_registers[5];
uint8_t board2_busy_byte;
std::atomic<int32_t> axis_position_regs[10][3];
spindle_tap_registers_rec spindle_tap_registers;
std::atomic<int32_t> axis_command_position[10];
std::atomic<int32_t> axis_velocity_regs[10][2];
std::atomic<int32_t> axis_deceleration_regs[10][2];
std::atomic<int32_t> axis_slow_threshold[10];
std::atomic<int32_t> axis_slow_divisor[10];
std::atomic<int32_t> axis_lag_allowance[10];
std::atomic<int16_t> axis_command_word[10];
int16_t axis_i_gain_reg[10];
int16_t axis_brake_hold[5];
int16_t axis_servo_registers[10][servo_register_count];
int32_t axis_target_counts[axis_target_count];
uint8_t linear_scale_board_present;
int32_t controller_dead_zone[10];
int32_t axis_reference_words[10];
int32_t controller_max_feed;
int32_t controller_reference_word;
std::atomic<int32_t> controller_jog_test_word;
int32_t controller_spindle_parameter;
std::atomic<int32_t> controller_feed_scale;
std::atomic<int32_t> a_scale_register;
std::atomic<int16_t> controller_servo_state;
std::atomic<int16_t> controller_servo_busy;
std::atomic<uint32_t> controller_temperature;
char controller_version_text[9];
char board2_version_code[5];
char board2_version_text[9];
int16_t controller_s_version;
uint8_t controller_version_ok = 1;

// Last values written, and the first-call state (0 before the gearbox code
// was first written, 1 after, 2 at the end of every call).
static controller_registers_rec written;
static int16_t register_first_call_state;
static int16_t register_sync_calls;
static int32_t written_gearbox_switches = -1;

// An int16 register is written by clearing it and OR-ing the new value in.
static void write_int16_register(int16_t* reg, int16_t* shadow, int16_t value) {
  if (*shadow == value && register_sync_calls > 0) return;
  *reg = 0;
  *reg = int16_t(*reg | value);
  *shadow = value;
}

static int16_t pallet_pool_pallets() {
  if constexpr (is_mill) return int16_t(pallet_count);
  return 0;
}

static int16_t current_carousel_pocket() {
  if constexpr (is_mill) return tc_current_pocket;
  return 0;
}

void sync_controller_registers() {
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    sync_lathe_controller_registers();
    return;
  }
#endif
  controller_registers_rec& r = controller_registers;
  write_int16_register(&r.tool_changer_type, &written.tool_changer_type, tool_changer_type());
  write_int16_register(&r.number_of_tools, &written.number_of_tools, number_of_tools());
  write_int16_register(&r.pallet_changer_type, &written.pallet_changer_type, pallet_changer_type());
  write_int16_register(&r.pallet_count, &written.pallet_count, pallet_pool_pallets());
  write_int16_register(&r.carousel_pocket, &written.carousel_pocket, current_carousel_pocket());

  uint8_t auto_door = uint8_t(get_setting(SETTING_AUTO_DOOR) & 0xFF);
  if (auto_door != written.auto_door || register_sync_calls == 0) r.auto_door = written.auto_door = auto_door;

  // Gearbox code: on the first call and whenever DISABLE GEAR BOX or INVERT GEARBOX SIGS changed.
  int32_t gear_switches = (common_switch_1() & CS1_DISABLE_GEAR_BOX) | ((common_switch_3() & CS3_INVERT_GEARBOX_SIGS) << 8);
  if (gear_switches != written_gearbox_switches || register_first_call_state == 0) {
    r.gearbox_code = (common_switch_1() & CS1_DISABLE_GEAR_BOX) ? 0 : ((common_switch_3() & CS3_INVERT_GEARBOX_SIGS) ? 2 : 1);
    written_gearbox_switches = gear_switches;
    if (register_first_call_state == 0) register_first_call_state = 1;
  }
  r.inv_buss_pwr_fault = (common_switch_1() & CS1_INV_BUSS_PWR_FAULT) ? 1 : 0;  // written on every call
  uint8_t air_door = par<223>() != 0 ? 1 : 0;                      // AIR TC DOOR DELAY
  if (air_door != written.air_tc_door || register_sync_calls == 0) r.air_tc_door = written.air_tc_door = air_door;

  for (int16_t axis = 0; axis < 5; ++axis) {
    int32_t grid = get_axis_parameter(KIND_GRID_OFFSET, axis);
    if (grid != written.grid_offset[axis] || register_sync_calls < 2)
      r.grid_offset[axis] = written.grid_offset[axis] = grid;
  }
  if (register_sync_calls < 2) ++register_sync_calls;
  register_first_call_state = 2;
}

void write_controller_register(int16_t a, int16_t b, char letter) {
  if (controller_version_text[0] != 'S') return;
  if (letter == 'I') controller_registers.option_byte = uint8_t((b << 7) | a);
  if (letter == 'J' && a >= 0 && a <= 7) controller_registers.option_words[a] = b;
}

void check_controller_version() {
  if (software_id_text[0] != 0) return;
  const char* text = controller_version_text;
  bool s_version = text[0] == 'S';
  if (!s_version && std::atof(text) < 11.0) controller_version_ok = 0;
  if (s_version && std::atof(text + 1) < 4.08) controller_version_ok = 0;
  controller_s_version = s_version ? 1 : 0;
}

// Waits for a busy byte of the controller to clear. Sound form: the wait ends
// after 50 ticks, so a controller that never answers cannot hang the control.
static void wait_controller_byte(const uint8_t* byte) {
  int32_t deadline = tick_count.load(std::memory_order_relaxed) + 50;
  while (*reinterpret_cast<const volatile uint8_t*>(byte) != 0 &&
         tick_count.load(std::memory_order_relaxed) - deadline < 0)
    wait_pause_hw();
}

static void set_position_registers(axis_set_registers_rec& set, int16_t axis, const uint8_t* busy) {
  set.handshake = 0;
  wait_controller_byte(busy);
  set.clear = 0;
  set.set_position[0] = axis_position_regs[axis][1].load(std::memory_order_relaxed);
  set.set_position[1] = axis_position_regs[axis][0].load(std::memory_order_relaxed);
  set.handshake = 0;
}

void load_axis_position_registers(int16_t axis) {
  if (axis < 0 || axis > 9) return;
  if (axis == 4 && second_board_present.load(std::memory_order_relaxed)) {
    set_position_registers(board2_set_registers[4], axis, &controller_registers.busy_byte);
    return;
  }
  set_position_registers(axis_set_registers[axis], axis, &controller_registers.busy_byte);
}

// Axis served by each row of the second board's registers: U, V, W, T, then B.
static constexpr int16_t board2_row_axis[5] = {6, 7, 8, 9, 4};

void load_board2_position_registers(int16_t row) {
  if (row < 0 || row > 4) return;
  set_position_registers(board2_set_registers[row], board2_row_axis[row], &board2_busy_byte);
}

int32_t add_rotary_compensation(int16_t axis, int32_t value) {
  if (axis < 0 || axis > 9) return value;
  int32_t switches = axis_switches(axis);
  int32_t divisor;
  if (switches & SW_SCALE_FACT_X) {
    static constexpr int32_t by_bits[4] = {3, 5, 7, 9};  // SCALE/X LO and HI
    divisor = by_bits[(uint32_t(switches) >> 30) & 3];
  } else {
    divisor = get_axis_parameter(KIND_ENC_SCALE_FACTOR, axis);
  }
  int64_t per_turn = int64_t(get_axis_parameter(KIND_RATIO, axis)) * 360;
  if (divisor != 0) per_turn /= divisor;
  int64_t position = axis_position_regs[axis][1].load(std::memory_order_relaxed);
  if (per_turn != 0 && (position >= per_turn || position <= -per_turn)) position %= per_turn;
  if (position < 0) position += per_turn < 0 ? -per_turn : per_turn;
  int32_t shift = lead_comp_shift[axis] & 31;
  int64_t index = position >> shift;
  if (index < 0 || index > 255) index = 0;
  uint32_t table = axis == 3 ? bbu::lead_screw_a : bbu::lead_screw_b;
  return value + bbu_ref<int16_t>(table + uint32_t(index) * 2);
}

void set_controller_start_flags() {
  controller_registers.start_flag = 1;
  if (second_board_present.load(std::memory_order_relaxed)) controller_registers.board2_start_flag = 1;
}

// The load tables of both boards and the load word, as the controller side
// (the hardware-emulation thread) reports them.
std::atomic<int32_t> axis_load_readings[12];
std::atomic<int16_t> controller_load_word;

int16_t read_controller_load_word() { return controller_load_word.load(std::memory_order_relaxed); }

void reset_controller_register_words() {
  // Kept: the controller side writes axis_position_regs,
  // axis_command_position, axis_command_word, the stop registers
  // (axis_velocity_regs, axis_deceleration_regs, axis_slow_threshold,
  // axis_slow_divisor, axis_lag_allowance), controller_feed_scale, a_scale_register,
  // controller_servo_state, controller_servo_busy, controller_temperature
  // and spindle_tap_registers from its own thread.
  controller_registers = {};
  for (auto& r : axis_set_registers) r = {};
  for (auto& r : board2_set_registers) r = {};
  board2_busy_byte = 0;
  for (auto& g : axis_i_gain_reg) g = 0;
  for (auto& h : axis_brake_hold) h = 0;
  std::memset(axis_servo_registers, 0, sizeof axis_servo_registers);
  std::memset(axis_target_counts, 0, sizeof axis_target_counts);
  linear_scale_board_present = 0;
  for (auto& d : controller_dead_zone) d = 0;
  for (auto& w : axis_reference_words) w = 0;
  controller_max_feed = 0;
  controller_reference_word = 0;
  controller_jog_test_word.store(0);
  controller_spindle_parameter = 0;
  for (auto& l : axis_load_readings) l.store(0);
  controller_load_word.store(0);
  std::memset(controller_version_text, 0, sizeof controller_version_text);
  std::memset(board2_version_code, 0, sizeof board2_version_code);
  std::memset(board2_version_text, 0, sizeof board2_version_text);
  controller_s_version = 0;
  controller_version_ok = 1;
  written = {};
  register_first_call_state = 0;
  register_sync_calls = 0;
  written_gearbox_switches = -1;
}
