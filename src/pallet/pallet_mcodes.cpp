// The pallet M codes as the interpreter reads them (M14, M15, M17, M18, M50,
// M90): each queues pallet step blocks or an alarm block, never moves the
// machine itself. Also the executor's handler of those blocks, the location
// table's counts, the pallet at the machine and the prompt line. CNC thread.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/apc_sequence.h"

int16_t pallet_prompt_code;
int32_t pallet_exchange_lock;
int16_t pallet_not_clamped;
int16_t pallet_fault_code;

namespace {

constexpr int16_t APC_STEP_BLOCK = 144;     // code of a type 2 APC step block
constexpr int16_t PALLET_STEP_BLOCK = 50;   // code of a types 3-5 pallet step block
constexpr int32_t TABLE_FEED_METRIC = 889000;
constexpr int32_t TABLE_FEED_INCH = 350000;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool comp_active() {
  const int16_t g = modal_codes[GROUP_CUTTER_COMP];
  return g == 41 || g == 42;
}

// Settings of the load (which 0) or unload (1) position of pallet index+1: X, Y.
constexpr int16_t position_settings[4][4] = {{121, 122, 123, 124}, {125, 126, 127, 128},
                                              {146, 147, 148, 149}, {150, 151, 152, 153}};

// Z up to the larger of its target and machine zero, Z alone, before a table move.
void queue_z_retract() {
  const int32_t z = axis_targets[2] > 0 ? axis_targets[2] : 0;
  queue_machine_move(0, 0, z, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z);
}

// 948 for a pallet outside 1..4 (its position is taken as 0, 0), 911 for a
// load or unload position left at 0, else 0.
int16_t table_position_alarm(int16_t index, int16_t which) {
  if (index < 0 || index > 3) return ALARM_APC_SOFTWARE_ERROR;
  if (get_setting(position_settings[index][which ? 2 : 0]) == 0 || get_setting(position_settings[index][which ? 3 : 1]) == 0)
    return ALARM_APC_POSITION_AT_ZERO;
  return 0;
}

// The lowest position an axis may be sent to, in units (its minus travel limit).
int32_t lowest_position(int16_t axis) { return counts_to_units(axis_minus_limit[axis], axis); }

}  // namespace

// --- M14, M15 ---

void move_table_to_pallet_load(int16_t which) {
  if (pallet_changer_type() != 2) {
    queue_special_block(ALARM_UNDEFINED_M_CODE);
    return;
  }
  if (!has('P')) {
    queue_special_block(ALARM_APC_NO_P_CODE);
    return;
  }
  const int32_t p = word('P');
  if (p_word_decimal_flag != 0 || p > pallet_count || p < 1) {
    queue_special_block(ALARM_APC_INVALID_P_CODE);
    return;
  }
  // A position left at 0 refuses the code before anything moves, the Z retract included.
  if (table_position_alarm(int16_t(p - 1), which) != 0) {
    move_table_to_pallet_position(int16_t(p - 1), which);
    return;
  }
  queue_z_retract();
  move_table_to_pallet_position(int16_t(p - 1), which);
}

void move_table_to_pallet_position(int16_t index, int16_t which) {
  if (const int16_t alarm = table_position_alarm(index, which); alarm != 0) {
    post_alarm(alarm);
    // A pallet without settings stands at 0, 0: a position at zero as well.
    if (alarm == ALARM_APC_SOFTWARE_ERROR) post_alarm(ALARM_APC_POSITION_AT_ZERO);
    return;
  }
  const int32_t x = get_setting(position_settings[index][which ? 2 : 0]);
  const int32_t y = get_setting(position_settings[index][which ? 3 : 1]);
  // The table move is a G53 G90 G94 feed move; the builder takes machine-side
  // targets, so the block's own modes stay as they were on every path.
  if (x <= lowest_position(0)) {
    post_alarm(ALARM_X_OVER_TRAVEL_RANGE);
    return;
  }
  if (y <= lowest_position(1)) {
    post_alarm(ALARM_Y_OVER_TRAVEL_RANGE);
    return;
  }
  const int32_t feed = get_setting(SETTING_DIMENSIONING) == 1 ? TABLE_FEED_METRIC : TABLE_FEED_INCH;
  if (build_feed_move(MOVE_X | MOVE_Y, x, y, axis_targets[2], axis_targets[3], axis_targets[4], feed, CODE_LINE, 1) >= 0)
    commit_motion_block();
}

// --- M17, M18 ---

void unclamp_pallet_mcode() {
  const int16_t type = pallet_changer_type();
  if (type == 2) {
    queue_z_retract();
    queue_apc_step_block(255, 17);
    queue_apc_step_block(257, 17);
    queue_apc_step_block(258, 17);
    if (current_display != DISPLAY_GRAPHICS && restart_mode != -2) queue_apc_step_block(259, 17);
  } else if (type == 3) {
    queue_pallet_step_block(200, 0);
  } else if (type == 4 || type == 5) {
    queue_pallet_step_block(2400, 0);
  } else {
    queue_special_block(ALARM_UNDEFINED_M_CODE);
  }
}

void clamp_pallet_mcode() {
  const int16_t type = pallet_changer_type();
  if (type == 2) {
    queue_z_retract();
    queue_apc_step_block(141, 18);
    queue_apc_step_block(253, 18);
    queue_apc_step_block(266, 18);
    queue_apc_step_block(pallet_count == 2 ? int16_t(148) : int16_t(216), 18);
  } else if (type == 3) {
    queue_pallet_step_block(100, 0);
  } else if (type == 4 || type == 5) {
    queue_pallet_step_block(2300, 0);
  } else {
    queue_special_block(ALARM_UNDEFINED_M_CODE);
  }
}

// --- M50, M90 ---

void change_pallet_mcode(int16_t m) {
  if (common_switch_4() & CS4_MAP_4TH_AXIS) cancel_cylindrical_mapping();
  if (comp_active()) {
    queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
    return;
  }
  switch (pallet_changer_type()) {
    case 2: queue_apc_change(m); return;
    case 3:
      if (m == 50) queue_rotary_change();  // M90 does nothing on type 3
      return;
    case 4:
    case 5: queue_lift_frame_change(m); return;
    default: queue_special_block(ALARM_UNDEFINED_M_CODE); return;
  }
}

void queue_apc_change(int16_t m) {
  // 1. A change left open, or switches that disagree, stop the change at run time.
  if (pallet_change_incomplete != 0 || check_apc_switches() != 0) queue_apc_step_block(265, m);
  // 2. Coolant and spindle off.
  if (common_switch_1() & CS1_COOLANT_SPIGOT) queue_mcode_block(5, 4);
  if (const int32_t shower = par<PAR_SHOWER_COOLANT_RELAY>(); shower != 0) queue_mcode_block(int16_t(shower), 4);
  if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(0, 0);
  queue_spindle_stop();
  // 3. The change, with the sequence marks of a changer sequence on every block.
  force_machine_coordinates = -1;
  queued_sequence_kind = -2;
  sequence_block_marks = int16_t(sequence_block_marks | 0xF);
  queue_apc_step_block(260, 50);
  queue_apc_step_block(250, m);
  queue_controller_flag_block(1, 0x20);
  for (int16_t i = 0; i < 17; ++i) queue_apc_step_block(251, 50);
  queue_controller_flag_block(0, int16_t(0xFFDB));
  // 4.
  force_machine_coordinates = 0;
  queued_sequence_kind = 0;
  sequence_block_marks = int16_t(sequence_block_marks & ~0xF);
  queue_sync_marker_block();
}

// --- the two kinds of pallet step block ---

void queue_apc_step_block(int16_t step, int16_t mcode) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'M';
  r.code = APC_STEP_BLOCK;
  r.value = step;
  r.radius = mcode;
  if (step == 250) {
    r.length_2 = -1;
    if (has('P') && mcode == 50) {
      const int32_t p = word('P');
      if (p == 0) r.radius = 90;
      if (p >= 0 && p <= pallet_count) r.length_2 = p;
    }
  }
  commit_motion_block();
}

void queue_pallet_step_block(int16_t step, int32_t value) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'M';
  r.code = PALLET_STEP_BLOCK;
  r.value = 0;
  r.radius = step;
  r.length_2 = value;
  commit_motion_block();
}

void execute_pallet_step_word(const motion_block_rec& r) {
  const int16_t type = pallet_changer_type();
  if (type == 2) {
    run_apc_step(int16_t(r.value), int16_t(r.radius), r.length_2);
  } else if (type >= 3 && type <= 5) {
    prepare_controller_command(controller_pallet_step);
    controller_mailbox.param[2] = r.radius;
    controller_mailbox.param[3] = r.length_2;
    post_controller_command();
  } else {
    // At run time the block is the alarm block the read-ahead would have queued.
    post_alarm(ALARM_UNDEFINED_M_CODE);
  }
}

// The controller side of command 54: the step machine of the changer type.
// Nothing in the program runs it (the host completes command 54 at once).
int16_t run_pallet_device_step(int16_t step) {
  int16_t result;
  switch (pallet_changer_type()) {
    case 3: result = run_rotary_step(step, controller_mailbox.param[3]); break;
    case 4:
    case 5: result = run_lift_frame_step(step, controller_mailbox.param[3]); break;
    default: result = int16_t(-ALARM_APC_INVALID_CHANGER_TYPE); break;
  }
  if (result != 0) set_apc_sequence_step(0);
  return result;
}

// --- small services ---

void init_pallet_location_table() {
  const int16_t type = pallet_changer_type();
  const int32_t pool = pallet_pool_present();
  if (type == 0) {
    location_count = 0;
    pallet_count = 0;
  } else if (pool > 0) {
    location_count = pool + number_of_pallets() + 1;
    pallet_count = pool;
  } else {
    location_count = number_of_pallets();
    pallet_count = number_of_pallets();
  }
}

int16_t get_pallet_at_machine() {
  const int16_t type = pallet_changer_type();
  if (type == 2) return current_pallet;
  if (pallet_pool_present() > 0) {
    const int32_t at = location_count - 2;
    // Only the nine locations of the table exist.
    return at >= 0 && at < pallet_location_limit ? int16_t(pallet_at_location[at]) : int16_t(-1);
  }
  const int32_t n = number_of_pallets();
  if (n <= 0) return -1;  // no stations: no pallet at the machine
  const int16_t axis = pallet_changer_axis();
  if (axis < 0 || axis > 9) return -1;
  int32_t p = counts_to_units(axis_position_regs[axis][0].load(), axis);
  while (p > 1000) p -= 360000;
  while (p <= -361000) p += 360000;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t angle = i * (-360000 / n);
    if (std::abs(angle - p) < 1000) return int16_t(i + 1);
  }
  return -1;
}

int32_t access_pallet_exchange_lock(int16_t set, int32_t value) {
  if (set != 0) pallet_exchange_lock = value;
  return pallet_exchange_lock;
}

// --- the prompt line ---

void set_pallet_prompt_clear() { pallet_prompt_code = -1; }

void clear_pallet_prompt() {
  pallet_prompt_code = 0;
  show_message(get_message_text(MESSAGE_EMPTY), 0);
}

void show_pallet_prompt() {
  const int16_t code = pallet_prompt_code;
  if (code == 0) return;
  if (code < 0) {
    show_message(get_message_text(MESSAGE_EMPTY), 0);
    if (code == -1) pallet_prompt_code = 0;
    return;
  }
  const int16_t type = pallet_changer_type();
  const char* text = type >= 2 && type <= 5 ? get_prompt_text(code) : get_message_text(code);
  char shown[16] = {};
  for (int16_t i = 0; i < 15 && text[i] != 0; ++i) shown[i] = text[i];
  show_message(shown, 0);
}

void show_lock_station_prompt() { show_message(get_prompt_text(PROMPT_LOCK_PALLET_STATION), 0); }

void reset_pallet_mcode_words() {
  pallet_prompt_code = 0;
  pallet_exchange_lock = 0;
  pallet_not_clamped = 0;
  pallet_fault_code = 0;
}
