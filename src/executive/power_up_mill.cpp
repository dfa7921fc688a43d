// The MILL's output switch-off and zero return (CNC thread): the LATHE
// builds its own under the same names in src/lathe/control.
#include "executive/power_up.h"

#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/devices/beacon.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/cycle_state.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/display_update.h"
#include "executive/drive_faults.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/devices/lube_monitor.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/devices/nuv.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/devices/smoothness.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_builders.h"
#include "interpreter/run_state.h"
#include "offsets/offset_pages.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_management.h"
#include "pages/factory_parameters.h"
#include "pages/calculators.h"
#include "pages/manual_jog.h"
#include "pages/position_services.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "pallet/pallet_changer.h"
#include "program/builtin_programs.h"
#include "program/program_memory.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#include "interpreter/block_parser.h"
#include "transfer/software_update.h"



inline constexpr int16_t PROMPT_PRESS_RECOVER = 306;

static bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

// --- outputs ---

static void off(int16_t output) { write_output_relay_hw(output, 0); }

void stop_machine_outputs(int16_t keep) {
  set_feed_scale_hw(0);
  if constexpr (is_lathe) set_spindle_scale_hw(0);
  controller_feed_scale.store(0);
  if constexpr (is_mill) clear_spindle_orient_state();
  int16_t tc = tool_changer_type();
  int16_t pc = pallet_changer_type();
  bool side_mount = tc == 5 || tc == 6 || tc == 10;
  if (pc == 5 && keep == 0) {
    off(2);
    off(3);
  }
  off(5);
  shower_coolant_relay_off();
  off(6);
  if (keep == 0) off(7);
  if (tc != 10 || keep == 0) {
    off(8);
    off(9);
    if (tc == 10) off(52);
  }
  if (!(side_mount && keep)) {
    off(10);
    off(11);
  }
  if (common_switch_3() & CS3_INVERT_GEARBOX_SIGS) {
    off(12);
    off(13);
  }
  off(14);
  off(79);
  off(16);
  off(17);
  if (!(pc == 3 || pc == 4 || pc == 5 || (common_switch_2() & CS2_TYPE2_PALLET_READY) || par<PAR_HV_ENABLE_OUTPUT>() == 18))
    off(18);
  if (!(common_switch_3() & CS3_TSC_PURGE_ENABLE)) off(19);
  if (!(common_switch_1() & CS1_SAFETY_CIRCUIT)) write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, (common_switch_3() & CS3_DOOR_SAFETY_SW_INV) ? 1 : 0);
  if (tsc_step == 19) tsc_step = 0;
  if (tsc_step == 0) {
    off(19);
    off(20);
    off(27);
  } else if (tsc_step < 20) {
    tsc_step = int16_t(21 - keep);
  }
  if (keep == 0) {
    if (pc != 2 && pc != 4 && pc != 5) off(24);
    off(25);
  }
  // Outputs 21 and 26 by the carousel drive kind: a changer driven through
  // the controller that is out stays out when the outputs are kept.
  int16_t drive_kind = 0;
  if constexpr (is_mill) drive_kind = tc_class;
  if (drive_kind == 1 && read_input(INPUT_TOOL_CHANGER_OUT) && keep == 1) {
    off(21);
    write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 1);
  } else if (common_switch_3() & CS3_AIR_DRIVE_SHUTTLE) {
    off(21);
    off(26);
  } else if (!(drive_kind == 2 || drive_kind == 3 || (common_switch_2() & CS2_FRONT_DOOR))) {  // side mount
    off(26);
  }
  if (!((common_switch_5() & CS5_WORKLIGHT_VIA_GWELP) || (common_switch_2() & CS2_RED_BEACON))) off(29);
  off(30);
  if (common_switch_2() & CS2_MCODE_RELAY_BOARD) {
    bool spare_changer = (tc == 8 || tc == 7) && machine_ready.load() && keep;
    bool status_relays = (common_switch_4() & CS4_STATUS_RELAYS) != 0;
    for (int16_t output = 32; output <= 55; ++output) {
      if (spare_changer && (output == 32 || output == 34 || output == 35 || (output >= 48 && output <= 53))) continue;
      if (status_relays && output >= 40 && output <= 47) continue;
      off(output);
    }
  }
  reset_nuv_state();
}
// --- zero return ---

// Home block of a mask of axes (X 1, Y 2, Z 4, A 8, B 16, U 64, V 128, W 256, T 512).
static void queue_home(int32_t mask) {
  if (mask) queue_home_axes_block(mask);
}

static bool in_second_group(int16_t axis) { return (get_axis_parameter(KIND_SPARE_2, axis) & 0x40) != 0; }
static bool zeroed(int16_t axis) { return axis_zeroed[axis].load() != 0; }

// Step 4: Z first, the two homing groups, the auxiliary axis and channels.
static int16_t queue_all_axes_home() {
  // The pallet changer's own axis homes with the changer's steps.
  int32_t pallet_axis = pallet_changer_type() != 0 ? par<PAR_PALLET_CHANGER_AXIS>() : -1;
  int32_t first = 0, second = 0;
  static constexpr int16_t axes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
  for (int16_t axis : axes) {
    if (axis >= 6 && !board2()) continue;
    if (axis_disabled(axis) || zeroed(axis) || axis == pallet_axis || axis == 2) continue;
    (in_second_group(axis) ? second : first) |= 1 << axis;
  }
  bool z_home = !axis_disabled(2) && !zeroed(2);
  if (z_home && !in_second_group(2)) queue_home(0x4);  // a
  queue_home(first);                                    // b
  if (z_home && in_second_group(2)) queue_home(0x4);   // c
  queue_home(second);                                   // d
  if (get_setting(SETTING_AUX_AXIS_NUMBER) > 0) mark_aux_axis_for_homing();  // e
  int16_t channels = aux_channel_count();               // f
  if (channels > 0) queue_home(board2() ? ((1024 << channels) - 1024) : ((32 << channels) - 32));
  if constexpr (is_mill) {
    if (pallet_changer_type() == 3 && !pallet_shuttle_home()) {
      show_message(get_prompt_text(PROMPT_PRESS_RECOVER), 0);
      return -1;
    }
    queue_tool_changer_home_steps();
    queue_pallet_changer_home_steps();
  }
  return 0;
}

// Step 5: the one axis named in the input line.
static int16_t queue_one_axis_home() {
  bool map_4th = (common_switch_4() & CS4_MAP_4TH_AXIS) != 0;
  int16_t length = input_line_length;
  if (length < 1 || length > (map_4th ? 2 : 1)) {
    show_message(get_message_text(MESSAGE_INVALID_AXIS), 0);
    return -1;
  }
  char c = input_line[0];
  int16_t axis = -1;
  if (map_4th && c == 'A') {
    if (length == 1) {
      show_message("A1 OR A2?", 0);
      return -1;
    }
    axis = input_line[1] == '1' ? 3 : (input_line[1] == '2' ? 4 : -1);
    // The table of A1 or A2 is homed, so its load-station lock comes off.
    if (axis >= 0) unlock_rotary_axis(axis);
  } else if (length == 1) {
    bool swap_ac = (common_switch_3() & CS3_SWAP_A_C) != 0;
    const char* letters = board2() ? "XYZAB UVWT" : "XYZAB";
    for (int16_t i = 0; letters[i]; ++i)
      if (letters[i] == c && c != ' ') axis = i;
    if (swap_ac && c == 'C') axis = 3;
    if (swap_ac && c == 'A') axis = -1;
    if (axis < 0 && mark_aux_channel_for_homing(c)) {
      clear_input_line();
      return 0;
    }
  }
  if (axis < 0) {
    show_message(get_message_text(MESSAGE_INVALID_AXIS), 0);
    return -1;
  }
  if (!axis_selectable(axis)) {
    show_message(get_message_text(MESSAGE_DISABLED_AXIS), 0);
    return -1;
  }
  queue_home(1 << axis);
  clear_input_line();
  return 0;
}

int16_t run_zero_return(int16_t single, int16_t no_dwell) {
  // 1. Refusals.
  if constexpr (is_mill) {
    if (tool_changer_type() == 7 && !is_chain_shuttle_home()) {
      show_message("SHUTLE NOT HOME", 0);
      return -1;
    }
  }
  if (is_machine_busy()) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    return -1;
  }
  if constexpr (is_mill) {
    // A pool is fitted when PAL POOL PALLETS is above 0; the pool's own
    // pallet count is 2 on every machine after the factory values.
    if (pallet_pool_present() > 0 && read_input(INPUT_TOOL_UNCLAMP_REMOTE)) {
      pallet_pool_zero_return();
      return -1;
    }
  }
  if (refuse_if_alarm(-1)) return -1;
  // 2.
  reset_program_execution();
  reset_smoothness_state();
  homing_active = 255;
  // 3. Gears, tool changer check, settling dwell.
  if (single == 0 && !(common_switch_1() & CS1_DISABLE_GEAR_BOX)) {
    if constexpr (is_mill) {
      bool low_first = !get_gear_low_hw();
      queue_gear_change(low_first ? 0 : 1);
      queue_gear_change(low_first ? 1 : 0);
    }
  }
  if constexpr (is_mill) check_tool_changer_power_up();
  if (single == 0 && no_dwell == 0) queue_dwell_block(500);
  // 4-5.
  return single == 0 ? queue_all_axes_home() : queue_one_axis_home();
}

// --- power-up ---

// Kept apart from the LATHE's power_up_initialisation (src/lathe/control/power_up.cpp):
// the smoothness, axis boards, pocket flags, pallets and side-mount changer.
void power_up_initialisation() {
  // 1-2. Display, program view, program memory size, alarm display, zero return mode.
  start_power_up_display();
  set_current_sub_display(13);
  // 3-4. Run state, jog, hold and key flags, the channel words, the remembered display fields, timers; overrides.
  clear_power_up_run_words();
  // 5.
  display_update_mask = 0;
  set_display_update_bit(1);
  reset_calculator();
  // 6. Stored tables, axes, graphics, execution.
  verify_stored_tables();
  clear_axes_zeroed();
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  check_axis_boards();
  reset_parameters_page();
  if (number_of_tools() != 0) degrees_per_pocket = 360000 / number_of_tools();
  finish_power_up_initialisation();
  // 10. Pocket flags.
  if constexpr (is_mill) {
    int32_t pockets = number_of_tools() + 1;
    if (pockets > 201 || pockets < 0) {
      post_alarm(ALARM_POCKET_TOOL_TABLE_ERROR);
    } else {
      // The stored table has 200 entries: a pocket beyond it is never read.
      for (int32_t p = 0; p < pockets && p < pocket_table_size; ++p) {
        char c = pocket_flags[p];
        if (c != 'L' && c != 'l' && c != '-' && c != ' ' && c != 'H' && c != 'h') pocket_flags[p] = ' ';
      }
    }
  }
  // 11. Maximum feed, parameter check word, handle, travel view, pallets, reference word.
  {
    // Held before the product: any feed beyond 2^20 gives a rate past the word anyway.
    int64_t feed = par<PAR_MAX_FEED>();
    if (feed > (int64_t(1) << 20)) feed = int64_t(1) << 20;
    if (feed < -(int64_t(1) << 20)) feed = -(int64_t(1) << 20);
    controller_max_feed = held_word(feed * 65536 * 138718 / 60000);
  }
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  poll_handle_as_cursor_key();
  convert_travel_limits_for_view(3);
  build_position_subpages();
  if constexpr (is_mill) init_pallet_run_state();
  // 12. Devices.
  start_power_up_devices();
  if (tool_changer_type() == 10)
    reset_side_mount_sequencer();
  else
    clear_side_mount_pocket_state();
  // 13. Warm-up compensation.
  start_warmup_timer();
  ask_warmup_compensation();
}
