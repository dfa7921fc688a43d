// The motion-controller boards' servo read-back words (see servo_words.h).
#include "diagnostics/servo_words.h"

#include <cstring>

#include "executive/controller_registers.h"

// Holds the read-back words of both boards and hands out two kinds of them through accessors that
// answer 0 for a request out of range. The second board's arrays start at its own first axis, so
// axis 6 is element 0. The motion words are not kept here: axis_motion_word reads them from the
// controller registers, and reset_servo_words leaves those alone.
int32_t axis_integrator_words[board1_axis_count];
int16_t axis_current_words[board1_axis_count];
int32_t axis_fuse_words[board1_axis_count];
int32_t controller_capture_words[board1_axis_count];
int16_t controller_extra_words[board1_axis_count];
int32_t board2_integrator_words[board2_axis_count];
int16_t board2_current_words[board2_axis_count];
int32_t board2_fuse_words[board2_axis_count];
int32_t board2_capture_words[board2_axis_count];
int16_t board2_extra_words[board2_axis_count];
controller_fault_list_rec controller_fault_lists[2];
encoder_board_rec encoder_board;
int32_t tool_changer_position_word;
int32_t aux_axis_position;

// The count may exceed the list, so it is capped before it becomes an index: a count of 3 gives
// codes[2], a count of 20 gives codes[15].
uint16_t newest_fault_code(int16_t board) {
  if (board < 0 || board > 1) return 0;
  const controller_fault_list_rec& list = controller_fault_lists[board];
  if (list.count <= 0) return 0;
  const int16_t n = list.count > fault_code_list_size ? fault_code_list_size : list.count;
  return list.codes[n - 1];
}

// Ten axes have a record, so the LATHE's axes 10 and 11 give 0. Each call loads one word by
// itself; two calls may see different moments of the motion.
int32_t axis_motion_word(int16_t axis, int16_t w) {
  if (axis < 0 || axis >= 10 || w < 0 || w > 2) return 0;
  return axis_position_regs[axis][w].load(std::memory_order_relaxed);
}

// A word added above needs its own line here, or it keeps its old value over a reset.
void reset_servo_words() {
  std::memset(axis_integrator_words, 0, sizeof axis_integrator_words);
  std::memset(axis_current_words, 0, sizeof axis_current_words);
  std::memset(axis_fuse_words, 0, sizeof axis_fuse_words);
  std::memset(controller_capture_words, 0, sizeof controller_capture_words);
  std::memset(controller_extra_words, 0, sizeof controller_extra_words);
  std::memset(board2_integrator_words, 0, sizeof board2_integrator_words);
  std::memset(board2_current_words, 0, sizeof board2_current_words);
  std::memset(board2_fuse_words, 0, sizeof board2_fuse_words);
  std::memset(board2_capture_words, 0, sizeof board2_capture_words);
  std::memset(board2_extra_words, 0, sizeof board2_extra_words);
  std::memset(controller_fault_lists, 0, sizeof controller_fault_lists);
  encoder_board = {};
  tool_changer_position_word = 0;
  aux_axis_position = 0;
}
