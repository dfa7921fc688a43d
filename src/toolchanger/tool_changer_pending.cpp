// Stand-ins for the tool changers until the tool-changer area is built.
#include "toolchanger/tool_changer.h"

#include "executive/controller_registers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/block_builders.h"
#include "interpreter/motion_queue.h"

int16_t tool_changer_drive_kind;

// PENDING: types 1-4 post 125 when input 1 is on or input 2 off; types 5, 6, 10 run the side-mount check.
void check_tool_changer_at_power_up() {}
// PENDING: clear every side-mount sequencer word and re-initialise the sequencer (type 10).
void reset_side_mount_sequencer() {}
// PENDING: clear the side-mount step words and tc_target_pocket (types 5, 6, 10).
void clear_side_mount_pocket_state() {}
// PENDING: whether the side-mount rapid limit is active.
int16_t get_side_mount_rapid_limit() { return 0; }
// PENDING: pass the new rapid override to the side-mount changer.
void set_side_mount_rapid(int16_t) {}
// PENDING: -1 while machine_inhibit_mask is set or, with type 7, input 2 is on.
int16_t is_machine_inhibited() { return 0; }
// PENDING: the tool-changer device command being executed.
int16_t get_tc_command_code() { return 0; }
// PENDING: the changer status word.
int16_t get_tc_status_word() { return 0; }
int16_t tc_current_pocket;
int16_t tc_target_pocket;
int16_t tc_previous_pocket;
int16_t tc_sequence_step;
int16_t chain_tc_flags;
int16_t side_mount_recovery_flag;
int16_t side_mount_sequencer_busy;
int16_t tc_request_word;
// PENDING: check the pocket flags against the large-tool rules.
int16_t check_pocket_table() { return 1; }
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
// PENDING: clear the spindle-lock flag of the orientation sequence.
void clear_spindle_lock_flag() {}
// PENDING: clear the changer's run words.
void clear_tc_run_words() {}
// PENDING: the tool-changer power-up step.
void tool_changer_power_up_step() {}
// PENDING: the side-mount power-up step.
void side_mount_power_up_step() {}
// PENDING: derive the carousel drive kind.
void set_carousel_drive_kind() {}
// PENDING: the tool-changer service step.
void run_tc_service_step() {}
// PENDING: the side-mount supervision step.
void supervise_side_mount() {}
// PENDING: the arm-home inputs of the chain changer.
int16_t chain_tc_arm_inputs_on() { return -1; }
// PENDING: the shuttle, carousel and pallet steps of the zero return.
void queue_changer_home_steps() {}
// PENDING: change in the power-up tool by the changer's own path.
void change_tool_at_power_up(int16_t) {}

// PENDING: the start-up derives it from the tool changer type.
int16_t tc_io_layout;
// PENDING: the diagnostics panel of the fitted changer.
void show_tc_diagnostics() {}

// PENDING: the tool change checks the changer and the tool and queues the change.
int16_t commanded_tool;
// PENDING: read from the motion controller's changer words.
int16_t tc_mode_word;
// PENDING: the side-mount changer's staging and shuttle sequence keeps them.
int16_t staging_tool;
int16_t shuttle_tool;
// PENDING: the checks and the frame of the change; here only the sequence of the type and its closing blocks.
void change_tool(int16_t tool) {
  const int16_t type = tool_changer_type();
  switch (type) {
    case 1: change_tool_vertical_carousel(tool); break;
    case 2: case 3: case 4: change_tool_horizontal_carousel(tool); break;
    case 5: case 6: case 10: change_tool_side_mount(tool); break;
    case 7: case 8: change_tool_by_pocket_steps(tool); break;
    case 9: change_tool_manual(tool); break;
    default: commanded_tool = tool; break;
  }
  if (type != 5 && type != 6 && type != 10) queue_tool_change_end_block();
  if (type != 1 && type != 5 && type != 6 && type != 10) queue_tc_end_blocks();
}
// PENDING: the pocket choice from the pocket tool table and the pocket codes.
int16_t select_tool_pocket(int16_t, int16_t) { return -1; }
// PENDING: the change to the staged large tool.
void finish_tool_staging() {}
// PENDING: the side-mount changer's manual-action check.
int16_t side_mount_action_allowed(int16_t) { return 1; }
// PENDING: "PLEASE WAIT..." for the changer.
void show_tc_please_wait(int16_t) {}
// PENDING: type 7 computes the pocket from the carousel axis angle.
int16_t get_carousel_pocket() { return tc_current_pocket; }

void reset_tool_changer_words() {
  commanded_tool = 0;
  tc_mode_word = 0;
  tc_io_layout = 0;
  tool_changer_drive_kind = 0;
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
  tc_direct_change = 0;
  tc_phase = 0;
  manual_action_active = 0;
}


// PENDING: the changer types that change directly set it at start-up.
int16_t tc_direct_change;

// PENDING: look the tool up in the pocket tool table.
int16_t find_tool_pocket(int16_t) { return 0; }
// PENDING: the side-mount changer's end-of-program step.
void finish_tool_changer_program() {}
// PENDING: the recovery dialog of the fitted changer: its questions, the Y/N
// answers and the moves that bring the changer back home.
void run_tool_changer_recovery() {}

// PENDING: the changer's home check: its switches and sequence words, with its message.
int16_t check_tool_changer_home() { return 0; }
// PENDING: the manual carousel or orient step of the fitted changer.
void manual_tool_changer_step(int16_t) {}
// PENDING: the chain changer's (types 7, 8) or the side-mount changer's (5, 6, 10) recovery entry.
void enter_tool_changer_recovery(int16_t) {}
// PENDING: the changer's Z interlock: Z may not leave while the changer stands in.
int16_t check_z_tool_interlock() { return 0; }

// PENDING: the stopping distance from the axis's velocity and deceleration registers; here it stops where it stands.
void stop_axis_motion(int16_t axis) {
  if (axis < 0 || axis > 9) return;
  const int32_t at = axis_position_regs[axis][1].load();
  axis_position_regs[axis][2].store(at);
  axis_command_position[axis].store(at);
  axis_command_word[axis].store(14);
}
// PENDING: the side-mount changer's home state.
int16_t side_mount_is_home() { return 1; }

// PENDING: with DISABLE TOOL CHANGR nothing; else the changer's shuttle cycle unless it is home,
// the tool-number check (tool 1 when input 5 and input 3 show it), the side-mount arm checks
// (alarms 622, 928) and the carousel changers' door step and alarms 266 and 299.
int16_t check_tool_changer_power_up() { return 0; }

// PENDING: the staged-pair phase of the change command.
int16_t tc_phase;
// PENDING: set by the tool keys, cleared by the end-of-action marker.
int8_t manual_action_active;
// PENDING: the change command's own; here the controller-flag blocks that open a change.
void queue_tc_begin_flags() {
  if (tc_phase == 2) return;
  queue_controller_flag_block(1, 0x20);
  if (common_switch_3() & CS3_SPINDLE_DRIVE_LOCK) queue_controller_flag_block(1, 0x40);
}
// PENDING: the change command's own, with the sequence marks; here the phase
// of a staged pair, the stop block and the closing flag blocks.
void queue_tc_end_blocks() {
  if (tc_phase == 1) {
    tc_phase = 2;
    return;
  }
  tc_phase = 0;
  if (restart_scan_flag == 0 && run_state != 0) queue_m00_after_m06_block();
  queue_controller_flag_block(0, int16_t(0xFFDB));
  queue_attention_off_block();
  if (common_switch_3() & CS3_SPINDLE_DRIVE_LOCK) queue_controller_flag_block(0, int16_t(0xFFBF));
}

// PENDING: the side-mount changer's series of blocks for a change (1004-1180); the tool is commanded.
void queue_side_mount_tool_change(int16_t tool) { commanded_tool = tool; }
// PENDING: block 1171 while the manual tool-changer mode is on.
int16_t queue_manual_exit_block() { return 0; }
// PENDING: block 1119 unless setting 49 skips the same tool.
void queue_prelower_block(int16_t) {}
// PENDING: post the side-mount block at the read index as command 180 with its code and argument.
int16_t post_side_mount_block() { return 0; }
