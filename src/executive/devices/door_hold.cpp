// Door hold, door refusals and the door lock output (CNC thread). The
// refusals show why the open door stops a machine action; the door-hold check
// of the read-ahead ends a hold once the door is closed again; the door lock
// is a four-state machine on output 23 whose unlock waits 50 ticks after a
// lock, so the door stays shut while the spindle runs down. The door state
// and the permissions come from door_interlock.h, the door-open state and the
// door-hold word from the door supervision. Owns nothing in battery-backed
// memory.
#include "executive/devices/door_hold.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/beacon.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/spindle.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#include "interpreter/run_state.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#ifndef ZELK_MILL
#include "lathe/control/spindle_io.h"
#endif

int16_t door_hold_active;
int16_t door_lock_state;
int32_t door_unlock_deadline;

namespace {

// Status texts shown on the message line while the door must be cycled.
inline constexpr int16_t PALLET_CHANGER_WITH_SWITCH = 3;  // the pallet changer type whose switch gates the door
inline constexpr int16_t PROGRAM_FLAG_HOLD_STAYS = 0x2;   // program_flag_word: a door hold may not end
inline constexpr int16_t DOOR_UNLOCK_DELAY = 50;          // ticks (1 s) from the unlock request to the unlock
inline constexpr int16_t STATION_DOOR_BYTE = 24;          // operator_station_image byte with the door bit 0x20

// Door lock states.
inline constexpr int16_t LOCK_NOT_DRIVEN = 0, LOCK_UNLOCKED = 1, LOCK_LOCKED = 2, LOCK_UNLOCK_WAIT = 3;
// Door lock events.
inline constexpr int16_t LOCK_KEEP_UNLOCKED = 1, LOCK_UNLOCK = 2, LOCK_LOCK = 3;

void show(const char* text) { show_message(text, -1); }
bool safety_switch() { return (common_switch_4() & CS4_SAFETY_SWITCH) != 0; }
bool on_graphics() { return current_display == DISPLAY_GRAPHICS; }

bool pallet_out_of_place() {
  if constexpr (is_mill)
    return pallet_changer_type() == PALLET_CHANGER_WITH_SWITCH && read_pallet_switch_input() == 0;
  return false;
}

// A running cycle stands at a single-block stop with no axis fault and no device command.
bool cycle_at_single_block_stop() {
  return cycle_running && single_block_stop == -1 && check_axis_faults() == 0 &&
         controller_device_command.load(std::memory_order_relaxed) == 0;
}

// Output 23's levels: DOOR SAFETY SW INV makes 1 the unlocked level.
int16_t unlocked_level() { return (common_switch_3() & CS3_DOOR_SAFETY_SW_INV) ? 1 : 0; }
void set_door_lock(bool unlocked) {
  const int16_t u = unlocked_level();
  write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, unlocked ? u : int16_t(1 - u));
}

// Tick arithmetic that stays right when tick_count wraps.
int32_t ticks_after(int32_t tick, int32_t ticks) { return int32_t(uint32_t(tick) + uint32_t(ticks)); }
bool tick_past(int32_t now, int32_t deadline) { return int32_t(uint32_t(now) - uint32_t(deadline)) > 0; }

}  // namespace

// --- refusals ---

int16_t refuse_if_door_open() {
  if constexpr (is_lathe) {
    // The lathe's check_door_closed: no safety-switch wording, no pallet.
    if (read_input(INPUT_DOOR_SAFETY_SWITCH) == 1 && !on_graphics()) {
      show(get_message_text(MESSAGE_DOOR_IS_OPEN));
      return -1;
    }
    if (get_door_state() == 0) {
      show(get_status_text(ST_CYCLE_DOOR));
      return -1;
    }
    return 0;
  }
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) == 1 && !on_graphics()) {
    // The graphics run moves nothing, so the open door does not refuse it.
    show(get_message_text(safety_switch() ? MESSAGE_SAFETY_SWITCH : MESSAGE_DOOR_IS_OPEN));
    return -1;
  }
  if (get_door_state() == 0) {
    show(get_status_text(safety_switch() ? ST_CYCLE_SAFETY : ST_CYCLE_DOOR));
    return -1;
  }
  if (pallet_out_of_place() && !on_graphics()) {
    show(get_message_text(MESSAGE_DOOR_IS_OPEN));
    return -1;
  }
  return 0;
}

int16_t check_cycle_door_permission() {
  const int16_t p = get_interlock_permission(INTERLOCK_CYCLE);
  if (p == 0) refuse_if_door_open();
  return p;
}

int16_t check_manual_action_allowed() {
  if (common_switch_1() & CS1_SAFETY_CIRCUIT) {
    if (get_cycle_door_state() != 0 && (operator_station_image[STATION_DOOR_BYTE] & 0x20)) {
      refuse_if_door_open();
      return 0;
    }
    return -1;
  }
  if (is_machine_busy() || cycle_running) {
    show(get_message_text(MESSAGE_WAIT_OR_RESET));
    return 0;
  }
  return -1;
}

// --- door hold ---

void check_door_hold() {
  if (get_cycle_door_state() != 0) return;
  if (get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 0 || (common_switch_1() & CS1_DOOR_STOP_SPINDLE)) end_door_hold();
}

void end_door_hold() {
  if (!door_hold_active || (program_flag_word & PROGRAM_FLAG_HOLD_STAYS)) return;
  // With DOOR STOP SPINDLE (bit 31) closing the door does not end the hold:
  // CYCLE START does. A single-block stop keeps it until the cycle moves on.
  if ((common_switch_1() & CS1_DOOR_STOP_SPINDLE) || cycle_at_single_block_stop()) {
    door_hold_word = 0;
    clear_display_update_bit(2);
    return;
  }
#ifndef ZELK_MILL
  // The lathe restarts its spindles as they were, the secondary one after the main one.
  restore_spindle_state();
  if (common_switch_3() & LCS3_SUBSPINDLE) restart_secondary_spindle();
#else
  apply_manual_spindle_command();
#endif
  door_hold_active = 0;
  feed_hold_flag = 0;
  door_hold_word = 0;
  clear_display_update_bit(2);
  clear_display_update_bit(3);
  restore_rates_after_hold();
  if (!(display_update_mask & 0x2)) display_update_mask = int16_t(display_update_mask | 0x20);
  set_beacon_state(BEACON_RUNNING);
}

// --- door lock ---

void drive_door_lock_output(int16_t event) {
  const bool known = event == LOCK_KEEP_UNLOCKED || event == LOCK_UNLOCK || event == LOCK_LOCK;
  switch (door_lock_state) {
    case LOCK_NOT_DRIVEN:  // the first event sets the lock either way
    case LOCK_UNLOCKED:
      if (!known) break;
      set_door_lock(event != LOCK_LOCK);
      door_lock_state = event == LOCK_LOCK ? LOCK_LOCKED : LOCK_UNLOCKED;
      break;
    case LOCK_LOCKED:  // an unlock waits out the delay, locked
      if (!known) break;
      set_door_lock(false);
      if (event == LOCK_UNLOCK) {
        door_unlock_deadline = ticks_after(tick_count.load(), DOOR_UNLOCK_DELAY);
        door_lock_state = LOCK_UNLOCK_WAIT;
      }
      break;
    case LOCK_UNLOCK_WAIT:
      // Safe form: a lock request here stays locked; only a pending unlock
      // looks at its deadline.
      if (event == LOCK_LOCK) {
        set_door_lock(false);
        door_lock_state = LOCK_LOCKED;
        break;
      }
      if (tick_past(tick_count.load(), door_unlock_deadline)) {
        set_door_lock(true);
        door_lock_state = LOCK_UNLOCKED;
      } else {
        set_door_lock(false);
      }
      break;
    default: break;
  }
}

void reset_door_hold_words() {
  door_hold_active = 0;
  door_lock_state = LOCK_NOT_DRIVEN;
  door_unlock_deadline = 0;
}
