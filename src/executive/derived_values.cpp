// Derived machine values (CNC thread): recomputed from the parameters by
// apply_machine_parameters; program_memory_end and the size of program memory
// follow the EXTENDED MEMORY switch.
#include "executive/drive_faults.h"
#include "executive/derived_values.h"
#include "executive/home_actions.h"

#include "conversational/conversational.h"
#include "emulator/hw_hooks.h"
#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/discrete_io.h"
#include "executive/devices/lube_monitor.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/power_up.h"
#include "executive/devices/smoothness.h"
#ifndef ZELK_MILL
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#endif
#include "pallet/pallet_changer.h"
#include "program/program_memory.h"
#include "toolchanger/tool_changer.h"
#include "transfer/boot_info.h"

uint32_t program_memory_end;
namespace {
constexpr uint32_t standard_memory_end = 0x100000;  // program memory's end with EXTENDED MEMORY off (1 MiB)
}  // namespace
int32_t lead_comp_shift[12];
int32_t fuse_level_root[12];
uint8_t mcode_relay_board_flag;
uint8_t scale_board_present;
int32_t screw_comp_coefficients[3];

// In this order: the lubrication timers, the corner rounding, the common
// re-derivations and unit scales (LATHE: its unit factors and the
// tailstock's positions), the fuse-level roots, the LATHE's channel map, the
// lead-compensation shifts, the conversational tree and the M-code relay
// mask, then the board check. The pallet table is the MILL's alone.
void apply_machine_parameters() {
  run_spindle_lube_schedule(1);
  run_axis_way_lube(1);
  set_smoothness(get_smoothness(), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  set_program_memory_end(common_switch_5() & CS5_EXTENDED_MEMORY);
  apply_parameters_hw();
  if constexpr (is_mill) classify_tool_changer();
  set_pocket_angle();
  bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  if (board2) apply_second_board_params_1_hw();
  compute_axis_unit_scales();  // LATHE: its axis unit factors first
#ifndef ZELK_MILL
  derive_tailstock_positions();
#endif
  apply_second_board_params_2_hw();
  apply_second_board_params_3_hw();
  // Every axis with the second board (MILL 10, LATHE 12), else the first board's 6.
  int16_t roots = board2 ? int16_t(is_mill ? 10 : 12) : int16_t(6);
  for (int16_t axis = 0; axis < roots; ++axis) fuse_level_root[axis] = int_sqrt(get_axis_parameter(KIND_FUSE_LEVEL, axis));
  if constexpr (is_lathe) build_axis_channel_map();
  set_lead_comp_shifts();
  invalidate_conversational_tabs();
  mcode_relay_board_flag = (common_switch_2() & CS2_MCODE_RELAY_BOARD) ? 0xFF : 0;
  if constexpr (is_mill) init_pallet_location_table();
  check_axis_boards();
}

void set_program_memory_end(int32_t extended) {
  uint32_t image_end = bbu_area_last;  // the last byte the control addresses
  uint32_t end = extended ? (boot_info_says_resume() ? uint32_t(0x2AAAA8) : image_end) : standard_memory_end;
  if (end > image_end) end = image_end;
  if (end == program_memory_end) return;
  program_memory_end = end;
  int32_t end_offset = int32_t(end) - int32_t(bbu::program_memory);
  program_memory_size = end_offset - program_memory_reserve;
  if (memory_used_end > end_offset) {
    // Kept as a 32-bit offset: a 16-bit cut would point into the middle of the store.
    memory_used_end = end_offset - 1;
    post_alarm(ALARM_PROG_DATA_LOST);
  }
}

void set_lead_comp_shifts() {
  int32_t common = par<PAR_LEAD_COMPENS_SHIFT>();
  for (int16_t axis = 0; axis < parameter_axis_count; ++axis) {
    int32_t own = get_axis_parameter(KIND_LEAD_COMPENS_SHIFT, axis);
    lead_comp_shift[axis] = own != 0 ? own : common;
  }
}

void apply_screw_thermal_settings() {
  if constexpr (is_lathe) {
    // X and Z only, with settings 158 and 160; the lathe has no Y result.
    for (int16_t axis : {int16_t(0), int16_t(2)}) {
      const int32_t value = get_axis_parameter(KIND_SCREW_COMP_COEF, axis);
      const int32_t percent = get_setting(int16_t(SETTING_X_SCREW_THERMAL_COMP + axis));
      screw_comp_coefficients[axis] =
          value > 1717000000 ? value : int32_t(int64_t(value) + int64_t(value) / 100 * percent);
    }
    screw_comp_coefficients[1] = 0;
    return;
  }
  static constexpr int16_t coefficients[3] = {PAR_X_SCREW_COMP_COEF, PAR_Y_SCREW_COMP_COEF, PAR_Z_SCREW_COMP_COEF};
  for (int16_t axis = 0; axis < 3; ++axis) {
    const int32_t value = get_parameter_by_number(coefficients[axis]);
    const int32_t percent = get_setting(int16_t(SETTING_X_SCREW_THERMAL_COMP + axis));
    // A coefficient above 1717000000 is taken as it is: the percentage would carry it past the 32-bit range.
    screw_comp_coefficients[axis] =
        value > 1717000000 ? value : int32_t(int64_t(value) + int64_t(value) / 100 * percent);
  }
}

void check_axis_boards() {
  if (!second_board_present.load(std::memory_order_relaxed)) {
    for (int16_t axis = 0; axis < parameter_axis_count; ++axis)
      if (!axis_disabled(axis) && get_axis_parameter(KIND_AXIS_CHANNEL, axis) > 5) post_alarm(ALARM_AXIS_NEEDS_SECOND_BOARD);
  }
  if constexpr (is_lathe) return;  // the lathe has no linear-scale board check
  if (scale_board_present == 0) {
    for (int16_t axis = 0; axis < 4; ++axis) {
      if (get_axis_parameter(KIND_SPARE_2, axis) & 0x1) {
        post_alarm(ALARM_LINEAR_SCALES_WITHOUT_BOARD);
        break;
      }
    }
  }
}

void reset_derived_value_words() {
  // A start finds the end that EXTENDED MEMORY off gives already in place:
  // the power-up opens the whole image to programs whatever the switch says,
  // so with the switch off and unchanged the start must not cut back (257)
  // the programs that the last run stored beyond 1 MiB.
  program_memory_end = standard_memory_end;
  for (auto& s : lead_comp_shift) s = 0;
  for (auto& f : fuse_level_root) f = 0;
  mcode_relay_board_flag = 0;
  scale_board_present = 0;
  for (auto& c : screw_comp_coefficients) c = 0;
}
