// The completion of M109, the interactive input of a program (CNC thread,
// from the periodic service): the first character the operator types while
// an input block waits goes, as its character code, into the common macro
// variable the block names; then the read-ahead, which waited at the input
// block, goes on. Owns nothing in battery-backed memory.
#include "interpreter/run_state.h"

#include "executive/input_line.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "program/editor_commands.h"

void store_input_key_variable() {
  if (input_key_variable_pending == 0 || input_line_length == 0) return;  // no key typed yet
  const uint8_t key = uint8_t(input_line[0]);
  write_macro_variable(input_key_variable_pending, float(key));
  clear_message_line();
  clear_input_line();
  input_key_variable_pending = 0;
  // The blocks after the input block may read the variable: the read-ahead
  // waited for it (queue_user_input) and now continues.
  if (sync_marker_wait.load() == SYNC_WAIT_FOR_STOP) sync_marker_wait.store(0);
}
