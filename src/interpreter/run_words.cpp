// The run-time word blocks (CNC thread): the main loop's block start hands
// the record at the queue's read index here when the executor reaches it.
// Controller commands go through the mailbox and stay unposted during a
// restart scan; outputs the control switches itself go through the output
// hook, which the output image read by read_output follows.
#include "interpreter/program_restart.h"
#include "interpreter/run_words.h"

#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/coolant.h"
#include "executive/devices/nuv.h"
#include "executive/devices/smoothness.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/skip_moves.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/subprogram_calls.h"
#include "pages/operator_pages.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/remote_program.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

int16_t capture_axis = -1;
int16_t capture_input = -1;

namespace {

// The read index is loaded with acquire, so what was written before its release store is visible
// here. The result refers to the queue slot itself, not to a copy.
motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

// The program continues at the block found; device-file programs are sought there.
void continue_at(int32_t position) {
  // Only the bits under the mask decide the source, so other flags in run_source_flags don't
  // affect the choice. A device program needs the seek; for the rest, setting run_position is the
  // whole jump.
  if ((run_source_flags & source_from_device_mask) == source_from_device) seek_file_program(position);
  else run_position = position;
}

}  // namespace

void jump_if_input_off() {
  const motion_block_rec& r = read_record();
  // Inputs above 32 belong to the second bank and are renumbered from its start: 35 reads input 3
  // there, while 32 still reads the first bank.
  const int16_t input = int16_t(r.length_2);
  const int16_t on = input > 32 ? read_input_bank2(int16_t(input - 32)) : read_input(input);
  if (on == 0) {
    const int32_t found = find_sequence_from_start(r.value);
    // A result of -1 becomes the P code alarm, and any other negative is an alarm number with its
    // sign flipped, so -5 stops with code 5. Zero and up is a position to continue at.
    if (found == -1) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
    else if (found < 0) pending_stop_code = int16_t(-found);
    else continue_at(found);
  }
  // Reached on every path, whether the jump was taken, not taken or failed.
  clear_execution_wait_flags();
}

void start_user_input() {
  const motion_block_rec& r = read_record();
  char comment[block_comment_limit + 1];
  if (read_block_comment(r.memory_position, comment) > 0) show_message(comment, 0);
  prepare_controller_command(is_mill ? controller_user_input : controller_user_input_lathe);
  controller_mailbox.param[2] = r.length_2;
  // During a restart scan the comment has been shown and the mailbox filled, but the operator's
  // input line stays as it was and no variable waits for a value.
  if (restart_mode != 0) return;
  clear_input_line();
  input_key_variable_pending = int16_t(r.length_2);
  // Raised last, when the command, the cleared line and the waiting variable are all in place.
  set_controller_mailbox_pending(1);
}

void set_capture_words(int16_t axis, int16_t input) {
  capture_axis = axis;
  capture_input = input;
}

void check_skip_signal(int16_t code) {
  // The read returns -1 for a switched signal; any other result counts as not found.
  const bool found = read_skip_input(-1) == -1;
  if (code == 78 && found) post_alarm(ALARM_SKIP_SIGNAL_FOUND);
  if (code == 79 && !found) post_alarm(ALARM_SKIP_SIGNAL_NOT_FOUND);
}

void arm_power_off_at_m30() {
  if (get_setting(SETTING_POWER_OFF_AT_M30) != 1) return;
  idle_time = 0;
  power_down_state = -2;
  beep_request = -1;
}

void run_macro_stop(const motion_block_rec& r) {
  char comment[block_comment_limit + 1];
  if (read_block_comment(r.memory_position, comment) > 0) show_message(comment, 0);
  else if (is_mill) show_message(get_message_text(MESSAGE_MACRO_STOP_FOUND), 0);
  // Unlike program_stop on the MILL, this stop requests no door opening and no beep.
  execution_state.store(EXEC_PROGRAM_STOP);
  set_beacon_state(BEACON_STOPPED);
}

void run_macro_alarm(const motion_block_rec& r) {
  constexpr int16_t text_limit = 39;  // characters of the comment the alarm's text takes
  char comment[block_comment_limit + 1];
  const int16_t n = read_block_comment(r.memory_position, comment);
  // Clearing the whole text first keeps the tail of a longer earlier comment from showing behind a
  // shorter one. Without a comment the text stays empty.
  std::memset(macro_alarm_text, 0, sizeof macro_alarm_text);
  if (n > 0) std::memcpy(macro_alarm_text, comment, size_t(n < text_limit ? n : text_limit));
  // Posted after the text is filled, so the alarm never appears with the previous block's words.
  post_alarm(int16_t(r.value));
}

void reset_run_words() {
  capture_axis = -1;
  capture_input = -1;
}
