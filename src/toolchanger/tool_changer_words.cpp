// The tool changer's common words: the pockets of the change in progress,
// the changer mode word and the reset of every changer area's words (MILL,
// CNC thread).
#include "toolchanger/tool_changer.h"
#include "toolchanger/cage_changer.h"

#include "executive/controller_registers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "interpreter/motion_queue.h"


int16_t tc_current_pocket;
int16_t tc_target_pocket;
int16_t tc_previous_pocket;
int16_t tc_sequence_step;
int16_t side_mount_recovery_flag;
int16_t tc_request_word;
// The program reset's changer words: the staging pocket of a large tool and
// the fault handler's step word of a device command. The reset takes the
// controller's command back, so no command is left to end and clear the
// word: kept, it would refuse CYCLE START, POWER UP/RESTART and the recovery
// key with WAIT OR RESET for good.
void clear_tc_run_words() {
  tc_staging_pocket = 0;
  tool_changer_step = 0;
}
// The changer's step after the servo-on: the servo carousel's axis is taken
// from its parameter again. A side-mount motor carousel counts its pockets
// from pocket one's switch, so while the control does not know where it
// stands (after a start) it seeks pocket one before its first move, as the
// power-up tool load does; otherwise the first change would count from
// nowhere and stop with a positioning error.
void tool_changer_power_up_step() {
  carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
  const int16_t type = tool_changer_type();
  if ((type == 5 || type == 6) && par<PAR_CAROUSEL_TYPE>() < 2 && tc_current_pocket < 1 && tc_target_pocket >= 0) {
    carousel_home_request = -1;
    tc_target_pocket = 1;
  }
}


// The motion controller's changer mode word: the emulated controller never
// writes it, so it holds 0 unless the tool cage's manual change sets 1.
int16_t tc_mode_word;

void reset_tool_changer_words() {
  tc_mode_word = 0;
  tc_current_pocket = 0;
  tc_target_pocket = 0;
  tc_previous_pocket = 0;
  tc_sequence_step = 0;
  side_mount_recovery_flag = 0;
  tc_request_word = 0;
  // The side-mount words too, so a test that resets the changer starts clean.
  reset_side_mount_words();
  reset_side_mount_command_words();
  reset_side_mount_carousel_words();
  reset_side_mount_manual_words();
  reset_chain_tc_words();
  reset_cage_background_words();
  reset_cage_positioning_words();
  reset_cage_transfer_words();
  reset_cage_main_words();
  reset_side_mount_panel_words();
  reset_hyd_changer_words();
  reset_hyd_background_words();
  reset_hyd_panel_words();
  reset_tc_recovery_words();
  reset_tc_recovery_basic_words();
  reset_tc_recovery_command_words();
  reset_tc_recovery_side_mount_words();
  reset_hyd_recovery_words();
  reset_cage_recovery_words();
  reset_chain_recovery_words();
}
