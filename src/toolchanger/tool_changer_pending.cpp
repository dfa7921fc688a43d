// Stand-ins for the tool changers until the tool-changer area is built.
#include "toolchanger/tool_changer.h"

#include "executive/controller_registers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "interpreter/motion_queue.h"


int16_t tc_current_pocket;
int16_t tc_target_pocket;
int16_t tc_previous_pocket;
int16_t tc_sequence_step;
int16_t side_mount_recovery_flag;
int16_t tc_request_word;
// The program reset's changer words: the staging pocket of a large tool.
void clear_tc_run_words() { tc_staging_pocket = 0; }
// The changer's step after the servo-on: the servo carousel's axis is taken
// from its parameter again.
void tool_changer_power_up_step() { carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>()); }
// PENDING: the side-mount power-up step.
void side_mount_power_up_step() {}


// PENDING: read from the motion controller's changer words.
int16_t tc_mode_word;

void reset_tool_changer_words() {
  tc_mode_word = 0;
  tc_current_pocket = 0;
  tc_target_pocket = 0;
  tc_previous_pocket = 0;
  tc_sequence_step = 0;
  side_mount_recovery_flag = 0;
  tc_request_word = 0;
  cage_door_state = 0;
  cage_carousel_busy = put_away_active = recovery_position_active = recovery_transfer_active = 0;
  shuttle_transfer_active = cage_manual_hold = positioning_active = pocket_shuttle_active = 0;
  shuttle_transfer_request = 0;
  // The side-mount words too, so a test that resets the changer starts clean.
  reset_side_mount_words();
  reset_side_mount_command_words();
  reset_side_mount_carousel_words();
  reset_side_mount_manual_words();
  reset_chain_tc_words();
  reset_hyd_changer_words();
  reset_hyd_background_words();
  reset_hyd_panel_words();
}



// PENDING: the side-mount changer's end-of-program step.
void finish_tool_changer_program() {}
// PENDING: the recovery dialog of the fitted changer: its questions, the Y/N
// answers and the moves that bring the changer back home.
void run_tool_changer_recovery() {}

// PENDING: the chain changer's (types 7, 8) or the side-mount changer's (5, 6, 10) recovery entry.
void enter_tool_changer_recovery(int16_t) {}

// PENDING: the cage changer's words (its issue keeps them).
int16_t cage_door_state;
int16_t cage_carousel_busy, put_away_active, recovery_position_active, recovery_transfer_active,
    shuttle_transfer_active, cage_manual_hold, positioning_active, pocket_shuttle_active, shuttle_transfer_request;
// PENDING: the cage background's state; idle here.
int16_t get_cage_bg_status() { return 0; }
// PENDING: the cage door cycle's state; not running here.
int16_t get_cage_door_cycle_state() { return 0; }
// PENDING: start (1) or stop (0) the cage door cycle. Nothing starts one
// until the cage changer lands, so a stop has no output to switch off yet.
void request_cage_door_cycle(int16_t) {}
// PENDING: the cage changer's background task (its carousel, shuttle and door).
void run_cage_changer_task() {}
// PENDING: the cage changer's power-up tool.
void start_cage_power_up_tool() {}
// PENDING: the diagnostics panels of the side-mount, cage and hydraulic changers.
void show_side_mount_diagnostics() {}
void show_cage_changer_diagnostics() {}
