// Stand-in for cycle start until its area is built: the refusals for servos
// off, an alarm and a wrong mode, the resume of a single-block stop or a
// hold, and the start of a new cycle from the program position.
#include "executive/cycle_start.h"

#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "interpreter/run_tracking.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// PENDING: the machine keys toggle it; CYCLE START turns 1 into 0.
int16_t single_block_switch;

namespace {
void say(int16_t message) { show_message(get_message_text(message), 0); }
}  // namespace

// PENDING: the zeroing, lift-frame and jog-selection checks, the start
// conditions (spindle, tool changer, coolant, indexer, cold machine), the
// spindle restore and the remote-program and restart set-up.
int16_t start_cycle() {
  // 1-3. Refusals.
  if (machine_ready.load() == 0) {
    say(MESSAGE_SERVO_IS_OFF);
    return 0;
  }
  if (alarm_count != 0) {
    say(MESSAGE_ALARM_ON);
    return 0;
  }
  const bool run_mode = operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC ||
                        (operating_mode == MODE_EDIT && current_display == DISPLAY_GRAPHICS);
  if (!run_mode) {
    say(MESSAGE_WRONG_MODE);
    return 0;
  }
  if (single_block_switch == 1) single_block_switch = 0;
  bool resume = false;
  // 9. Resume from a single-block stop.
  if (single_block_stop.load() < 0) {
    single_block_stop.store(0);
    if (executing_block_state.load() == EXECUTING_SINGLE_BLOCK_END) {
      execution_state.store(0);
      executing_block_state.store(0);
    }
    resume = true;
  }
  // 10. Resume from a hold.
  if (!resume && execution_state.load() > 0 && motion_queue_count.load() - motion_queue_sent_count.load() > 0) {
    if (execution_state.load() == EXEC_FEED_HOLD) resume_from_feed_hold();
    execution_state.store(0);
    resume = true;
  }
  if (resume) {
    hold_request.store(0);
    in_position_stop.store(0);
  } else if (is_program_cycle_active() == 0) {
    // 11.6-11.7. A new cycle.
    clear_execution_wait_flags();
    set_cycle_start_position();
    track_run_position(1);
    read_ahead_running = 1;
    read_ahead_state = READ_BLOCK;
    word_block_pending.store(0);
    single_block_stop.store(1);
    run_state = 1;
    hold_request.store(0);
    execution_state.store(0);
  } else if (single_block_switch != -1 && is_machine_busy()) {
    say(MESSAGE_WAIT_OR_RESET);
    return 0;
  }
  // 13.
  cycle_running = 1;
  set_beacon_state(1);
  return 0;
}

void reset_cycle_start_words() {
  single_block_switch = 0;
}
