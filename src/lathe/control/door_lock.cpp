// The lathe's door lock on SAFETY CIRCUIT machines (CNC thread), each
// service: output 23 is unlocked only while the spindles stand and the
// machine rests (or waits at a single-block stop), a door opened while locked
// is a lock failure, and a spindle that turns with the door open is stopped
// after 5 ticks. Requests go to the door-lock output's state machine (1 keep,
// 2 unlock, 3 lock).
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"

int32_t door_open_stamp;

inline constexpr int16_t DOOR_LOCK_KEEP_REQUEST = 1;
inline constexpr int16_t DOOR_LOCK_UNLOCK_REQUEST = 2;
inline constexpr int16_t DOOR_LOCK_LOCK_REQUEST = 3;

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

// The spindle stands, and with LIVE TOOLING the live tool too.
static bool spindles_stand() {
  if (!main_spindle_stopped()) return false;
  return !(common_switch_3() & LCS3_LIVE_TOOLING) || live_tool_speed == 0;
}

// Output 23 shows locked: on, or off with DOOR SAFETY SW INV.
static bool lock_output_locked() {
  const bool on = read_output(OUTPUT_CE_DOOR_LOCK) != 0;
  return on != ((common_switch_3() & CS3_DOOR_SAFETY_SW_INV) != 0);
}

// A program cycle waits at a single-block stop with no axis fault and no hold.
static bool resting_in_single_block() {
  return cycle_running && single_block_stop.load() == -1 && check_axis_faults() == 0 &&
         hold_request.load(std::memory_order_relaxed) == 0;
}

void supervise_door_lock() {
  update_door_state(get_door_state());  // 1
  const int16_t st = get_door_state();
  const bool door_open = read_input(INPUT_DOOR_SAFETY_SWITCH) != 0;
  if (st == -1 && !door_open) {  // 2: the door is shut
    const bool rests = is_machine_busy() == 0 || resting_in_single_block() || execution_state == 1;
    if (spindles_stand() && rests)
      drive_door_lock_output(DOOR_LOCK_UNLOCK_REQUEST);
    else if ((uint16_t(block_mode_bits) & 0xC000) == 0 && current_display != DISPLAY_GRAPHICS)
      drive_door_lock_output(DOOR_LOCK_LOCK_REQUEST);
  } else {  // 3: the door is open, or must be cycled
    if (jog_lock == -1) {
      stop_manual_motion();
      jog_lock = 0;
    }
    // The operator station's door-open status renews the stamp while it is
    // not fully reported, and SPINDLE ON keeps it fresh: a spindle still
    // turning 5 ticks after is stopped.
    const bool reported = (operator_station_image[19] & 0x05) == 0x05 && (operator_station_image[24] & 0x20);
    if (!reported || current_key == KSPINO) door_open_stamp = now_tick();
    if (now_tick() - door_open_stamp > 5 && !(spindles_stand() && current_display == DISPLAY_GRAPHICS)) {
      switch_main_spindle_off();
      if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
    }
    if (door_open && lock_output_locked()) {
      post_alarm(ALARM_DOOR_LOCK_FAILURE);
      spindle_fault_flag = 255;
    }
    if (spindles_stand())
      drive_door_lock_output(DOOR_LOCK_UNLOCK_REQUEST);
    else if (!door_open)
      drive_door_lock_output(DOOR_LOCK_LOCK_REQUEST);
  }
  drive_door_lock_output(DOOR_LOCK_KEEP_REQUEST);  // 4
}

void reset_door_lock_words() {
  door_open_stamp = 0;
}
