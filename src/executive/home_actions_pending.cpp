// Stand-ins for the home actions and auxiliary axes until their area is built.
#include "executive/home_actions.h"

int16_t aux_axis_count;
int16_t aux_axis_state[max_aux_axes];
int16_t aux_axis_motion_state[max_aux_axes];
int32_t aux_axis_counter[max_aux_axes];
int32_t aux_axis_saved_position[max_aux_axes];
int16_t aux_axis_homing;
int16_t aux_link_channel;
int16_t aux_axis_command_word;

// PENDING: one step of the auxiliary axis over its serial link.
void run_aux_axis_step(int16_t) {}
// PENDING: send the handle movement to the auxiliary axis.
void jog_aux_axis_by_handle() {}
// PENDING: the home-switch action of the keypad.
void run_home_switch_action() {}
int16_t home_switch_flag;
// PENDING: the G28 home action of the KHOMEG28 key.
void run_g28_home_action() {}
uint8_t aux_channel_command_byte;
// PENDING: mark the auxiliary axis for homing.
void mark_aux_axis_for_homing() {}
// PENDING: the number of auxiliary channels.
int16_t aux_channel_count() { return 0; }
// PENDING: mark the auxiliary channel of the letter for homing.
int16_t mark_aux_channel_for_homing(char) { return 0; }

void reset_home_action_words() {
  aux_axis_count = 0;
  for (auto& s : aux_axis_state) s = 0;
  for (auto& s : aux_axis_motion_state) s = 0;
  for (auto& c : aux_axis_counter) c = 0;
  for (auto& p : aux_axis_saved_position) p = 0;
  aux_axis_homing = 0;
  aux_link_channel = 0;
  aux_axis_command_word = 0;
  home_switch_flag = 0;
  aux_channel_command_byte = 0;
}
