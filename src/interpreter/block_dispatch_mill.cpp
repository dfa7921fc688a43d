// The MILL's address-word interpreter (CNC thread, inside the
// interpretation of a block; the lathe's is in
// src/lathe/control/machine_functions.cpp).
#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/machine_services.h"
#include "executive/operator_actions.h"
#include "executive/spindle.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "toolchanger/tool_changer.h"

namespace {

// The order is the auxiliary axis number: 'C' gives 0 and 'V' gives 2.
constexpr char aux_axis_letters[4] = {'C', 'U', 'V', 'W'};

int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool restart_scan() { return restart_mode == -2; }

}  // namespace

// Takes the record at the write index, clears it and tags it with the letter, then leaves the rest
// to that letter's builder. It tests no queue room itself; queue_block_words does so before
// calling.
int16_t interpret_address_word(int16_t letter, int32_t value) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = letter;
  switch (letter) {
    case 'C':
    case 'U':
    case 'V':
    case 'W': {
      if (letter == 'W' && tool_changer_type() == 2 && !board2()) {
        queue_special_block(ALARM_AUX_AXIS_DISABLED);
        return pending_stop_code;
      }
      int16_t axis = 0;
      while (aux_axis_letters[axis] != letter) ++axis;
      // Under G00 the feed passed is 0; other motion codes pass the block's F value.
      const int32_t feed = modal_codes[GROUP_MOTION] != 0 ? word('F') : 0;
      pending_stop_code = queue_axis_move_block(value, modal_codes[GROUP_DISTANCE], axis, feed);
      break;
    }
    case 'G': call_gcode_macro(int16_t(value)); break;
    case 'H':
      // From queue_h_word the value is already the coolant position looked up for the tool, not
      // the H number.
      queue_coolant_spigot_block(value, 0);
      if (restart_scan()) restart_remembered_states.spigot_position = value;
      break;
    case 'M': interpret_m_word(value, true); break;
    case 'P': pending_stop_code = queue_dwell_block(value); break;
    case 'S':
      // With bit 0 set the S word is dropped and pending_stop_code stays as it was.
      if (spindle_words_suppressed & 1) break;
      pending_stop_code = queue_spindle_speed_word(value);
      if constexpr (is_mill) {
        if (spindle_direction != 0) queue_spindle_check();
      }
      break;
    default: break;
  }
  // G, H and M assign no result here, so a code set earlier can also be returned.
  return pending_stop_code;
}
