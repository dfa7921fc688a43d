// Stand-ins for executive steps that the main loop calls, until their areas
// are built.
#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/key_codes.h"
#include "executive/executive_services.h"
#include "executive/home_actions.h"
#include "executive/devices/smoothness.h"
#include "executive/machine_conditions.h"
#include "executive/operator_actions.h"
#include "executive/parameters.h"

// PENDING: the zero return's homing of the auxiliary axes: channel 0's letter 'H'.
void mark_aux_axis_for_homing() {}
// PENDING: the channels of the auxiliary axis controller that the zero return homes.
int16_t aux_channel_count() { return 0; }
// PENDING: the channel of a U, V or W letter marked for homing.
int16_t mark_aux_channel_for_homing(char) { return 0; }
// PENDING: the controller layer's load word; the emulated controller reports none yet.
int16_t read_controller_load_word() { return 0; }

// PENDING: the zero return's reset of the smoothness state.
void reset_smoothness_state() {}
// PENDING: rebuild the input-inversion mask.
void rebuild_input_inversion_mask() {}
// PENDING: set while a DNC transfer runs.
int16_t dnc_transfer_flag;
// PENDING: clear the two flags of the single-block key handling.
void clear_single_block_key_flags() {}

// PENDING: the B-function executor sets it while it waits for the finish.
int16_t b_function_wait;

// PENDING: coefficient := SCREW COMP. COEF. + coefficient / 100 x setting 158, 159, 160 for X, Y, Z.
void apply_screw_thermal_settings() {}

void reset_executive_service_words() {
  b_function_wait = 0;
  dnc_transfer_flag = 0;
}
