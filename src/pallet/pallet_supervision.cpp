// The pallet changers in the control's periodic work: the supervision scan's
// configuration check, the type-2 schedule buttons, lamps and door and
// question prompts; the switch check that finds the pallet on a type-2
// receiver; the load move of one pallet; RESET and power-up; the blinking
// prompt of the sequences. CNC thread.
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/main_loop.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_pages.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/apc_sequence.h"

// Each supervision pass branches on the changer type: type 2 turns button bits into schedule
// changes and then drives lamps and messages, while types 3 to 5 keep the ready light and withdraw
// a prompt the machine can no longer serve. Button bits pass through the armed flags, so a held
// button acts once. The busy word is shared state: -1 makes the buttons refuse, and the switch
// check, RESET and the pool loader write it too. The prompt blink keeps its phase here between
// calls and runs until it is called with code 0.
int16_t pallet_sequence_busy;
// Bits 0 to 3 belong to pallets 1 to 4. The poll clears all four at its end, so a held button must
// be set again before the next poll or it counts as released.
uint8_t pallet_button_bits;
int16_t pallet_button_armed[4];
int16_t pallet_lamp_hold[4];

namespace {

constexpr int16_t pallet_button_lamp_outputs[4] = {2, 3, 53, 54};
// Home and pin-clear switches of pallets 1-4 of a type 2 changer.
constexpr int16_t home_inputs[4] = {28, 27, 36, 35};
constexpr int16_t pin_clear_inputs[4] = {23, 24, 33, 34};

int16_t door_message_shown;
int16_t question_shown;
int16_t prompt_blink_state;
int16_t prompt_blink_count;
int16_t pallet_attention;  // the blinking prompt's attention request (no keypad beeper on this host)

// Inputs of the second bank are counted from 1 there: input 36 is read as number 4.
int16_t input(int16_t n) { return n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n); }
int16_t output(int16_t n) { return n > 31 ? read_output_bank2(n) : read_output(n); }

void supervise_type2() {
  poll_pallet_schedule_buttons();
  if (common_switch_2() & CS2_TYPE2_PALLET_READY) {
    update_pallet_ready_light();
  } else {
    update_pallet_button_lamps();
  }
  // A sequence prompt owns the message line. The shown flags keep their values meanwhile, so an
  // old door or question text can still be erased afterwards.
  if (pallet_prompt_code != 0) return;
  if (input(22) != 0 || (pallet_count > 2 && input(39) != 0)) {
    show_message(get_label_text(LABEL_PALLET_DOOR_OPEN), 0);
    // Marks the text as shown, so the line is blanked once when the door closes and not on every
    // pass.
    door_message_shown = -1;
  } else if (door_message_shown) {
    show_message(get_message_text(MESSAGE_EMPTY), 0);
    door_message_shown = 0;
  }
  if (apc_change.position_x_prompt) {
    show_message(get_label_text(LABEL_POSITION_X), 0);
    question_shown = -1;
  } else if (apc_change.clamp_pallet_prompt) {
    show_message(get_label_text(LABEL_CLAMP_PALLET), 0);
    question_shown = -1;
  } else if (question_shown) {
    show_message(get_message_text(MESSAGE_EMPTY), 0);
    question_shown = 0;
  }
}

}  // namespace

void supervise_pallet_changer() {
  const int16_t type = pallet_changer_type();
  if (type == 0) return;
  if (pallet_count > MAX_SCHEDULE_PALLETS) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  switch (type) {
    case 2: supervise_type2(); return;
    case 4:
      service_air_blast();
      if (current_display != DISPLAY_RECOVERY) set_pallet_changer_mode(1);
      [[fallthrough]];
    case 3:
    case 5:
      // An alarm or a machine that is not ready withdraws the prompt. The code becomes -1, not 0,
      // so it still counts as pending on the next pass.
      if ((alarm_count > 0 || machine_ready.load() == 0) && pallet_prompt_code != 0) {
        pallet_attention = 0;
        pallet_prompt_code = -1;
      }
      update_pallet_ready_light();
      return;
    default: post_alarm(ALARM_APC_INVALID_CHANGER_TYPE); return;
  }
}

// A bit seen at 0 arms its button, and the next set bit is the press. Pallet 2 of four with order
// 0: bit 1 asks for order 4, the last place, and the status follows the stored order. Another
// press asks for 0 again.
void poll_pallet_schedule_buttons() {
  for (int16_t b = 0; b < 4; ++b) {
    if (((pallet_button_bits >> b) & 1) == 0) {
      pallet_button_armed[b] = -1;
      continue;
    }
    if (!pallet_button_armed[b]) continue;
    pallet_button_armed[b] = 0;
    const int16_t pallet = int16_t(b + 1);
    if (pallet == current_pallet) {
      show_message(get_prompt_text(PROMPT_CANNOT_SCHEDULE), 0);
    } else if (pallet > pallet_count || pallet > MAX_SCHEDULE_PALLETS) {
      // no such pallet
    } else if (pallet_sequence_busy == -1) {
      show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    } else {
      screen_redraw_request = -1;
      const int16_t i = int16_t(pallet - 1);
      set_pallet_order(i, pallet_order[i] == 0 ? pallet_count : 0);
      set_pallet_status(i, pallet_order[i] != 0 ? PALLET_STATUS_SCHEDULED : PALLET_STATUS_UNSCHEDULED);
    }
    // One press per pass. A second button loses its bit to the mask below but stays armed, so it
    // acts on a later pass if still held.
    break;
  }
  pallet_button_bits = uint8_t(pallet_button_bits & ~0xF);
}

void arm_pallet1_button() { pallet_button_armed[0] = -1; }
void arm_pallet2_button() { pallet_button_armed[1] = -1; }

void type2_pallet_ready() {
  if (read_input(INPUT_APC_PALLET_1_HOME) != 0) arm_pallet1_button();
  else if (read_input(INPUT_APC_PALLET_2_HOME) != 0) arm_pallet2_button();
}

void update_pallet_button_lamps() {
  for (int16_t b = 0; b < 4; ++b) {
    const int16_t lamp = pallet_button_lamp_outputs[b];
    if (pallet_status[b] == PALLET_STATUS_SCHEDULED) {
      if (output(lamp) == 0) write_output_relay_hw(lamp, 1);
    } else if (pallet_lamp_hold[b] == 0 && output(lamp) != 0) {
      write_output_relay_hw(lamp, 0);
    }
  }
}

// Returns 0 or the alarm number. A home input that is on means the pallet is at home, and at most
// one may be away: with two pallets, one home switch on passes, while none on is below n - 1 and
// gives the mislocated alarm. The first fault in the chain wins.
int16_t check_apc_switches() {
  const int16_t n = int16_t(pallet_count < 0 ? 0 : pallet_count > 4 ? 4 : pallet_count);
  pallet_sequence_busy = 0;
  int16_t homes = 0, pins = 0, clear_pins = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (input(home_inputs[i])) ++homes;
    if (input(pin_clear_inputs[i])) ++pins;
  }
  const bool all_home = homes == n;
  const bool missing = homes < n - 1;
  if (all_home) {
    current_pallet = 0;
    // With all pallets at home every pin-clear input must be off: two pallets with one pin input
    // on give 2 - 1 = 1, below 2, which is the home fault.
    clear_pins = int16_t(n - pins);
  } else {
    // The first pallet away from home with its pin-clear input on is the one on the receiver. When
    // none fits, the old number stays.
    for (int16_t i = 0; i < n; ++i)
      if (!input(home_inputs[i]) && input(pin_clear_inputs[i])) {
        current_pallet = int16_t(i + 1);
        break;
      }
  }
  int16_t result = 0;
  if (pallet_count > 4 || n < 2) result = ALARM_APC_INVALID_NUMBER_OF_PALLETS;
  else if (pallet_positions_unset()) result = ALARM_APC_POSITION_AT_ZERO;
  else if (missing) result = ALARM_APC_MISLOCATED_PALLET;
  else if (pins > 1) result = ALARM_APC_PIN_CLEAR_FAULT;
  else if (all_home && clear_pins < n) result = ALARM_APC_PIN_CLEAR_HOME_FAULT;
  if (result != 0) {
    pallet_change_incomplete = 1;
    pallet_sequence_busy = 0;
  } else {
    pallet_change_incomplete = 0;
  }
  return result;
}

int16_t pallet_positions_unset() {
  const int16_t type = pallet_changer_type();
  if (type == 2) {
    for (int16_t s = 121; s <= 129; ++s)
      if (get_setting(s) == 0) return 1;
    if (pallet_count > 2)
      for (int16_t s = 146; s <= 154; ++s)
        if (get_setting(s) == 0) return 1;
    return 0;
  }
  if (type == 4 && pallet_pool_present() > 0) {
    // Only the seven shelf rows exist, whatever the pool parameter gives.
    const bool vertical = par<PAR_POOL_VERTICAL_AXIS>() != 0;
    // The bound includes the pool count because location 0 is checked besides the shelves: a pool
    // of 5 covers 0 to 5. A slide offset counts as set only at -190000 or lower.
    for (int32_t loc = 0; loc <= pallet_pool_present() && loc < shelf_position_count; ++loc)
      if (pool_shelf_offsets[loc][0] > -190000 || pool_shelf_offsets[loc][1] == 0 ||
          (vertical && pool_shelf_offsets[loc][2] == 0))
        return 1;
  }
  return 0;
}

void load_apc_pallet(int16_t side, int16_t slot) {
  const int32_t step = slot == 0 ? 250 : 270;
  // Starts false, so a side other than 0 or 1 ends in the door alarm. A door input of 0 means
  // open.
  bool door_open = false;
  int16_t pin = 0;
  if (side == 0) {
    door_open = input(48) == 0;
    pin = input(slot == 0 ? 23 : 24);
  } else if (side == 1) {
    door_open = input(42) == 0;
    pin = input(slot == 0 ? 33 : 34);
  }
  int16_t alarm = 0;
  if (!door_open) alarm = ALARM_APC_DOOR_NOT_OPEN;
  else if (pin != 0) alarm = ALARM_APC_MISLOCATED_PALLET;
  if (alarm != 0) {
    stop_apc_outputs();
    queue_special_block(alarm);
    return;
  }
  set_apc_sequence_step(step);
  prepare_controller_command(int16_t(controller_apc_step_a + side));
  if (current_display != DISPLAY_GRAPHICS && restart_scan_flag == 0) set_controller_mailbox_pending(1);
}

void reset_pallet_changer() {
  const int16_t type = pallet_changer_type();
  if (type < 2 || type > 5) return;
  if (access_pool_positions_mode(-2) == 1) access_pool_positions_mode(-1);
  close_legacy_schedule_popup();
  pallet_sequence_busy = 0;
  apc_change.position_x_prompt = 0;
  apc_change.clamp_pallet_prompt = 0;
  if (current_display == DISPLAY_COMMANDS) screen_redraw_request = -2;
  // Scheduled pallets keep their order over RESET; leftover orders of unscheduled ones are wiped.
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i)
    if (pallet_status[i] == PALLET_STATUS_UNSCHEDULED) pallet_order[i] = 0;
  if (type == 2)
    for (int16_t& hold : pallet_lamp_hold) hold = 0;
  if (type == 4) reset_pool_loader();
  if (type >= 3) set_no_pallet_scheduled(0);
}

void init_pallet_run_state() {
  // An image saved before the schedule records existed holds zeros there.
  if (pallet_status_name_count != PALLET_STATUS_COUNT) init_pallet_schedule(0);
  init_pallet_location_table();
  const int16_t type = pallet_changer_type();
  if (type == 2) {
    // Same rule as the switch check, away from home with the pin clear, but here no match sets the
    // pallet to 0.
    if (!input(28) && input(23)) current_pallet = 1;
    else if (!input(27) && input(24)) current_pallet = 2;
    else if (pallet_count > 2 && !input(36) && input(33)) current_pallet = 3;
    else if (pallet_count > 2 && !input(35) && input(34)) current_pallet = 4;
    else current_pallet = 0;
    return;
  }
  if (type == 3) pallet_change_incomplete = input(27);
  if (type >= 3 && type <= 5) {
    clean_pool_table();
    current_pallet = pallet_pool_present() > 0 ? 0 : 1;
    if (common_switch_4() & CS4_MAP_4TH_AXIS) pallet_button_bits = uint8_t(pallet_button_bits | 0x8);
  }
}

void run_pallet_prompt_blink(int16_t code, int16_t output1, int16_t attention, int16_t output2) {
  // Code 0 ends the blink from whatever phase it is in: state 30 runs in this same call.
  if (code == 0) prompt_blink_state = 30;
  auto outputs = [&](int16_t on) {
    write_output_relay_hw(output1, on);
    if (output2 != 0) write_output_relay_hw(output2, on);
  };
  switch (prompt_blink_state) {
    case 0:
      pallet_prompt_code = code;
      pallet_attention = attention;
      outputs(1);
      prompt_blink_count = 375;
      prompt_blink_state = 1;
      return;
    case 1:
      // The lighting call loads 375, and the 375th call after it reaches 0 and goes dark. The
      // negated code keeps the prompt nonzero during the dark phase.
      if (--prompt_blink_count > 0) return;
      pallet_prompt_code = int16_t(-code);
      pallet_attention = 0;
      outputs(0);
      prompt_blink_count = 125;
      prompt_blink_state = 2;
      return;
    case 2:
      if (--prompt_blink_count <= 0) prompt_blink_state = 0;
      return;
    case 30:
      clear_pallet_prompt();
      pallet_attention = 0;
      outputs(0);
      prompt_blink_state = 0;
      return;
    default: prompt_blink_state = 0; return;
  }
}

void set_pallet_sequence_busy(int16_t value) { pallet_sequence_busy = value; }

void clear_pallet_attention() { pallet_attention = 0; }

// Clears the words only; no relay is written, so lamps keep their state until the next update.
void reset_pallet_changer_words() {
  pallet_sequence_busy = 0;
  pallet_button_bits = 0;
  for (int16_t b = 0; b < 4; ++b) pallet_button_armed[b] = pallet_lamp_hold[b] = 0;
  door_message_shown = 0;
  question_shown = 0;
  prompt_blink_state = 0;
  prompt_blink_count = 0;
  pallet_attention = 0;
}
