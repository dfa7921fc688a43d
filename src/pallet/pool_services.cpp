// The operations behind the pallet pool pages' keys: put away or fetch the
// load station's pallet, the lifter arm up and down, a shelf offset from the
// input line, and the shelf positions table's mode word.
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/main_loop.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "interpreter/machine_queries.h"
#include "pallet/pallet_changer.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "executive/devices/pallet_restore.h"

namespace {

int16_t positions_mode;  // 1 while the shelf positions table is open

void say_message(int16_t n) { show_message(get_message_text(n), 0); }
void say_prompt(int16_t n) { show_message(get_prompt_text(n), 0); }
bool pool_axis_invisible(int16_t axis) { return axis < 0 || axis > 9 || axis_unavailable(axis) != 0; }
bool pool_axis_disabled(int16_t axis) { return axis >= 0 && axis <= 9 && axis_disabled(axis); }
// Normal running: outside the debug display mode with both pool axes invisible.
bool normal_running() {
  return debug_display_mode != DEBUG_DISPLAY_MODE_ON && pool_axis_invisible(pool_slide_axis()) &&
         pool_axis_invisible(pool_rotation_axis());
}

}  // namespace

// The PALLET READY key of types 3-5: the load-station pallet in or out of
// the schedule, then the pool's load-station command.
void pallet_ready_action(int16_t flag) {
  toggle_station_pallet_schedule();
  command_load_station_pallet(flag);
}

void command_load_station_pallet(int16_t flag) {
  if (pallet_pool_present() <= 0) return say_message(MESSAGE_NOT_AVAILABLE);
  if (!all_axes_zeroed()) return say_message(MESSAGE_NO_ZERO);
  const bool lifter_loaded = get_pallet_at_location(location_count - 1) != 0;
  if (lifter_loaded && get_pool_activity() == 0) return say_prompt(PROMPT_PRESS_F1);
  if (get_pool_activity() != 0 || access_pool_next_shelf(-2) != -1 || access_pool_pending_shelf(-2) != -1)
    return say_message(MESSAGE_PLEASE_WAIT);
  if (read_input(INPUT_TOOL_UNCLAMP_REMOTE)) return show_lock_station_prompt();
  const int32_t station_pallet = get_pallet_at_location(0);
  if (station_pallet == 0) return say_prompt(PROMPT_STATION_NO_PALLET);
  const int16_t order =
      station_pallet >= 1 && station_pallet <= MAX_SCHEDULE_PALLETS ? pallet_order[station_pallet - 1] : int16_t(0);
  if (flag && order == 0) return;
  if (pallet_change_incomplete) return say_prompt(PROMPT_PRESS_RECOVER);
  const int32_t frame = location_count - 3;
  const int32_t empty = find_pallet_location(0, 1, frame, 99);
  if (empty < 0) return say_prompt(PROMPT_NO_EMPTY_SHELF);
  const int16_t axis = pallet_changer_axis();
  if (empty == frame && axis >= 0 && axis <= 9 && axis_command_word[axis].load() != 0)
    return say_message(MESSAGE_WAIT_OR_RESET);
  if (order == 1 && get_pallet_at_location(frame) != 0) {
    access_pool_next_shelf(frame);
    access_pool_pending_shelf(0);
  } else {
    access_pool_next_shelf(0);
  }
}

void toggle_pool_lifter() {
  if (pallet_pool_present() <= 0 || get_pool_activity() != 0 || normal_running())
    return say_message(MESSAGE_NOT_AVAILABLE);
  screen_redraw_request = -1;
  const int16_t was_up = read_output(OUTPUT_QV_SHUTTLE);  // output 21: the lifter arm up
  write_output_relay_hw(OUTPUT_QV_SHUTTLE, was_up ? 0 : 1);
  lifter_up = was_up ? int16_t(0) : int16_t(-1);
}

void set_shelf_offset_from_input(int16_t location, int16_t slot, int16_t key) {
  if (input_line_length < 1) return;
  if (location < 0 || location >= shelf_position_count || slot < 0 || slot > 2) return;
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  const int16_t letter = slot == 1 || metric ? 'A' : 'X';
  int32_t value = 0;
  int16_t code = 0;
  if (parse_address_value(input_line, 0, input_line_length, &value, letter, &code, 1) != 0)
    return say_message(MESSAGE_INVALID_NUMBER);
  if (key == KFUN2) value = -value;
  if (slot == 1 && (value < -360000 || value > 0)) return say_message(MESSAGE_INVALID_NUMBER);
  pool_shelf_offsets[location][slot] = value;
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
  clear_input_line();
}

int16_t access_pool_positions_mode(int16_t a) {
  if (a == -1) {
    positions_mode = positions_mode ? int16_t(0) : int16_t(1);
    return positions_mode;
  }
  if (a == 2) {
    const int16_t vertical = int16_t(par<PAR_POOL_VERTICAL_AXIS>());
    if (pool_axis_invisible(pool_slide_axis()) && pool_axis_invisible(pool_rotation_axis()) &&
        (vertical <= 0 || pool_axis_invisible(vertical)))
      return 4;
    if (pool_axis_disabled(pool_slide_axis()) || pool_axis_disabled(pool_rotation_axis())) {
      say_prompt(PROMPT_ENABLE_ALL_AXES);
      return 4;
    }
    return 3;
  }
  return positions_mode;
}

void reset_pool_services_words() {
  positions_mode = 0;
}

// The zero return with the load station unlocked (input 25 on): the pool
// refuses it and asks for the station to be locked first.
void pallet_pool_zero_return() { show_lock_station_prompt(); }
