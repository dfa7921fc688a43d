// The MILL's non-modal G-code dispatcher and the handlers only it runs, and
// G187 in the MILL record: its second feed word says whether the block gave E
// or P (CNC thread). The LATHE's dispatcher is src/lathe/interpreter/gcode_dispatch.cpp.
#include "interpreter/nonmodal_dispatch.h"

#include "executive/alarm_numbers.h"
#include "executive/mirror_image.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/data_setting.h"
#include "interpreter/dprnt.h"
#include "interpreter/motion_builders.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"
#include "interpreter/skip_moves.h"
#include "interpreter/subprogram_calls.h"
#include "interpreter/axis_targets.h"
#include "interpreter/canned_cycles.h"
#include "pallet/pallet_changer.h"

namespace {

constexpr int16_t dispatcher_room = 54;     // records any non-modal code may queue
constexpr int16_t lookahead_limit_max = 15;  // G103 P
// Both limits are the same length: 2500 x 0.0001 in = 0.25 in, and 6350 x 0.001 mm = 6.35 mm.
constexpr int32_t smoothing_limit_inch = 2500;  // G187 E, 0.0001 in
constexpr int32_t smoothing_limit_metric = 6350;  // the same in 0.001 mm

// Tests the word's count, not its value, so an X0 in the block still counts as given.
bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

// A missing P is stored in pending_stop_code and also returned; the non-zero result keeps the
// dispatcher from marking the code done and queueing the block's other words.
int16_t handle_dwell() {
  if (!has('P')) {
    pending_stop_code = ALARM_G04_WITHOUT_P;
    return ALARM_G04_WITHOUT_P;
  }
  return interpret_address_word('P', word('P'));
}

int16_t handle_data_setting() {
  if (!has('P') || p_word_decimal_flag) {
    pending_stop_code = ALARM_INVALID_G10_CODE;
    return ALARM_INVALID_G10_CODE;
  }
  constexpr char letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'R'};
  int16_t counts[6];
  int32_t values[6];
  // The counts travel with the values so that a word given as 0 can be told from one left out.
  for (int16_t i = 0; i < 6; ++i) {
    counts[i] = block_word_counts[letter_slot(letters[i])];
    values[i] = word(letters[i]);
  }
  return queue_offset_setting(word('L'), word('P'), modal_codes[GROUP_DISTANCE], counts, values, 0);
}

int16_t handle_macro_call() {
  if (!has('P')) {
    pending_stop_code = ALARM_NO_P_CODE;
    return ALARM_NO_P_CODE;
  }
  if (p_word_decimal_flag) {
    pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
    return ALARM_INVALID_P_CODE_IN_CALL;
  }
  return call_macro_program(word('P'), 65);
}

int16_t handle_lookahead_limit() {
  // Without P the limit goes back to 0. This comes before the compensation test, so a bare G103 is
  // accepted under G41 or G42 too.
  if (!has('P')) {
    lookahead_limit = 0;
    return 0;
  }
  const int16_t comp = modal_codes[GROUP_CUTTER_COMP];
  if (comp == 41 || comp == 42) {
    pending_stop_code = ALARM_COMP_WITH_G103;
    return ALARM_COMP_WITH_G103;
  }
  const int32_t p = word('P');
  if (p > lookahead_limit_max) {
    pending_stop_code = ALARM_INVALID_P_CODE;
    return ALARM_INVALID_P_CODE;
  }
  // A negative P becomes 0 before the cast; P-1 cast directly to uint16_t would be 65535. The
  // alarm paths above leave the old limit in place.
  lookahead_limit = uint16_t(p < 0 ? 0 : p);
  return 0;
}

// The result is only ever 0 or -1 here, so this handler passes no alarm number up to the
// dispatcher.
int16_t handle_pallet_program(int16_t code) {
#ifdef ZELK_MILL
  // The schedule's steps report 1 when finished; the dispatcher calls a handler again while it returns non-zero.
  return run_pallet_gcode(code) == 1 ? int16_t(0) : int16_t(-1);
#else
  (void)code;
  return 0;
#endif
}

// One handler by code; codes without a handler do nothing.
int16_t run_handler(int16_t g) {
  switch (g) {
    case 4: return handle_dwell();
    case 10: return handle_data_setting();
    case 12: return mill_circular_pocket(-1);
    case 13: return mill_circular_pocket(1);
    case 28: return_to_machine_zero(); return 0;
    case 29: return_from_machine_zero(); return 0;
    case 31: return queue_skip_move();
    case 35: return queue_diameter_probe();
    case 36:
    case 136: return queue_probe_move(g);
    case 37: return queue_tool_length_probe();
    case 47: return run_engraving();
    // Only X to B start the move; a G60 without one of them queues nothing and counts as done.
    case 60:
      if (has('X') || has('Y') || has('Z') || has('A') || has('B')) queue_unidirectional_move();
      return 0;
    case 65: return handle_macro_call();
    case 92:
      if (get_setting(SETTING_COORDINATE_SYSTEM) == 1) set_coordinates_g92();
      else set_coordinates_g92_shift();
      return 0;
    case 100:
    case 101: set_mirror_image(g); return 0;
    case 102: queue_position_output_block(); return 0;
    case 103: return handle_lookahead_limit();
    case 107: start_cylindrical_mapping(); return 0;
    case 150: return run_pocket_cycle();
    case 174:
    case 184: return queue_angled_tap_sequence(g);
    case 187: return queue_smoothing_block();
    case 188:
    case PALLET_JUMP_CODE: return handle_pallet_program(g);
    default: return 0;
  }
}

}  // namespace

int16_t queue_smoothing_block() {
  // -2 marks both words as absent, -1 the missing one when the other was given. A bare G187 gives
  // e -2, p -2, flag 0; E100 alone gives e 100, p -1, flag -1.
  int32_t e = -2, p = -2, flag = 0;
  if (has('E') || has('P')) {
    flag = -1;
    const int32_t e_limit = get_setting(SETTING_DIMENSIONING) == 1 ? smoothing_limit_metric : smoothing_limit_inch;
    e = has('E') ? word('E') : -1;
    p = has('P') ? word('P') : -1;
    if ((has('E') && (e < 1 || e > e_limit)) || (has('P') && (p < 1 || p > 3))) {
      pending_stop_code = ALARM_RANGE_ERROR;
      // Returning 0 lets the dispatcher count the code as done; the error is carried by
      // pending_stop_code alone, and neither the record nor the block's rapid is queued.
      return 0;
    }
  }
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 187;
  r.letter = 'M';
  r.feed = e;
  r.feed_limit = flag;  // whether E or P was given (-1) or not (0)
  r.length_2 = p;
  // The record is committed before the positioning, so it stands ahead of the block's own rapid in
  // the queue.
  commit_motion_block();
  queue_block_positioning();
  return 0;
}

// --- the dispatcher ---

int16_t dispatch_nonmodal_gcode(int16_t gcode) {
  // The room test comes before anything else, so a pass without room changes nothing.
  if (multistep_code_state >= 1 && multistep_code_state <= 9 && check_queue_space(dispatcher_room) == 0) {
    apply_work_offset_selection();
    const int16_t r = run_handler(gcode);
    // Any non-zero result leaves before the state is set to done, so the next pass enters the same
    // handler again.
    if (r != 0) return r;
    multistep_code_state = NONMODAL_DONE;
  }
  // Reached in the same pass when the handler has just finished, or directly on later passes; at
  // state 10 the handler is skipped, so its records are not queued twice.
  if (multistep_code_state >= NONMODAL_DONE) return queue_block_words(NONMODAL_DONE);
  // While the queue lacks room this returns the state itself, 1 to 9, which the caller sees as
  // non-zero.
  return multistep_code_state;
}

