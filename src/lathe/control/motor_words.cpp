// The lathe's axis and motor mapping (CNC thread): the I gains that an open
// door drops, the X compensation terms, the spindle gains RESET puts back,
// the live tool's drive enable, the download of the axis parameters into the
// boards' channels with its check of the channel map, and the channel
// position registers. The board images are what the control writes; on the
// host no servo interrupt reads them.
#include "lathe/control/motor_words.h"

#include <cstring>

#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "emulator/hw_hooks.h"

motor_board_rec motor_boards[2];
controller_config_rec controller_config_image;
controller_config_rec controller_config_sent;
int16_t controller_config_first_call;
int32_t channel_map_copy[lathe_axis_count];
int16_t live_tool_state;
int16_t abc_brake_words[3];
int16_t sub_spindle_speed_shown;
int32_t x_comp_table[x_comp_offset_count];
int16_t x_comp_offset_number;
int32_t x_comp_stored_z;
int32_t x_comp_block_z;
int32_t x_comp_z_distance;
int32_t x_comp_factor;

motor_channel_rec* motor_channel(int32_t c) {
  if (c >= 0 && c <= 5) return &motor_boards[0].channel[c];
  if (c >= 6 && c <= 11 && second_board_present.load(std::memory_order_relaxed))
    return &motor_boards[1].channel[c - 6];
  return nullptr;
}

int32_t axis_channel(int16_t axis) { return get_axis_parameter(KIND_AXIS_CHANNEL, axis); }

// --- every tick, RESET, power-up ---

void update_motor_integral_gains() {
  if (!(common_switch_4() & CS4_DOOR_ZEROES_GAINS) || !(common_switch_1() & CS1_SAFETY_CIRCUIT)) return;
  const bool door_open = read_input(INPUT_DOOR_SAFETY_SWITCH) && (operator_station_image[24] & 0x20);
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    motor_channel_rec* ch = motor_channel(axis_channel(axis));
    if (ch == nullptr) continue;
    int32_t gain = get_axis_parameter(KIND_I_GAIN, axis);
    const int32_t sw = axis_switches(axis);
    if (door_open) gain = 0;
    // A rotary axis held by its air brake keeps no integral gain while braked.
    if (axis >= 3 && axis <= 5 && (sw & SW_NO_I_IN_BRAK) && (sw & SW_AIR_BRAKE) && abc_brake_words[axis - 3] == 0)
      gain = 0;
    ch->i_gain_word = int16_t(gain);
  }
}

void update_x_compensation_terms() {
  x_comp_z_distance = tenth_units_to_counts(x_comp_stored_z - x_comp_block_z, LATHE_AXIS_Z);
  // Sound form: an offset number outside the table gives no factor instead of
  // reading beyond it.
  const int16_t offset = x_comp_offset_number;
  if (offset < 1 || offset > x_comp_offset_count) {
    x_comp_factor = 0;
    return;
  }
  int32_t factor = mul_div(x_comp_table[offset - 1], 429496729, 20000);
  const int32_t ratio_x = get_axis_parameter(KIND_RATIO, 0);
  const int32_t ratio_z = get_axis_parameter(KIND_RATIO, LATHE_AXIS_Z);
  if (ratio_x != ratio_z && ratio_z != 0) factor = mul_div(factor, ratio_x, ratio_z);
  x_comp_factor = factor;
}

void reset_motor_words() {
  if (second_board_present.load(std::memory_order_relaxed)) {
    motor_channel_rec& ch = motor_boards[1].channel[11 - 6];
    ch.p_gain_word = int16_t(par<PAR_SPINDLE_P_GAIN>());
    ch.i_gain_word = int16_t(par<PAR_SPINDLE_I_GAIN>());
  }
  sub_spindle_speed_shown = 0;
}

void clear_motor_disable_bit() {
  motor_channel_rec* ch = motor_channel(axis_channel(LATHE_AXIS_Y));
  if (ch != nullptr) ch->motor_word &= ~SW_DISABLED;
}

// --- the download ---

int16_t check_axis_channel_map() {
  int16_t raised = 0;
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    const int32_t c = axis_channel(axis);
    if (c < 0 || c > 11) {
      post_alarm(ALARM_PARAMETER_CONFLICT);
      raised = -1;
    }
  }
  bool used[12] = {};
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    const int32_t c = axis_channel(axis);
    if (c < 0 || c > 11) continue;
    if (used[c]) {
      // The main spindle may share a channel with an axis before it.
      if (axis != LATHE_AXIS_MAIN_SPINDLE) {
        post_alarm(ALARM_PARAMETER_CONFLICT);
        raised = -1;
      }
      break;
    }
    if (axis != LATHE_AXIS_MAIN_SPINDLE) used[c] = true;
  }
  return raised;
}

// The low-pass filter code of SWITCHES bits 12 and 13.
static int32_t low_pass_code(int32_t sw) {
  switch ((sw >> 12) & 3) {
    case 1: return 0x8000;
    case 2: return 0xC000;
    case 3: return 0xE000;
    default: return 0;
  }
}

void copy_axis_parameters_to_boards() {
  check_axis_channel_map();
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) channel_map_copy[axis] = axis_channel(axis);
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    // Sound form: a channel outside the boards (its 456 is posted) takes nothing.
    motor_channel_rec* ch = motor_channel(channel_map_copy[axis]);
    if (ch == nullptr) continue;
    for (int16_t kind = 0; kind < 27; ++kind) ch->parameter_words[kind] = get_axis_parameter(kind, axis);
    int32_t sw = axis_switches(axis);
    if (axis == LATHE_AXIS_B && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK)) sw |= SW_DISABLED;
    ch->motor_word = sw;
    ch->parameter_words[KIND_SWITCHES] = sw;
    ch->p_gain_word = int16_t(get_axis_parameter(KIND_P_GAIN, axis));
    ch->i_gain_word = int16_t(get_axis_parameter(KIND_I_GAIN, axis));
    ch->feed_forward_word = int16_t(low_pass_code(sw) & 0xFFFF);
  }
  // The first board's spindle slots: the eighth runs the main spindle, the
  // seventh the chip conveyor when it is enabled.
  motor_channel_rec& eighth = motor_boards[0].channel[7];
  eighth.motor_word = (eighth.motor_word & ~0x48) | 0x8000;
  motor_channel_rec& seventh = motor_boards[0].channel[6];
  if (common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR)
    seventh.motor_word |= SW_DISABLED;
  else
    seventh.motor_word &= ~0x7;
  if (common_switch_3() & LCS3_LIVE_TOOLING) clear_motor_disable_bit();
}

void set_channel_position(int16_t axis, int32_t commanded) {
  if (axis < 0 || axis >= lathe_axis_count) return;
  motor_channel_rec* ch = motor_channel(channel_map_copy[axis]);
  if (ch == nullptr) return;
  if (get_axis_parameter(KIND_SPARE_2, axis) & SW2_AMP_DECODE) commanded = -commanded;
  // On the host nothing sets the board's busy byte, so nothing waits here.
  ch->position_reg_b += commanded - ch->position_reg_a;
  ch->position_reg_a = commanded;
}

void reset_motor_board_words() {
  std::memset(motor_boards, 0, sizeof motor_boards);
  std::memset(&controller_config_image, 0, sizeof controller_config_image);
  std::memset(&controller_config_sent, 0, sizeof controller_config_sent);
  controller_config_first_call = 0;
  for (int32_t& c : channel_map_copy) c = 0;
  live_tool_state = 0;
  for (int16_t& w : abc_brake_words) w = 0;
  sub_spindle_speed_shown = 0;
  for (int32_t& v : x_comp_table) v = 0;
  x_comp_offset_number = 0;
  x_comp_stored_z = 0;
  x_comp_block_z = 0;
  x_comp_z_distance = 0;
  x_comp_factor = 0;
}

// --- the controller's configuration registers ---

// Writes value into the register when it differs from the value last sent,
// or on the first call.
template <typename T>
static void send_register(T& reg, T& sent, T value) {
  if (value == sent && controller_config_first_call != 0) return;
  reg = value;
  sent = value;
}

void sync_lathe_controller_registers() {
  controller_config_rec& r = controller_config_image;
  controller_config_rec& s = controller_config_sent;
  const int16_t type = tool_changer_type();
  send_register(r.tool_changer_type, s.tool_changer_type, type);
  const int32_t method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
  const bool fifty = (type == 2 || type == 3) && (method == 1 || method == 2);
  send_register(r.tool_count, s.tool_count, fifty ? int16_t(50) : number_of_tools());
  send_register(r.turret_tool, s.turret_tool, tool_in_spindle.load(std::memory_order_relaxed));
  send_register(r.parts_loader, s.parts_loader, uint8_t((common_switch_4() & LCS4_AUTO_PARTS_LOADER) ? 1 : 0));
  send_register(r.auto_door, s.auto_door, uint8_t(get_setting(SETTING_AUTO_DOOR) & 0xFF));
  const uint8_t gear = (common_switch_1() & CS1_DISABLE_GEAR_BOX) ? 0 : ((common_switch_3() & CS3_INVERT_GEARBOX_SIGS) ? 2 : 1);
  send_register(r.gear_mode, s.gear_mode, gear);
  r.bus_power_fault_inversion = s.bus_power_fault_inversion = (common_switch_1() & CS1_INV_BUSS_PWR_FAULT) ? 1 : 0;
  for (int16_t axis = 0; axis < 5; ++axis) {
    const int32_t grid = get_axis_parameter(KIND_GRID_OFFSET, axis);
    if (grid != s.grid_offset[axis] || controller_config_first_call < 2) r.grid_offset[axis] = s.grid_offset[axis] = grid;
  }
  r.vector_drive = s.vector_drive = common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE;
  controller_config_first_call = 2;
}
