// The frame of the G71 and G72 stock-removal cycles (CNC thread): set-up from
// the cycle block, the profile capture and the type decision, the finishing
// passes run as a local call of the P-Q blocks, the end-of-profile check the
// read-ahead calls (op 2), the return to the start point and the program's
// continuation after the Q block. The cycle cancel and the P-Q word check
// are shared with G70 and G73. Type I reading and cutting are in
// stock_removal_type1.cpp; type II reading and its G71 engine in
// stock_removal_type2*.cpp.
#include "lathe/interpreter/stock_removal.h"

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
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
#include "lathe/interpreter/profile_internal.h"
#include "lathe/interpreter/stock_removal_internal.h"
#include "lathe/interpreter/stock_removal_type2.h"
#include "program/program_memory.h"
#include "transfer/remote_program.h"

#include <cstring>

stock_removal_rec stock_removal;
int16_t profile_type_g71, finish_stage_g71;
int16_t profile_type_g72, finish_stage_g72;
int16_t stock_removal_type;
cycle_alarm_rec cycle_alarm;

namespace {

// Queue room each step needs before it acts.
constexpr int16_t room_setup = 3, room_decision = 25, room_read = 1, room_cut = 6, room_first_pass = 5,
                  room_second_pass = 9, room_return = 3;

// The state the step machine is in (multistep_code_state).
constexpr int16_t STATE_SETUP = 1, STATE_CAPTURE = 2, STATE_READ = 3, STATE_CUT = 4, STATE_FIRST_PASS = 7,
                  STATE_SECOND_PASS = 8, STATE_RETURN = STOCK_REMOVAL_RETURN;

int16_t& profile_type(int16_t g) { return g == 71 ? profile_type_g71 : profile_type_g72; }
int16_t& finish_stage(int16_t g) { return g == 71 ? finish_stage_g71 : finish_stage_g72; }

// --- step 1: the cycle block ---

// The one-block form (neither P nor Q): U (G71) or W (G72) sets the depth of
// cut and R the retract of the later cycles.
void take_one_block_form(int16_t g) {
  stock_removal_rec& c = stock_removal;
  const char depth_letter = g == 71 ? 'U' : 'W';
  if (block_has(depth_letter)) {
    const int32_t depth = block_tenths_word(depth_letter);
    if (depth < 1) {
      cancel_cycle_with_alarm(g == 71 ? LALARM_INVALID_U_CODE : LALARM_INVALID_W_CODE);
      return;
    }
    c.cut_depth = g == 71 ? scale_for_diameter(depth, AXIS_X, 0) : depth;
  }
  if (block_has('R')) {
    if (block_word('R') < 0) {
      cancel_cycle_with_alarm(ALARM_INVALID_R_IN_ARC);
      return;
    }
    c.retract_amount = block_word('R') * 10;
  }
  multistep_code_state = 0;
}

// The allowances, the depth of cut and the retract of a P-Q cycle block; false
// when the cycle was cancelled (397).
bool take_cycle_values(int16_t g) {
  stock_removal_rec& c = stock_removal;
  // Roughing runs without nose compensation; the profile passes restore it.
  c.saved_nose_comp = modal_codes[GROUP_CUTTER_COMP];
  profile_nose_code = c.saved_nose_comp;
  modal_codes[GROUP_CUTTER_COMP] = 40;
  take_allowance_words();
  if (block_has('D')) {
    if (block_word('D') < 1) {
      cancel_cycle_with_alarm(LALARM_INVALID_D_CODE);
      return false;
    }
    c.cut_depth = g == 71 ? scale_for_diameter(block_word('D') * 10, AXIS_X, 0) : block_word('D') * 10;
  } else if (c.cut_depth < 1) {
    const int32_t depth = held_word(int64_t(get_setting(LSETTING_CAN_CYCLE_CUT_DEPTH)) * 10);
    c.cut_depth = g == 71 ? scale_for_diameter(depth, AXIS_X, 0) : depth;
  }
  if (c.retract_amount < 0) c.retract_amount = held_word(int64_t(get_setting(LSETTING_CAN_CYCLE_RETRACTION)) * 10);
  return true;
}

// The P and Q blocks in program memory; false when the cycle was cancelled.
// Sound form: the capture copies the program from the cycle block to the Q
// block, so a P before the cycle block (337) or a Q before P (305) is refused
// instead of being read outside the copy.
bool find_profile_blocks() {
  const int32_t start = block_start_position;
  const int32_t p = find_pq_block(block_word('P'), start);
  if (p < 0 || p < start) {
    cancel_cycle_with_alarm(ALARM_GOTO_LINE_NOT_FOUND);
    return false;
  }
  const int32_t q = find_pq_block(block_word('Q'), p);
  if (q < 0 || q < p) {
    cancel_cycle_with_alarm(ALARM_INVALID_Q_IN_CANNED_CYCLE);
    return false;
  }
  profile_p_offset = p;
  profile_q_offset = q;
  return true;
}

void set_up_cycle(int16_t g) {
  profile_read_offset = block_start_position;
  apply_pending_tool_offset();
  if (!block_has('P') && !block_has('Q')) {
    take_one_block_form(g);
    return;
  }
  // A failed word check has queued its alarm block, which stops the run; the
  // cycle ends here instead of capturing a profile it has no P or Q for.
  if (check_pq_cycle_block() != 0) {
    multistep_code_state = 0;
    return;
  }
  if (!take_cycle_values(g)) return;
  if (!find_profile_blocks()) return;
  profile_capture_step = 1;
  std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
  std::memset(profile_blocks, 0, sizeof profile_blocks);
  multistep_code_state = STATE_CAPTURE;
}

// --- step 2: capture and type decision ---

void decide_profile_type(int16_t g) {
  snapshot_cycle_start();
  const int16_t type = find_profile_type(g, profile_blocks);
  snapshot_cycle_start();
  // G72 steps its levels in Z from the start Z.
  if (g == 72) stock_removal.resume_level = start_z;
  profile_type(g) = type;
  stock_removal_type = type;
  if (type == 2) {
    if (g == 71) init_type2_g71();
    else init_type2_g72();
  }
  if (type == 0) {
    multistep_code_state = 0;
    return;
  }
  // A tool change and a speed of the cycle block act before the first pass.
  if (block_has('T')) interpret_address_word('T', block_word('T'));
  if (block_has('S')) interpret_address_word('S', block_word('S'));
  multistep_code_state = STATE_READ;
}

void capture_profile(int16_t g) {
  if (profile_capture_step == 1) run_profile_capture();
  if (profile_capture_step == 2) run_profile_capture();
  if (profile_capture_step == 3 && check_queue_space(room_decision) == 0) decide_profile_type(g);
}

// --- step 9: the return ---

void return_to_start(int16_t g) {
  stock_removal_rec& c = stock_removal;
  c.rough_allowance_x = c.rough_allowance_z = 0;
  c.finish_allowance_x = c.finish_allowance_z = 0;
  queue_offset_block();
  const bool x_mirrored = (mirror_bits & mirror_bit(AXIS_X)) != 0;
  bool x_first;
  if (g == 71) {
    const int32_t x = axis_targets[AXIS_X];
    x_first = !x_mirrored && (dir_x < 0 ? x < c.start_target_x : x > c.start_target_x);
  } else {
    const int32_t z = axis_targets[AXIS_Z];
    x_first = !(!x_mirrored && (dir_z < 0 ? z < c.start_target_z : z > c.start_target_z));
  }
  if (x_first) {
    queue_axis_xz_move(WORD_X, c.start_target_x, 0);
    queue_axis_xz_move(WORD_Z, 0, c.start_target_z);
  } else {
    queue_axis_xz_move(WORD_Z, 0, c.start_target_z);
    queue_axis_xz_move(WORD_X, c.start_target_x, 0);
  }
  if (profile_from_file) seek_file_program(q_line_end_in_file);
  else continue_after_block(saved_q_offset);
  multistep_code_state = NONMODAL_DONE;
}

// --- op 2 ---

int16_t end_of_profile(int16_t g) {
  const int16_t r = reach_profile_end(g);
  if (r != 1) return r;
  if (finish_stage(g) == 1) {
    const bool second = stock_removal.rough_allowance_x != 0 || stock_removal.rough_allowance_z != 0;
    multistep_code_state = second ? STATE_SECOND_PASS : STATE_RETURN;
    if (second && g == 71) modal_codes[GROUP_CUTTER_COMP] = stock_removal.saved_nose_comp;
  } else {
    multistep_code_state = STATE_RETURN;
  }
  return 0;
}

// --- the step machine of both cycles ---

int16_t run_stock_removal(int16_t g, int16_t op) {
  if (op == CYCLE_OP_PROFILE_END) return end_of_profile(g);
  if (op != CYCLE_OP_STEP) {
    // RESET: the values of a one-block form are forgotten; settings 72 and 73 apply again.
    stock_removal.retract_amount = -1;
    stock_removal.cut_depth = -1;
    return 0;
  }
  const int16_t type = profile_type(g);
  switch (multistep_code_state) {
    case STATE_SETUP:  // the cycle block's words; on to the capture
      if (check_queue_space(room_setup) == 0) set_up_cycle(g);
      break;
    case STATE_CAPTURE:  // one block of the capture a call, then the type decision
      capture_profile(g);
      break;
    case STATE_READ:  // one profile block a call into the ring (type I) or the type II table
      if (check_queue_space(room_read) != 0) break;
      if (type == 1) read_type1_profile(g, profile_blocks);
      else if (g == 71) read_type2_profile_g71(profile_blocks);
      else read_type2_profile_g72(profile_blocks);
      break;
    case STATE_CUT:  // one roughing pass a call
      if (check_queue_space(room_cut) != 0) break;
      if (type == 2 && g == 71) run_type2_engine_g71(profile_blocks);
      else if (type == 2) run_type2_engine_g72(profile_blocks);
      else if (g == 71) cut_type1_passes_g71();
      else cut_type1_passes_g72();
      break;
    case STATE_FIRST_PASS:  // the profile blocks run as the finishing pass; op 2 takes over
      if (check_queue_space(room_first_pass) != 0) break;
      if (g == 71) {
        if (type == 1) start_profile_pass_g71();
        queued_sequence_kind = 0;
        multistep_code_state = 0;
        const profile_element_rec& head = element_ring[ring_head];
        set_axis_target(tenths_to_axis_units(scale_for_diameter(head.x_end, AXIS_X, 1)), AXIS_X, 90);
      } else {
        if (type == 1) start_profile_pass_g72();
        else start_profile_pass_from_start_g72();
        queued_sequence_kind = 0;
        multistep_code_state = 0;
      }
      break;
    case STATE_SECOND_PASS:  // the second finishing pass, without the I and K allowances
      if (check_queue_space(room_second_pass) != 0) break;
      if (type == 1) start_second_profile_pass(g);
      else if (g == 71) start_type2_profile_pass_g71();
      else start_type2_profile_pass_g72();
      queued_sequence_kind = 0;
      multistep_code_state = 0;
      break;
    case STATE_RETURN:  // back to the start point; the program goes on after the Q block
      if (check_queue_space(room_return) == 0) return_to_start(g);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

// --- shared with G70 and G73 ---

bool block_has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t block_word(char letter) { return block_word_values[letter_slot(letter)]; }

int16_t reach_profile_end(int16_t g) {
  if (!block_has('N') || block_word('N') != stock_removal.q_number) return 0;
  if (profile_pass_code >= 0) {
    return_from_subprogram();
    profile_pass_code = int16_t(-g);
    return -1;
  }
  profile_pass_code = 0;
  modal_codes[GROUP_NONMODAL] = g;
  return 1;
}

int32_t block_tenths_word(char letter) {
  const int32_t v = block_word(letter);
  return block_words_in_tenths ? v : v * 10;
}
void take_allowance_words() {
  stock_removal_rec& c = stock_removal;
  c.rough_allowance_x = c.rough_allowance_z = 0;
  c.finish_allowance_x = c.finish_allowance_z = 0;
  if (block_has('U')) c.finish_allowance_x = block_tenths_word('U');
  if (block_has('W')) c.finish_allowance_z = block_tenths_word('W');
  if (block_has('I')) {
    c.rough_allowance_x = block_word('I') * 10;
    c.finish_allowance_x += scale_for_diameter(c.rough_allowance_x, AXIS_X, 0);
  }
  if (block_has('K')) {
    c.rough_allowance_z = block_word('K') * 10;
    c.finish_allowance_z += c.rough_allowance_z;
  }
}
bool device_program_run() { return (run_source_flags & source_from_device_mask) == source_from_device; }

int32_t find_pq_block(int32_t n, int32_t from) {
  if (device_program_run()) return find_code_in_file('N', n, from, remote_file_start_position());
  const int32_t start = program_offsets[current_program];
  return find_block_target('N', n, from, start);
}

int32_t cycle_block_offset() { return device_program_run() ? device_block_position : block_start_position; }

void continue_after_block(int32_t offset) {
  if (device_program_run()) {
    seek_file_program(file_read_line_end(offset));
    return;
  }
  run_position = offset + uint8_t(program_memory[offset + 1]);
}

int32_t program_x_tenths() { return scale_for_diameter(get_program_position(AXIS_X) * 10, AXIS_X, 0); }
int32_t program_z_tenths() { return get_program_position(AXIS_Z) * 10; }

int16_t check_pq_cycle_block() {
  int16_t alarm = 0;
  if (!block_has('P') || block_word_codes[letter_slot('P')] < 128) alarm = ALARM_INVALID_P_CODE_IN_CALL;
  else if (!block_has('Q') || block_word_codes[letter_slot('Q')] < 128) alarm = ALARM_INVALID_Q_IN_CANNED_CYCLE;
  else if (profile_pass_code != 0) alarm = LALARM_PQ_CYCLE_ACTIVE;
  // A DNC program is a stream with no file behind it to search the P and Q blocks in.
  else if (operating_mode == MODE_DNC) alarm = ALARM_INVALID_CODE_IN_DNC;
  else if (block_has('M')) alarm = LALARM_INVALID_CODE_IN_CANNED_CYCLE;
  if (alarm == 0) return 0;
  queue_special_block(alarm);
  return -1;
}

int16_t cancel_cycle_with_alarm(int16_t alarm) {
  queue_special_block(alarm);
  if (cycle_alarm.alarm == 0) {
    cycle_alarm.alarm = alarm;
    cycle_alarm.block_number = block_has('N') ? block_word('N') : 0;
    cycle_alarm.read_position = run_position;
  }
  multistep_code_state = 0;
  queued_sequence_kind = 0;
  profile_pass_code = 0;
  return alarm;
}

namespace {
int16_t cancel_with_tag(int16_t alarm, int16_t tag) {
  cancel_cycle_with_alarm(alarm);
  // The tag names the roughing type the control chose; the executor posts it before the alarm.
  motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))].letter = tag;
  return alarm;
}
}  // namespace

int16_t cancel_cycle_type1_alarm(int16_t alarm) { return cancel_with_tag(alarm, LALARM_CYCLE_TYPE_I); }
int16_t cancel_cycle_type2_alarm(int16_t alarm) { return cancel_with_tag(alarm, LALARM_CYCLE_TYPE_II); }

void snapshot_cycle_start() {
  stock_removal_rec& c = stock_removal;
  profile_read_offset = profile_p_offset;
  c.p_number = block_word('P');
  c.q_number = block_word('Q');
  start_x = program_x_tenths();
  current_x = c.resume_level = start_x;
  start_z = current_z = program_z_tenths();
  c.start_target_x = axis_targets[AXIS_X];
  c.start_target_z = axis_targets[AXIS_Z];
  const int16_t motion = modal_codes[GROUP_MOTION];
  profile_motion_code = motion >= 0 && motion <= 3 ? motion : int16_t(1);
  profile_element.centre_i = default_i = block_has('I') ? block_word('I') * 10 : 0;
  profile_element.centre_k = default_k = block_has('K') ? block_word('K') * 10 : 0;
  profile_element.radius = block_has('R') ? block_word('R') * 10 : 0;
  c.ring_second_index = -1;
  c.first_pass = c.resume_pending = -1;
  c.profile_dir_x = c.profile_dir_z = 0;
  ring_head = 0;
  elements_read = 0;
  ring_enabled = 0;
  profile_distance_mode = 90;
}

int16_t find_profile_type(int16_t g_code, const char* buffer) {
  int32_t at = profile_read_offset;
  for (;;) {
    const int16_t r = read_profile_element(at, buffer);
    if (r > 0) {
      cancel_cycle_with_alarm(r);
      return 0;
    }
    dir_x = start_x - current_x <= 0 ? int16_t(1) : int16_t(-1);
    dir_z = start_z - current_z <= 0 ? int16_t(1) : int16_t(-1);
    if (current_x == start_x && current_z == start_z) {
      // Nothing moves between P and Q.
      if (at >= profile_q_offset) {
        cancel_cycle_with_alarm(LALARM_INVALID_CODE_IN_CANNED_CYCLE);
        return 0;
      }
    } else {
      const bool x_word = (block_letters & (letter_bit('X') | letter_bit('U'))) != 0;
      const bool z_word = (block_letters & (letter_bit('Z') | letter_bit('W'))) != 0;
      int16_t type = 0;
      if (x_word && z_word) type = 2;
      else if ((x_word && (g_code == 70 || g_code == 71)) || (z_word && g_code == 72)) type = 1;
      if (type != 0) {
        if (get_setting(SETTING_COORDINATE_SYSTEM) == 1)
          type = block_has('R') && block_word('R') == 1 && block_word_codes[letter_slot('R')] >= 128 ? 2 : 1;
        return type;
      }
      // Sound form: a profile whose moves never settle the type ends at its Q block.
      if (at >= profile_q_offset) {
        cancel_cycle_with_alarm(LALARM_INVALID_CODE_IN_CANNED_CYCLE);
        return 0;
      }
    }
    at = profile_block_end + 2;
  }
}

int16_t run_g71_cycle(int16_t op) { return run_stock_removal(71, op); }
int16_t run_g72_cycle(int16_t op) { return run_stock_removal(72, op); }

void reset_stock_removal_words() {
  stock_removal = stock_removal_rec{};
  stock_removal.cut_depth = -1;
  stock_removal.retract_amount = -1;
  profile_type_g71 = finish_stage_g71 = 0;
  profile_type_g72 = finish_stage_g72 = 0;
  stock_removal_type = 0;
  cycle_alarm = cycle_alarm_rec{};
  reset_type2_words();
  reset_type2_reading_words();
}
