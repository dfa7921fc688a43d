// Home actions and auxiliary axes as the machine core sees them: the state
// of each auxiliary axis (the axes driven through the auxiliary channel or
// the second board), its motion state letter and counter, and the link step.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t main_axis_count = 5;  // X Y Z A B on the first board
inline constexpr int16_t max_aux_axes = 8;

extern int16_t aux_axis_count;                    // auxiliary axes configured
extern int16_t aux_axis_state[max_aux_axes];      // 1 moving, 0 idle, negative absent (-3 disconnected)
extern int16_t aux_axis_motion_state[max_aux_axes];  // letter: 'H' homing, 'O' absent, ...
extern int32_t aux_axis_counter[max_aux_axes];    // motion counter
extern int32_t aux_axis_saved_position[max_aux_axes];
extern int16_t aux_axis_homing;     // with tool-changer type 2: number + 1 of the homing auxiliary axis
extern int16_t aux_link_channel;    // auxiliary channel the link step serves
extern int16_t aux_axis_command_word;  // command word of the auxiliary axis; RESET clears it

// Periodic-service step of the auxiliary axis (elapsed ticks).
void run_aux_axis_step(int16_t elapsed);
// The handle moved in a jog mode with an auxiliary axis letter: jog that axis.
void jog_aux_axis_by_handle();
// The keypad's home switch action.
void run_home_switch_action();
extern int16_t home_switch_flag;  // set to 1 after the home-switch key's action
// The KHOMEG28 key: the G28 home action.
void run_g28_home_action();
extern uint8_t aux_channel_command_byte;  // command byte of the auxiliary channel (4 restarts the link)
void mark_aux_axis_for_homing();
int16_t aux_channel_count();          // auxiliary controller channels
int16_t mark_aux_channel_for_homing(char letter);  // non-zero when the letter names a channel

// Puts this area's RAM words back to their values at program start.
void reset_home_action_words();
