// Stand-ins for the machine-function words and services until they are built.
#include "executive/machine_services.h"

#include "executive/global_keys.h"
#include "executive/operator_actions.h"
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
#include "offsets/offset_tables.h"

// PENDING: the tool-changer steps set it while they run.
int16_t tool_changer_step;
// PENDING: the jog and manual-motion functions set its high byte.
int16_t manual_motion_flags;
// PENDING: the controller side reports each axis's motion state.
std::atomic<int16_t> axis_state_words[10];
// PENDING: the controller side raises and clears it with its second command channel.
std::atomic<int16_t> controller_mailbox_pending_2;
int16_t controller_flags;
// PENDING: the controller side reports the executing block's identity.
int32_t controller_reported_position = -1;
int16_t controller_reported_program = -1;
int16_t controller_reported_source;
int16_t controller_override_state;

// PENDING: also the corner-rounding and hold flags, the execution state, the macro stop words,
// the macro locals and the scaling and rotation.
// PENDING: the drive-fault supervision sets an axis's word on a fault.
std::atomic<int16_t> axis_fault_words[10];
// PENDING: set while an auxiliary-axis or coolant-spigot move runs.
std::atomic<int16_t> aux_axis_wait;
// PENDING: the controller reports the hold-to-run key in bit 0.
std::atomic<uint8_t> hold_to_run_input;
// PENDING: make tool the tool in the spindle (the group's tool with tool groups; alarm block 471).
void set_spindle_tool_number(int16_t) {}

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
  manual_motion_flags = 0;
  for (auto& w : axis_state_words) w.store(0);
  for (auto& w : axis_fault_words) w.store(0);
  aux_axis_wait.store(0);
  hold_to_run_input.store(0);
  controller_mailbox_pending_2.store(0);
  controller_flags = 0;
  controller_reported_position = -1;
  controller_reported_program = -1;
  controller_reported_source = 0;
  controller_override_state = 0;
}

// PENDING: the tool in the spindle of tool changer type 9 without a change.
void set_spindle_tool_number_direct(int16_t) {}
