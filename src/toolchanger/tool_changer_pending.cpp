// Stand-ins for the tool changers until the tool-changer area is built.
#include "toolchanger/tool_changer.h"

#include "executive/controller_registers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/block_builders.h"
#include "interpreter/motion_queue.h"


// PENDING: clear every side-mount sequencer word and re-initialise the sequencer (type 10).
void reset_side_mount_sequencer() {}
// PENDING: clear the side-mount step words and tc_target_pocket (types 5, 6, 10).
void clear_side_mount_pocket_state() {}
// PENDING: whether the side-mount rapid limit is active.
int16_t get_side_mount_rapid_limit() { return 0; }
// PENDING: pass the new rapid override to the side-mount changer.
void set_side_mount_rapid(int16_t) {}
int16_t tc_current_pocket;
int16_t tc_target_pocket;
int16_t tc_previous_pocket;
int16_t tc_sequence_step;
int16_t chain_tc_flags;
int16_t side_mount_recovery_flag;
int16_t side_mount_sequencer_busy;
int16_t tc_request_word;
// PENDING: show or clear the side-mount status text.
void show_side_mount_status() {}
// PENDING: settle the type-8 changer's tool numbers after RESET.
void settle_type8_tc_tools(int16_t) {}
// PENDING: settle the chain changer's tool numbers after RESET.
void settle_chain_tc_tools(int16_t) {}
// PENDING: the tool in the chain changer's arm.
int16_t get_chain_tc_arm_tool() { return 0; }
// PENDING: store the tool in the chain changer's arm.
void set_chain_tc_arm_tool(int16_t) {}
// PENDING: the side-mount sequencer's step timer.
int32_t side_mount_step_timer(int32_t tick) { return tick; }
// PENDING: clear the changer's run words.
void clear_tc_run_words() {}
// PENDING: the tool-changer power-up step.
void tool_changer_power_up_step() {}
// PENDING: the side-mount power-up step.
void side_mount_power_up_step() {}
// PENDING: the tool-changer service step.
void run_tc_service_step() {}
// PENDING: the side-mount supervision step.
void supervise_side_mount() {}
// PENDING: the arm-home inputs of the chain changer.
int16_t chain_tc_arm_inputs_on() { return -1; }
// PENDING: the shuttle, carousel and pallet steps of the zero return.
void queue_changer_home_steps() {}


// PENDING: read from the motion controller's changer words.
int16_t tc_mode_word;
// PENDING: the side-mount changer's staging and shuttle sequence keeps them.
int16_t staging_tool;
int16_t shuttle_tool;
// PENDING: the side-mount changer's manual-action check.
int16_t side_mount_action_allowed(int16_t) { return 1; }
// PENDING: "PLEASE WAIT..." for the changer.
void show_tc_please_wait(int16_t) {}

void reset_tool_changer_words() {
  tc_mode_word = 0;
  tc_current_pocket = 0;
  tc_target_pocket = 0;
  tc_previous_pocket = 0;
  tc_sequence_step = 0;
  chain_tc_flags = 0;
  side_mount_recovery_flag = 0;
  side_mount_sequencer_busy = 0;
  tc_request_word = 0;
  staging_tool = 0;
  shuttle_tool = 0;
  tc_alarm_pointer = 0;
  tc_alarm_code = 0;
  carousel_home_request = 0;
  carousel_task_state = 0;
  cage_door_state = 0;
  chain_tc_bg_state = 0;
}



// PENDING: the side-mount changer's end-of-program step.
void finish_tool_changer_program() {}
// PENDING: the recovery dialog of the fitted changer: its questions, the Y/N
// answers and the moves that bring the changer back home.
void run_tool_changer_recovery() {}

// PENDING: the chain changer's (types 7, 8) or the side-mount changer's (5, 6, 10) recovery entry.
void enter_tool_changer_recovery(int16_t) {}

// PENDING: the side-mount changer's home state.
int16_t side_mount_is_home() { return 1; }

// PENDING: the side-mount changer's words (its issue keeps them).
int16_t tc_alarm_pointer;
int16_t tc_alarm_code;
int16_t carousel_home_request;
int16_t carousel_task_state;
int16_t cage_door_state;
int16_t chain_tc_bg_state;
// PENDING: the side-mount home check: pocket up and arm at origin; here the changer stands home.
int16_t check_side_mount_home() { return 1; }
// PENDING: the chain changer's shuttle check (alarm 269 with input 2 on).
int16_t check_chain_shuttle_retracted() { return 1; }
// PENDING: the hydraulic changer's arm check (alarm 269).
int16_t check_hyd_arm_home() { return 1; }
// PENDING: the pocket settle tick of the side-mount carousel.
int16_t mark_pocket_tick(int16_t tick) { return tick < 0 ? int16_t(0) : tick; }
// PENDING: the cage changer's power-up tool.
void start_cage_power_up_tool() {}
// PENDING: the chain changer's power-up tool.
void return_power_up_tool_chain() {}
// PENDING: the hydraulic changer's restart.
void restart_hyd_changer() {}
// PENDING: the hydraulic changer's reset of its sequences.
int16_t reset_hyd_changer(int16_t) { return 0; }
// PENDING: the chain changer marks an interrupted change.
void mark_chain_tc_interrupted(int16_t) {}
// PENDING: the chain pocket from the carousel axis angle.
int16_t get_chain_pocket_at_change_position() { return tc_current_pocket; }
// PENDING: the command executors of the side-mount, chain and hydraulic changers; end at once.
int16_t run_side_mount_command(int16_t) { return 1; }
int16_t run_chain_tc_command(int16_t) { return 1; }
int16_t run_hyd_command_step(int16_t) { return 1; }
// PENDING: the background tasks of those changers.
void run_side_mount_background_task() {}
void run_chain_tc_background() {}
void run_hyd_background() {}
// PENDING: the diagnostics panels of those changers.
void show_side_mount_diagnostics() {}
void show_cage_changer_diagnostics() {}
int16_t show_chain_tc_diagnostics() { return 0; }
void show_hyd_diagnostics() {}
// PENDING: the side-mount changer's series of blocks for a change (1004-1180); the tool is commanded.
void queue_side_mount_tool_change(int16_t tool) { commanded_tool = tool; }
// PENDING: block 1171 while the manual tool-changer mode is on.
int16_t queue_manual_exit_block() { return 0; }
// PENDING: block 1119 unless setting 49 skips the same tool.
void queue_prelower_block(int16_t) {}
// PENDING: post the side-mount block at the read index as command 180 with its code and argument.
int16_t post_side_mount_block() { return 0; }
