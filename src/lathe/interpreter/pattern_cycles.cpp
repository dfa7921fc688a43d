// G70 finishing and G73 pattern repeating (CNC thread). Both run the P-Q
// blocks of the program as a local call and catch the end of the profile at
// block N<Q> (op 2 from the read-ahead). G70 runs the profile once as written
// and returns to where it began; the program goes on after the G70 block.
// G73 runs it D times, each pass shifted by a step less, from the roughing
// plus finishing allowance (U + I, W + K) down to the finishing allowance (U,
// W) exactly, then returns; the program goes on after block N<Q>.
#include <cmath>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/stock_removal_internal.h"
#include "program/program_memory.h"

g73_rec g73_cycle;

namespace {

constexpr int16_t room_setup = 3, room_return = 2, room_words = 25, room_pass = 3;
constexpr int16_t STATE_SETUP = 1, STATE_G70_RETURN = 2, STATE_G73_WORDS = 2, STATE_G73_PASS = 3,
                  STATE_G73_RETURN = 4;
constexpr uint8_t first_integer_item = 129, last_integer_item = 223;  // stored codes of a D without decimals

void clear_allowances() {
  stock_removal_rec& c = stock_removal;
  c.rough_allowance_x = c.rough_allowance_z = 0;
  c.finish_allowance_x = c.finish_allowance_z = 0;
}

// Blocks N<P> and N<Q> from the run position; false when the cycle was cancelled (337, 305).
bool find_pattern_blocks(int32_t* p, int32_t* q) {
  *p = find_pq_block(block_word('P'), device_program_run() ? cycle_block_offset() : run_position);
  if (*p < 0) {
    cancel_cycle_with_alarm(ALARM_GOTO_LINE_NOT_FOUND);
    return false;
  }
  *q = find_pq_block(block_word('Q'), *p);
  if (*q < 0) {
    cancel_cycle_with_alarm(ALARM_INVALID_Q_IN_CANNED_CYCLE);
    return false;
  }
  return true;
}

// The profile from N<P> must move an axis: the reader walks a copy of the
// program from the P block (at most one buffer) to its first moving block.
// False when a device file's lines could not be read (the cycle has ended).
bool check_profile_moves(int32_t p, int32_t q) {
  if (device_program_run()) {
    // The file's lines from P through Q, read as blocks, one after another.
    std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
    int32_t p_at = 0, q_at = 0;
    const int16_t r = copy_file_lines(p, p, q, &p_at, &q_at);
    if (r > 0) cancel_cycle_with_alarm(r);
    if (r < 0) multistep_code_state = 0;  // the refused line's alarm is queued
    if (r != 0) return false;
    profile_p_offset = profile_read_offset = 0;
    profile_q_offset = q_at;
  } else {
    int32_t count = q + 80 - p;
    if (count > profile_buffer_size) count = profile_buffer_size;
    const int32_t end = program_memory_size;
    if (p + count > end) count = end - p;
    if (count <= 0) return true;
    std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
    std::memcpy(lathe_profile_text, program_memory + p, size_t(count));
    profile_p_offset = profile_read_offset = 0;
    profile_q_offset = q - p;
  }
  current_x = start_x;
  current_z = start_z;
  const int16_t motion = modal_codes[GROUP_MOTION];
  profile_motion_code = motion >= 0 && motion <= 3 ? motion : int16_t(1);
  profile_distance_mode = 90;
  ring_enabled = 0;
  find_profile_type(70, lathe_profile_text);
  return true;
}

// Op 2: the first call at the end of block N<Q> ends the local call (-1); the
// second, at the next block start, resumes the cycle in state next.
int16_t end_of_pattern(int16_t g, int16_t next) {
  const int16_t r = reach_profile_end(g);
  if (r != 1) return r;
  multistep_code_state = next;
  return 0;
}

// --- G70 ---

void set_up_g70() {
  stock_removal_rec& c = stock_removal;
  // A failed check queues its alarm block; the step is tried again until the run stops there.
  if (check_pq_cycle_block() != 0) return;
  apply_pending_tool_offset();
  clear_allowances();
  start_x = program_x_tenths();
  start_z = program_z_tenths();
  int32_t p = 0, q = 0;
  if (!find_pattern_blocks(&p, &q)) return;
  if (!check_profile_moves(p, q)) return;
  profile_pass_code = 70;
  c.p_number = block_word('P');
  c.q_number = block_word('Q');
  c.start_target_x = axis_targets[AXIS_X];
  c.start_target_z = axis_targets[AXIS_Z];
  call_local_subprogram(c.p_number);
  multistep_code_state = 0;
}

void return_from_g70() {
  modal_codes[GROUP_CUTTER_COMP] = 40;
  queue_axis_xz_move(WORD_X | WORD_Z, stock_removal.start_target_x, stock_removal.start_target_z);
  multistep_code_state = NONMODAL_DONE;
}

// --- G73 ---

void set_up_g73() {
  stock_removal_rec& c = stock_removal;
  g73_rec& g = g73_cycle;
  profile_read_offset = run_position;
  apply_pending_tool_offset();
  // A failed check has queued its alarm block, which stops the run; no pass is started.
  if (check_pq_cycle_block() != 0) {
    multistep_code_state = 0;
    return;
  }
  take_allowance_words();
  // The finishing allowances as the block gives them (U, W), without I and K.
  g.finish_x = block_has('U') ? block_tenths_word('U') : 0;
  g.finish_z = block_has('W') ? block_tenths_word('W') : 0;
  g.passes_left = int16_t(int16_t(block_word('D')) - 1);
  const uint8_t code = block_word_codes[letter_slot('D')];
  if (!block_has('D') || g.passes_left < 1 || code < first_integer_item || code > last_integer_item) {
    cancel_cycle_with_alarm(LALARM_INVALID_D_CODE);
    return;
  }
  // Rounded half away from zero; the first pass takes one step off again.
  g.step_z = int32_t(std::lround(double(c.rough_allowance_z) / g.passes_left));
  g.step_x = int32_t(std::lround(double(scale_for_diameter(c.rough_allowance_x, AXIS_X, 0)) / g.passes_left));
  c.finish_allowance_x += g.step_x;
  c.finish_allowance_z += g.step_z;
  c.p_number = block_word('P');
  c.q_number = block_word('Q');
  g.cycle_start_x = program_x_tenths();
  g.cycle_start_z = program_z_tenths();
  c.start_target_x = axis_targets[AXIS_X];
  c.start_target_z = axis_targets[AXIS_Z];
  int32_t p = 0, q = 0;
  if (!find_pattern_blocks(&p, &q)) return;
  profile_p_offset = profile_read_offset = p;
  profile_q_offset = q;
  multistep_code_state = STATE_G73_WORDS;
}

void take_g73_words() {
  if (block_has('T')) interpret_address_word('T', block_word('T'));
  if (block_has('S')) interpret_address_word('S', block_word('S'));
  multistep_code_state = STATE_G73_PASS;
}

void start_g73_pass() {
  stock_removal_rec& c = stock_removal;
  g73_rec& g = g73_cycle;
  if (g.passes_left > 0) {
    c.finish_allowance_x -= g.step_x;
    c.finish_allowance_z -= g.step_z;
    g.phase = 1;
    --g.passes_left;
  } else {
    // The last pass leaves exactly the finishing allowance.
    c.finish_allowance_x = g.finish_x;
    c.finish_allowance_z = g.finish_z;
    g.phase = 2;
  }
  modal_codes[GROUP_CUTTER_COMP] = 40;
  profile_pass_code = 73;
  queue_offset_block();
  queue_point_move(WORD_X | WORD_Z, g.cycle_start_x, 0, g.cycle_start_z, 0, 0, 0, 0);
  multistep_code_state = 0;
  call_local_subprogram(c.p_number);
  queued_sequence_kind = 0;
}

void return_from_g73() {
  clear_allowances();
  modal_codes[GROUP_CUTTER_COMP] = 40;
  queue_offset_block();
  continue_after_block(profile_q_offset);
  queue_axis_xz_move(WORD_X | WORD_Z, stock_removal.start_target_x, stock_removal.start_target_z);
  multistep_code_state = NONMODAL_DONE;
}

}  // namespace

int16_t run_g70_cycle(int16_t op) {
  if (op == CYCLE_OP_PROFILE_END) return end_of_pattern(70, STATE_G70_RETURN);
  if (op != CYCLE_OP_STEP) return 0;
  switch (multistep_code_state) {
    case STATE_SETUP:  // the word check, the searches and the local call of the profile
      if (check_queue_space(room_setup) == 0) set_up_g70();
      break;
    case STATE_G70_RETURN:  // back to where G70 began; the program goes on after the G70 block
      if (check_queue_space(room_return) == 0) return_from_g70();
      break;
    default:
      break;
  }
  return 0;
}

int16_t run_g73_cycle(int16_t op) {
  if (op == CYCLE_OP_PROFILE_END) {
    return end_of_pattern(73, g73_cycle.phase == 1 ? STATE_G73_PASS : STATE_G73_RETURN);
  }
  if (op != CYCLE_OP_STEP) return 0;
  switch (multistep_code_state) {
    case STATE_SETUP:  // the word check, the pass data and the searches
      if (check_queue_space(room_setup) == 0) set_up_g73();
      break;
    case STATE_G73_WORDS:  // T and S of the G73 block before the first pass
      if (check_queue_space(room_words) == 0) take_g73_words();
      break;
    case STATE_G73_PASS:  // one pass of the profile, shifted
      if (check_queue_space(room_pass) == 0) start_g73_pass();
      break;
    case STATE_G73_RETURN:  // back to the start; the program goes on after N<Q>
      if (check_queue_space(room_return) == 0) return_from_g73();
      break;
    default:
      break;
  }
  return 0;
}

void reset_pattern_cycle_words() {
  g73_cycle = g73_rec{};
  g73_cycle.phase = 0;
}
