// Stand-ins for the operator key actions until their area is built.
#include "executive/operator_actions.h"

int16_t feed_override = 100;
int16_t spindle_override = 100;
int16_t dryrun_override;
int16_t feed_by_handle;
int16_t spindle_by_handle;
int16_t load_limit_active;
int16_t last_applied_feed_override = 100;
int32_t controller_feed_override_word;
// PENDING: set while a DNC transfer runs.
int16_t dnc_transfer_flag;

// PENDING: "ALARM ON" with an alarm listed, "SERVO IS OFF" without a ready machine, "WRONG MODE" outside mode.
int16_t refuse_if_alarm(int16_t) { return 0; }
// PENDING: send feed_override (x 655.36) to the controller and remember it as applied.
void apply_feed_override() { last_applied_feed_override = feed_override; }
// PENDING: apply the feed override within the spindle-load limit.
void apply_feed_override_under_load_limit() { last_applied_feed_override = feed_override; }
// PENDING: the jog-rate limit rule, then feed_override += delta within 0..999 and the jog feed applied.
void change_feed_override(int16_t delta) {
  int32_t v = feed_override + delta;
  feed_override = int16_t(v <= 0 ? 0 : v >= 999 ? 999 : v);
}
// PENDING: refusals, then spindle_override +-10 or 100, limited, and the spindle speed renewed.
void change_spindle_override(int16_t) {}
// PENDING: toggle feed_by_handle (taking the handle reference), clear spindle_by_handle.
void toggle_feed_by_handle() { feed_by_handle = feed_by_handle ? 0 : 1; spindle_by_handle = 0; }
// PENDING: toggle spindle_by_handle, clear feed_by_handle.
void toggle_spindle_by_handle() { spindle_by_handle = spindle_by_handle ? 0 : 1; feed_by_handle = 0; }
// PENDING: queue the internal 'Z' block and commit it.
int16_t queue_internal_z_block() { return 0; }
// PENDING: stop the running program after a machine fault.
int16_t abort_program_on_fault() { return 0; }
int16_t saved_feed_override = 100;
// PENDING: refuse_if_alarm, and "WAIT OR RESET" while busy.
int16_t refuse_if_alarm_or_busy(int16_t mode) { return refuse_if_alarm(mode); }
// PENDING: the door and safety checks with SAFETY CIRCUIT, else not busy.
int16_t check_manual_action_allowed() { return -1; }
// PENDING: the handle changes the chosen override.
void adjust_override_by_handle() {}
// PENDING: clear the two flags of the single-block key handling.
void clear_single_block_key_flags() {}

void reset_operator_action_words() {
  feed_override = 100;
  spindle_override = 100;
  dryrun_override = 0;
  feed_by_handle = 0;
  spindle_by_handle = 0;
  load_limit_active = 0;
  last_applied_feed_override = 100;
  controller_feed_override_word = 0;
  saved_feed_override = 100;
  dnc_transfer_flag = 0;
}
