// Home actions, auxiliary axes and carousel moves: the home-switch action (Z
// lifted first when needed), the G28 home action of one axis or all, the
// executor of 'B' blocks that move an auxiliary axis, the line protocol that
// talks to the auxiliary axis controller on the auxiliary serial channel (one
// command letter per channel: S target, G G90, F feed, B begin, P poll), the
// handle jog of an auxiliary channel, and the carousel moves of the tool
// changers. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "transfer/aux_channel.h"  // aux_slot_position: what the axis controller reports

inline constexpr int16_t main_axis_count = 5;  // X Y Z A B on the first board
inline constexpr int16_t max_aux_axes = 8;
inline constexpr int16_t aux_channels = 4;     // auxiliary channels 0..3 (3: the carousel of changer type 2)
inline constexpr int16_t AUX_STATE_DISCONNECTED = -3;
inline constexpr int16_t home_switch_row = 26;   // work_offset_table row of the home position (G154 P20)
inline constexpr int32_t full_turn = 360000;     // carousel angles, 0.001 degree

// --- auxiliary axes ---
extern int16_t aux_axis_count;                    // auxiliary axes configured
extern int16_t aux_axis_state[max_aux_axes];      // negative a fault (-3 disconnected), else 0 or 1 moving
extern int16_t aux_axis_motion_state[max_aux_axes];  // the channel's letter: its next link command, or a status
extern int32_t aux_axis_counter[max_aux_axes];    // motion counter
extern int32_t aux_axis_saved_position[max_aux_axes];
extern int32_t aux_target[aux_channels];          // commanded position of each channel
extern int32_t aux_feed[aux_channels];            // feed of each channel
inline int32_t* const aux_command_position = aux_slot_position;  // position each channel's controller reports
extern int16_t aux_axis_homing;     // channel + 1 while a move or homing runs; -1 right after a 'B' block
extern int16_t aux_link_channel;    // channel the link step serves
extern int16_t aux_poll_channel;    // channel last polled
extern int16_t aux_poll_timer;      // ticks left for the poll's answer
extern int16_t aux_send_gap;        // ticks to the next line
extern int16_t aux_axis_command_word;  // command word of the auxiliary axis; RESET clears it
extern uint8_t aux_channel_command_byte;  // command byte of the auxiliary channel (4 restarts the link)
extern int16_t home_switch_flag;       // 1 after the home-switch key's action
extern int16_t manual_block_marker;    // -1 while a key queues a manual move (the executor's manual-move words)
extern int16_t manual_block_marker_2;  // its companion

// --- carousel ---
extern int32_t pocket_angle;    // 360000 / NUMBER OF TOOLS, 0.001 degree
extern int16_t carousel_pocket; // the pocket the changer wants at the tool-change position
extern int32_t carousel_angle;  // the last commanded carousel angle, 0.001 degree

// --- home actions ---
void run_home_switch_action();  // KHMESW and the keypad's home switch
void run_g28_home_action();     // KHOMEG28: the typed axis (or all) to machine zero
// Queues the home-switch move of the axes with SPARE 2 bit 0x10 that may be selected.
void queue_home_switch_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b);

// --- auxiliary axes ---
void execute_aux_axis_block();             // the run-time 'B' block at the read index
int16_t run_aux_axis_link(int16_t elapsed);  // one step of the line protocol; 0
void jog_aux_axis_by_handle(int16_t n);    // the handle moves auxiliary channel n
// -1 when auxiliary channel n (0..3) exists: below the servo channel count,
// or the carousel channel of changer type 2.
int16_t aux_channel_fitted(int16_t n);
void mark_aux_axis_for_homing();           // the zero return homes auxiliary channel 0 (letter 'H')
int16_t aux_channel_count();               // auxiliary channels the zero return's home block names
// Marks the channel of letter C, U, V or W (channels 0-3) for homing when it
// exists; -1 then, 0 for any other letter.
int16_t mark_aux_channel_for_homing(char letter);
// aux_axis_wait := -1 while an auxiliary axis or the coolant spigot moves (every periodic pass).
void update_aux_axis_wait();

// --- carousel ---
void set_pocket_angle();           // power-up: pocket_angle from NUMBER OF TOOLS
int16_t reposition_carousel();     // the carousel recovery move of the tool changers; 0
// The carousel to a pocket: mode 0 the wanted pocket, other modes the shorter way to pocket; 0.
int16_t move_carousel_to_pocket(int16_t pocket, int16_t mode);
// Incremental carousel steps: mode 0 to the wanted pocket, 1 none, 2 the shorter way to pocket; 0.
int16_t step_carousel(int16_t pocket, int16_t mode);

// Puts this area's RAM words back to their values at program start.
void reset_home_action_words();
