// Operator key actions (CNC thread): the refusal checks most keys share, the
// program stop after a machine fault, the internal 'Z' and dwell blocks, and
// the feed and spindle overrides changed from the override keys or from the
// jog handle. A refusal shows its reason on the message line and changes
// nothing; nothing here posts an alarm. Owns nothing in battery-backed memory
// (the per-tool load limits are the tool load table's).
#include "executive/operator_actions.h"

#include <cmath>

#include "diagnostics/tool_load.h"
#include "emulator/keys.h"
#include "executive/devices/door_supervision.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/display_update.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/keypad_link.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "pages/operator_pages.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/disk_transfer.h"
#include "transfer/dnc.h"
#ifndef ZELK_MILL
#include "lathe/control/spindle_io.h"  // update_spindle_interlock: the speed out with the override
#endif

int16_t feed_override = 100;
int16_t spindle_override = 100;
int16_t dryrun_override;
int16_t feed_by_handle;
int16_t spindle_by_handle;
int16_t load_limit_active;
int16_t applied_feed_override = 100;
int16_t saved_feed_override = 100;
int32_t controller_feed_override_word;
int16_t last_handle_feed;
int16_t last_handle_spindle;

namespace {

inline constexpr int16_t FEED_PER_REVOLUTION = 95;  // the feed mode word in G95
inline constexpr int16_t OVERRIDE_LOCK_BIT = 0x20;   // override_lock_word: the program locks both overrides
inline constexpr int16_t SEQUENCE_WAITS_FOR_RESET = 0x40;  // device_sequence_flags
inline constexpr int16_t JOG_FEED_RENEW = ' ';       // start_axis_jog: the running jog takes the new feed
inline constexpr int16_t HANDLE_SIGNAL = 5;          // keypad signal code of a handle override step
inline constexpr int16_t PAR_MAX_DOOR_OPEN_SPINDLE_RPM = 586;
inline constexpr int16_t COARSEST_JOG_RATE = 1000;  // jog_rate of the coarsest increment

int16_t refuse(int16_t message) {
  show_message(get_message_text(message), 0);
  return -1;
}

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
bool overrides_locked() { return (override_lock_word & OVERRIDE_LOCK_BIT) != 0; }
int16_t clamp_override(int32_t v) { return int16_t(v <= 0 ? 0 : v >= 999 ? 999 : v); }

// The controller's feed word in G95: spindle x feed override, the product
// times 0.01 rounded to single precision first.
int32_t feed_per_rev_word() {
  const float scaled = float(double(spindle_override) * feed_override * 0.01);
  return int32_t(std::lround(double(scaled) * 655.36));
}

int16_t tool_limit() {
  const int16_t tool = tool_in_spindle.load(std::memory_order_relaxed);
  return (tool >= 0 && tool < 200) ? int16_t(tool_load_limit[tool]) : int16_t(0);
}

bool above_load_limit() { return spindle_load_pct > tool_limit(); }

void send_feed_override() {
  saved_feed_override = applied_feed_override = feed_override;
  controller_feed_override_word = int32_t(std::lround(feed_override * 655.36));
}

// The spindle speed out again with the new override (each configuration's own).
void apply_spindle_speed() { update_spindle_interlock(); }

// The LATHE changes the overrides from the handwheel whatever the program's
// override lock, and keeps no per-revolution feed word to recompute.
bool handle_change_suspended() { return !is_lathe && overrides_locked(); }
bool per_revolution_feed(int16_t mode_word) { return !is_lathe && mode_word == FEED_PER_REVOLUTION; }

// Handle counts since the last step, in the handle's direction.
int32_t handle_delta() {
  int32_t delta = handle_scroll_reference - jog_handle_count.load(std::memory_order_relaxed);
  return (common_switch_1() & CS1_REVERSE_CRANK_DIR) ? -delta : delta;
}

}  // namespace

// --- refusals ---

int16_t refuse_if_alarm(int16_t mode) {
  if (alarm_count > 0) return refuse(MESSAGE_ALARM_ON);
  if (machine_ready.load() == 0) return refuse(MESSAGE_SERVO_IS_OFF);
  if (mode >= 0 && get_operating_mode() != mode) return refuse(MESSAGE_WRONG_MODE);
  return 0;
}

int16_t refuse_if_alarm_or_busy(int16_t mode) {
  if (refuse_if_alarm(mode)) return -1;
  if (is_machine_busy()) return refuse(MESSAGE_WAIT_OR_RESET);
  return 0;
}

// --- blocks and stops ---

int16_t abort_program_on_fault() {
  const int16_t device = controller_device_command.load(std::memory_order_relaxed);
  if (device >= 48 && device <= 52) {  // a spindle orientation: only its state is given up
    if constexpr (is_mill) clear_spindle_orient_state();
    return 0;
  }
  if (!alarm_already_listed) reset_program_execution();
  return 0;
}

int16_t queue_internal_z_block() {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = 'Z';
  motion_queue[slot].code = INTERNAL_WORD_CODE;
  return commit_motion_block();
}

int16_t queue_dwell_block(int32_t ms) {
  if (ms < 0 || ms > 999999) return ALARM_DELAY_TIME_RANGE_ERROR;  // the caller posts it
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = 'P';
  motion_queue[slot].code = INTERNAL_WORD_CODE;
  motion_queue[slot].value = ms;
  commit_motion_block();
  return 0;
}

// --- overrides ---

void apply_feed_override() {
  if (in_jog_mode()) {
    start_axis_jog(JOG_FEED_RENEW);
    return;
  }
  if (door_hold_active || dryrun_override) return;
  applied_feed_override = feed_override;
  controller_feed_override_word = int32_t(int64_t(feed_override) * 65536 / 100);
}

void apply_feed_override_under_load_limit() {
  if (door_hold_active || dryrun_override) {
    saved_feed_override = feed_override;
    if (above_load_limit()) show_message(get_message_text(MESSAGE_TOOL_OVERLOAD), 0);
    return;
  }
  if (!above_load_limit() || feed_override < applied_feed_override) {
    send_feed_override();
    return;
  }
  // Over the tool's limit the feed may only go down: a raise springs back.
  show_message(get_message_text(MESSAGE_TOOL_OVERLOAD), 0);
  feed_override = applied_feed_override;
}

void change_feed_override(int16_t delta) {
  const int16_t limit = get_setting(SETTING_DIMENSIONING) == 1 ? 590 : 200;
  const int32_t sum = int32_t(feed_override) + delta;
  // The MILL caps also while it jogs away from a door hold; the LATHE only in its jog modes.
  const bool capped_mode = in_jog_mode() || (is_mill && jog_away_state == 1);
  if (jog_rate == COARSEST_JOG_RATE && sum >= limit && capped_mode)
    feed_override = limit;  // the coarsest jog increment is capped
  else
    feed_override = clamp_override(sum);
  start_axis_jog(JOG_FEED_RENEW);
}

void change_spindle_override(int16_t key) {
#ifndef ZELK_MILL
  spindle_override_key(key);
#else
  if (device_sequence_flags & SEQUENCE_WAITS_FOR_RESET) {
    refuse(MESSAGE_WAIT_OR_RESET);
    return;
  }
  if (get_setting(SETTING_SPINDLE_OVERRIDE_LOCK) || overrides_locked()) {
    refuse(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (key == KSPINH)
    spindle_override = 100;
  else if (key == KSPINP)
    spindle_override = int16_t(spindle_override + 10 > 999 ? 999 : spindle_override + 10);
  else if (key == KSPINM)
    spindle_override = int16_t(spindle_override - 10 < 0 ? 0 : spindle_override - 10);
  if (get_setting(SETTING_FEED_TO_SPINDLE))
    spindle_override = feed_override;
  else if (feed_mode_word_copy == FEED_PER_REVOLUTION)
    controller_feed_override_word = feed_per_rev_word();
  apply_spindle_speed();
#endif
}

// The refusals both handle toggles share; true when the toggle may go on.
static bool handle_toggle_allowed(int16_t lock_setting, int16_t lock_message, bool dry_run_step) {
  if (get_setting(SETTING_JOG_HANDLE_SNGL_BLK)) return refuse(MESSAGE_SETTING_104_ON), false;
  if (get_setting(lock_setting)) return refuse(lock_message), false;
  for (int16_t axis = 0; axis < 5; ++axis)
    if (axis_jog_states[axis] == 1) return refuse(MESSAGE_NOT_AVAILABLE), false;
  if (dry_run_step && dryrun_override && (operating_mode == MODE_MEM || operating_mode == MODE_MDI))
    return refuse(MESSAGE_DRYRUN_OVERRIDE), false;
  return !in_jog_mode();
}

void toggle_spindle_by_handle() {
  if (!handle_toggle_allowed(SETTING_SPINDLE_OVERRIDE_LOCK, MESSAGE_SETTING_20_ON, false)) return;
  spindle_by_handle = spindle_by_handle ? 0 : -1;
  if (spindle_by_handle) handle_scroll_reference = jog_handle_count.load(std::memory_order_relaxed);
  feed_by_handle = 0;
}

void toggle_feed_by_handle() {
  if (!handle_toggle_allowed(SETTING_FEED_OVERRIDE_LOCK, MESSAGE_SETTING_19_ON, true)) return;
  feed_by_handle = feed_by_handle ? 0 : -1;
  if (feed_by_handle) handle_scroll_reference = jog_handle_count.load(std::memory_order_relaxed);
  spindle_by_handle = 0;
}

void adjust_override_by_handle() {
  const bool moved = jog_handle_count.load(std::memory_order_relaxed) != handle_scroll_reference;
  if (feed_by_handle) {
    if (moved && !handle_change_suspended()) {
      feed_override = clamp_override(feed_override + handle_delta());
      if (get_setting(SETTING_FEED_TO_SPINDLE)) {
        spindle_override = feed_override;
        apply_spindle_speed();
      }
      if (get_setting(SETTING_FEED_TO_RAPID)) {
        int32_t rapid = int32_t(rapid_key_pct) * feed_override / 100;
        if (rapid > 100) rapid = 100;
        if (get_setting(SETTING_LIMIT_RAPID_50) && rapid > 50) rapid = 50;
        rapid_override_pct = int16_t(rapid);
        set_rapid_override(rapid_override_pct);
      }
      if (feed_override != last_handle_feed) {
        if (per_revolution_feed(feed_mode_word)) {
          controller_feed_override_word = feed_per_rev_word();
          applied_feed_override = feed_override;
        } else if (load_limit_active) {
          apply_feed_override_under_load_limit();
        } else {
          apply_feed_override();
        }
        set_keypad_signal_code(HANDLE_SIGNAL);
      }
      last_handle_feed = feed_override;
    } else {
      refuse(MESSAGE_FUNCTION_LOCKED);
    }
  } else if (spindle_by_handle) {
    if (moved && alarm_count == 0 && !handle_change_suspended()) {
      spindle_override = clamp_override(spindle_override + handle_delta());
      if (get_setting(SETTING_FEED_TO_SPINDLE))
        spindle_override = feed_override;
      else if (per_revolution_feed(feed_mode_word_copy))
        controller_feed_override_word = feed_per_rev_word();
      if (spindle_override != last_handle_spindle) {
        bool door_limited = false;
        if constexpr (is_mill) door_limited = supervise_spindle_door_interlock() != 0;
        if (!door_limited ||
            int64_t(spindle_override) * commanded_spindle_speed < int64_t(par<PAR_MAX_DOOR_OPEN_SPINDLE_RPM>()) * 100)
          apply_spindle_speed();
        set_keypad_signal_code(HANDLE_SIGNAL);
        last_handle_spindle = spindle_override;
      }
    } else {
      refuse(MESSAGE_FUNCTION_LOCKED);
    }
  }
  handle_scroll_reference = jog_handle_count.load(std::memory_order_relaxed);
}

bool dnc_transfer_running() {
  return operating_mode == MODE_DNC && dnc_state.load(std::memory_order_relaxed) == 1 && !disk_dnc_active;
}

void clear_single_block_key_flags() {
  if (single_block_switch != 1) return;
  single_block_switch = 0;
  clear_display_update_bit(4);
}

void reset_operator_action_words() {
  feed_override = 100;
  spindle_override = 100;
  dryrun_override = 0;
  feed_by_handle = 0;
  spindle_by_handle = 0;
  load_limit_active = 0;
  applied_feed_override = 100;
  saved_feed_override = 100;
  controller_feed_override_word = 0;
  last_handle_feed = 0;
  last_handle_spindle = 0;
}
