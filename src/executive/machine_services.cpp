// The machine-function words the interpreter reads: the motion controller's
// per-axis motion states and fault words, its reported block identity, its
// flag word and hold-to-run status byte (written by the controller side, the
// hardware-emulation thread), and the end-of-program clearing of the
// interpreter.
#include "executive/machine_services.h"

#include "executive/block_builders.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

int16_t tool_changer_step;
std::atomic<int16_t> axis_state_words[10];
// The emulated controller has one command channel, so nothing raises the
// second pending word; the busy tests and the queue reset still read and clear it.
std::atomic<int16_t> controller_mailbox_pending_2;
// The emulated controller sets no flag of its own: feed hold is entered
// whatever else is busy. The queue reset clears it.
int16_t controller_flags;
std::atomic<int32_t> controller_reported_position{-1};
std::atomic<int16_t> controller_reported_program{-1};
std::atomic<int16_t> controller_reported_source;
int16_t controller_override_state;
std::atomic<int16_t> axis_fault_words[10];
std::atomic<uint8_t> hold_to_run_input;

void reset_interpreter_state() {
  // No compensated move and no chamfered or rounded corner is held back.
  comp_held_slot = -1;
  comp_entry_slot = -1;
  clear_corner_run_state();
  pending_stop_code = 0;
  execution_state.store(0);
  pending_macro_alarm = 0;
  pending_macro_stop = 0;
  special_block_slot = -1;
  // The macro calls of the ended program leave no locals behind.
  macro_local_level = 0;
  for (int16_t level = 0; level < macro_local_levels; ++level) clear_local_level(level);
  // The modal reset also ends scaling and rotation.
  reset_modal_codes();
  reset_motion_queue();
}

void reset_machine_service_words() {
  tool_changer_step = 0;
  for (auto& w : axis_state_words) w.store(0);
  for (auto& w : axis_fault_words) w.store(0);
  hold_to_run_input.store(0);
  controller_mailbox_pending_2.store(0);
  controller_flags = 0;
  controller_reported_position.store(-1);
  controller_reported_program.store(-1);
  controller_reported_source.store(0);
  controller_override_state = 0;
}
