// Stand-ins for the interpreter's run-state words and services until the
// interpreter is built.
#include "interpreter/run_state.h"

#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/machine_state.h"

#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"

int16_t executor_message_flag;
int16_t device_state_word;
int16_t program_source_word;
int16_t program_source_mirrors[2];

int16_t hold_display_word;
int16_t remote_flags_word;
// PENDING: mark the executor's block records free.
void mark_executor_records_free() {}
// PENDING: restore the executor's modal word.
void restore_executor_modal_word() {}
int16_t run_state_reset_flag;
// PENDING: reset the interpreter's run state words.
void reset_interpreter_run_state() {
  clear_cutter_compensation_state();
}
int16_t controller_question_pending;
int16_t input_key_variable_pending;
// PENDING: complete the interactive input block.
void store_input_key_variable() {}
// PENDING: drive the keypad busy lamp.
void update_keypad_busy_lamp() {}
int16_t executing_program_flags;
int16_t run_request_word;
// PENDING: the read-ahead sets its bits while the program asks for them.
int16_t program_flag_word;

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

// PENDING: build the mirror word from settings 45-48 (0x40..0x200) and 80 (0x400), derive the active bits, send them.
void apply_mirror_image_settings() {}
