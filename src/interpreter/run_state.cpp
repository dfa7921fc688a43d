// The interpreter's run-state words that the executive's key steps, mode
// changes, resets and the periodic service read or set, the reset of the
// interpreter's run words by the execution reset, and the mirror-image
// settings handed to the interpreter. Runs on the CNC thread; owns nothing in
// battery-backed memory.
#include "interpreter/run_state.h"

#include "executive/home_actions.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"

int16_t executor_message_flag;
int16_t device_state_word;
int16_t program_source_word;
int16_t program_source_mirrors[2];
int16_t hold_display_word;
int16_t remote_flags_word;
int16_t run_state_reset_flag;
int16_t controller_question_pending;
int16_t input_key_variable_pending;
int16_t executing_program_flags;
int16_t run_request_word;
int16_t program_flag_word;

void reset_interpreter_run_state() {
  // The companion of the manual-move marker: a reset leaves no manual block half queued.
  manual_block_marker_2 = 0;
  // The stop the read-ahead found belongs to the run the reset ends; kept,
  // it would post its alarm again after RESET took it back.
  pending_stop_code = 0;
  // An input block (M109) of the ended run takes no key any more.
  input_key_variable_pending = 0;
  // The cycle, pattern and corner state of the ended run.
  clear_canned_cycle_run_state();
  clear_corner_run_state();
  clear_cutter_compensation_state();
}

void apply_mirror_image_settings() {
  // The settings' mirror bits anew and the program's G101 bits cleared; the
  // blocks cleared from now on carry the new mirror bits to the controller.
  reset_mirror_image();
}

void reset_run_state_words() {
  executor_message_flag = 0;
  device_state_word = 0;
  program_source_word = 0;
  for (auto& m : program_source_mirrors) m = 0;
  hold_display_word = 0;
  remote_flags_word = 0;
  run_state_reset_flag = 0;
  controller_question_pending = 0;
  input_key_variable_pending = 0;
  executing_program_flags = 0;
  run_request_word = 0;
  program_flag_word = 0;
}
