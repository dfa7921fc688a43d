// Machine-state queries and the override and zeroing services (CNC thread).
// The busy tests read the queue indices and counters that the executor
// advances on the hardware-emulation thread; a value one step old only
// delays an answer by a pass.
#include "config.h"
#include "interpreter/machine_queries.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/jog_selection.h"
#include "executive/devices/keypad_link.h"
#include "executive/devices/smoothness.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/executive_services.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/skip_moves.h"
#include "lathe/execution/motion_blocks.h"  // serial_numbering_enabled (LATHE)
#ifndef ZELK_MILL
#include "executive/switch_bits.h"
#include "lathe/control/program_run.h"       // feed_sync_active
#include "lathe/devices/device_services.h"  // stop_tailstock_motion
#endif
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t beep_request;
static int32_t beep_tick;  // tick at which the beep's last step began

namespace {

constexpr int16_t KIND_MAX_SPEED = 7;
constexpr int32_t rapid_override_divisor = 100000;
constexpr int16_t KEYPAD_SIGNAL_BEEP = 2;
constexpr int16_t EXECUTOR_AT_SINGLE_BLOCK_STOP = 2;

// The axes the rapid override reaches (not C).
constexpr int16_t override_axes[9] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

#ifdef ZELK_MILL
// The MILL's busy tests and zeroing (the LATHE's are src/lathe/interpreter/machine_state.cpp).

// With these tool changers (and one motion board) the fifth axis is the carousel.
bool carousel_on_fifth_axis() {
  const int16_t type = tool_changer_type();
  return second_board_present.load(std::memory_order_relaxed) == 0 &&
         (type == 3 || type == 6 || type == 7 || type == 10);
}

// The shared tests of is_machine_busy and is_machine_in_motion.
int16_t busy_test(bool count_at_single_block_stop) {
  if (tool_changer_step) return -1;
  if (machine_ready.load() == 0) return 0;
  if (motion_queue_read_index.load(std::memory_order_acquire) != main_loop_read_index) return -1;
  for (int16_t axis = 0; axis < 3; ++axis)
    if (axis_state_words[axis].load() == AXIS_MANUAL_MOTION) return -1;
  if (manual_motion_set_up()) return 0;
  return queued_work_pending(count_at_single_block_stop) ? -1 : 0;
}
#endif

}  // namespace

#ifdef ZELK_MILL
int16_t is_machine_busy() { return busy_test(true); }
int16_t is_machine_in_motion() { return busy_test(false); }

int16_t all_axes_zeroed() {
  for (int16_t axis = 0; axis < 10; ++axis)
    if (!axis_disabled(axis) && axis_zeroed[axis].load() == 0) return 0;
  return 1;
}

int16_t require_axes_zeroed() {
  return report_unzeroed_axis(carousel_on_fifth_axis() ? "XYZATCUVWT" : "XYZABCUVWT");
}
#endif

bool queued_work_pending(bool count_at_single_block_stop) {
  const bool unsent = motion_queue_count.load() - motion_queue_sent_count.load() > 0;
  if (execution_state == 0 && unsent &&
      (count_at_single_block_stop || executing_block_state.load() != EXECUTOR_AT_SINGLE_BLOCK_STOP))
    return true;
  return controller_mailbox.pending.load(std::memory_order_acquire) || controller_mailbox_pending_2.load();
}

int16_t report_unzeroed_axis(const char* letters) {
  for (int16_t axis = 0; axis < 10; ++axis) {
    if (axis_disabled(axis) || axis_zeroed[axis].load() == -1) continue;
    char line[64];
    format_string(line, "%s %c ", get_message_text(MESSAGE_NO_ZERO), letters[axis]);
    show_message(line, -1);
    return -1;
  }
  return 0;
}

int16_t find_program_by_number(int32_t number, int16_t all) {
  if (!all && get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) && number >= 9000 && number <= 9999) return -1;
  for (int16_t i = 1; i < program_count; ++i)
    if (program_numbers[i] == number) return i;
  return -1;
}

// The host keeps no programs in the flash image: built-in programs are loaded
// into program memory, where find_program finds them.
int16_t find_flash_program(int32_t) { return -1; }

void set_rapid_override(int16_t percent) {
  if (percent != 0 && hold_request) return;
  const bool handle_mode = operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_JOG ||
                           operating_mode == MODE_CONV_JOG;
  if (feed_by_handle && handle_mode) return;
  for (int16_t axis : override_axes)
    send_motion_word_hw(held_word(int64_t(get_axis_parameter(KIND_MAX_SPEED, axis)) * percent), rapid_override_divisor, axis);
  controller_override_state = percent ? 3 : 1;
}

void reset_overrides_and_smoothness() {
  reset_overrides();
  feed_by_handle = 0;
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1),
                 int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
}

void service_beep_request() {
  const int32_t now = tick_count.load();
  if (beep_request < 0 && (now & 0x4) && (now & 0x20)) set_keypad_signal(KEYPAD_SIGNAL_BEEP);
  if (beep_request == -2) {
    beep_request = -3;
    beep_tick = now;
  } else if (beep_request < -2 && now - beep_tick >= 250) {
    beep_request = 0;
  }
}

void clear_cycle_running() {
  cycle_running = 0;
  if constexpr (is_lathe) serial_numbering_enabled = 0;
  read_ahead_running = 0;
  restart_conveyor_timer();
#ifndef ZELK_MILL
  // A tailstock move stops with the run (a simple tailstock has no motion of its own).
  if (!(common_switch_4() & LCS4_SIMPLE_TAILSTOCK)) stop_tailstock_motion();
  feed_sync_active = 0;
#endif
}

#ifdef ZELK_MILL
void clear_axes_zeroed() {
  for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(axis_disabled(axis) ? -1 : 0);
  for (auto& p : skip_positions) p = 0;
  if (carousel_on_fifth_axis()) axis_zeroed[4].store(-1);  // the carousel on the fifth axis
}
#endif

void reset_machine_query_words() {
  beep_request = 0;
  beep_tick = 0;
}

// The built-in programs are ordinary programs in program memory on this host
// (loaded at the first start); no program is kept in a flash table.
int32_t flash_program_offset(int16_t) { return -1; }
