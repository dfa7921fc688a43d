// The servo read-back words of the two motion-controller boards as the
// diagnostics show them: per-axis integrator, current and fuse words,
// capture words, fault-code lists and the linear-scale encoder board's
// registers. The controller side would write them; the emulated boards of
// the host leave them 0, so the servo data pages and the raw data page
// show zeros unless a test sets them. Read on the CNC thread.
#pragma once
#include <cstdint>

#include "config.h"

inline constexpr int16_t board1_axis_count = 6;                 // axes 0..5
inline constexpr int16_t board2_axis_count = is_mill ? 4 : 6;   // axes 6..9 (LATHE 6..11)
inline constexpr int16_t board2_first_axis = 6;
inline constexpr int16_t fault_code_list_size = 16;
inline constexpr int16_t encoder_axis_count = 4;                // X, Y, Z, A

// --- first board, by axis 0..5 ---
extern int32_t axis_integrator_words[board1_axis_count];
extern int16_t axis_current_words[board1_axis_count];
extern int32_t axis_fuse_words[board1_axis_count];
extern int32_t controller_capture_words[board1_axis_count];  // 32-bit capture word per axis
extern int16_t controller_extra_words[board1_axis_count];    // 16-bit extra word per axis
// --- second board, by axis - 6 ---
extern int32_t board2_integrator_words[board2_axis_count];
extern int16_t board2_current_words[board2_axis_count];
extern int32_t board2_fuse_words[board2_axis_count];
extern int32_t board2_capture_words[board2_axis_count];
extern int16_t board2_extra_words[board2_axis_count];

// Fault-code list of each board (0 first, 1 second): codes and their count.
struct controller_fault_list_rec {
  int16_t count;
  uint16_t codes[fault_code_list_size];
};
extern controller_fault_list_rec controller_fault_lists[2];

// Registers of the linear-scale encoder board (X, Y, Z, A).
struct encoder_board_rec {
  uint16_t counts[encoder_axis_count];
  uint16_t raw_inputs;                  // Z channels at bits 1..4 (bit order of read_input)
  int32_t z_channel_travel[encoder_axis_count];
  uint8_t z_pass[encoder_axis_count];
  uint8_t grid_flags[encoder_axis_count];
  int32_t grid_offsets[encoder_axis_count];
  int32_t tpos[encoder_axis_count];
  int32_t ls_comp[encoder_axis_count];
  int32_t mode_word;
  uint8_t status[encoder_axis_count];   // bit 0x40: the scale is in use
};
extern encoder_board_rec encoder_board;
extern int32_t tool_changer_position_word;  // the tool-changer device's position word
extern int32_t aux_axis_position;           // the auxiliary axis of tool-changer type 2 without the second board

// The newest code of a board's list (the count-th), 0 when the list is empty.
uint16_t newest_fault_code(int16_t board);
// Word w (0 actual, 1 command, 2 end point) of an axis's motion record; 0 for an axis without one.
int32_t axis_motion_word(int16_t axis, int16_t w);

// Puts this area's RAM words back to their values at program start.
void reset_servo_words();
