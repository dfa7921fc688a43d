// The LATHE's non-modal G-code dispatcher (CNC thread, inside the read-ahead).
// Refusals found in the words are left in pending_stop_code, which ends the
// block; errors found while blocks are built are queued as alarm blocks so
// that they are raised in program order. The dispatcher never waits inside a
// pass: without room for 31 more records it does nothing and the same code is
// tried on the next pass.
#include "lathe/interpreter/gcode_dispatch.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mirror_image.h"
#include "lathe/control/program_run.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/measuring.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/pages/extra_axes.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/threading.h"
#include "offsets/offset_tables.h"

int16_t g28_reference_flags[12];
int32_t g28_intermediate_point[12];

namespace {

constexpr int16_t lookahead_limit_max = 15;
constexpr int16_t KIND_MACHINE_ZERO = 2;
constexpr int16_t KIND_SHIFT = 152;
constexpr int16_t G52_SHIFT_CODE = 152;
constexpr int16_t G10_CODE = 10;
constexpr int16_t TYPE_TOOL = 1, TYPE_WORK = 2, TYPE_GEOMETRY = 10, TYPE_WEAR = 11, TYPE_WORK_EXTENDED = 20;
constexpr int16_t max_aux_axes = 4;
constexpr char aux_letters[max_aux_axes + 1] = "UVWS";  // the auxiliary axes by their number
constexpr int32_t axis_word_bits[6] = {WORD_X, WORD_Y, WORD_Z, WORD_A, WORD_B, WORD_C};
constexpr char axis_letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }

int16_t refuse(int16_t alarm) {
  pending_stop_code = alarm;
  return alarm;
}

bool nose_comp_active() { return modal_codes[GROUP_CUTTER_COMP] != 40; }

// An axis word of the block in the axis unit (X, Y, Z, U and W come in tenths).
int32_t unit_word(char letter) {
  const int32_t v = word(letter);
  return block_words_in_tenths && is_tenths_letter(letter_slot(letter)) ? tenths_to_axis_units(v) : v;
}

// The block's words go back to the axis unit once the code is done with them:
// the address-word handling and the variables of later blocks read them so.
void release_block_words() {
  if (!block_words_in_tenths) return;
  for (int16_t i = 0; i < letter_slot_count; ++i)
    if (is_tenths_letter(i) && block_word_counts[i] > 0) block_word_values[i] /= 10;
  block_words_in_tenths = 0;
}

// The auxiliary axes to 0 in G90: those whose letter is in mask (all when mask is -1).
void home_aux_axes_named(bool all) {
  const int32_t count = get_setting(SETTING_AUX_AXIS_NUMBER);
  for (int16_t n = 0; n < count && n < max_aux_axes; ++n) {
    const char letter = aux_letters[n];
    // In a G28 block U and W are the incremental X and Z words.
    if (!all && (letter == 'U' || letter == 'W' || !has(letter))) continue;
    clear_motion_block(write_slot());
    queue_axis_move_block(0, 90, n, 0);
  }
}

int16_t handle_dwell() {
  if (!has('P')) return refuse(ALARM_G04_WITHOUT_P);
  return interpret_address_word('P', word('P'));
}

int16_t handle_g10() {
  if ((has('X') && has('U')) || (has('Z') && has('W'))) return refuse(LALARM_ARC_AXIS_CONFLICT);
  if (!has('P') || p_word_decimal_flag) return refuse(ALARM_INVALID_G10_CODE);
  int32_t present = 0, incremental = 0;
  if (has('X') || has('U')) present |= WORD_X;
  if (has('U')) incremental |= WORD_X;
  if (has('Y')) present |= WORD_Y;
  if (has('Z') || has('W')) present |= WORD_Z;
  if (has('W')) incremental |= WORD_Z;
  if (has('B')) present |= WORD_B;
  if (has('C')) present |= WORD_C;
  const int32_t type = has('L') ? word('L') : 0;
  // X, Y, Z in tenths (the parser left them so for G10).
  const int32_t tenths = block_words_in_tenths ? 1 : 10;
  const int32_t values[6] = {(has('U') ? word('U') : word('X')) * tenths, word('Y') * tenths,
                             (has('W') ? word('W') : word('Z')) * tenths, 0, word('B'), word('C')};
  return write_g10_block(type, word('P'), present, incremental, block_word_counts[letter_slot('R')],
                         word('R') * 10, block_word_counts[letter_slot('Q')], word('Q'), values, 0);
}

int16_t handle_macro_call() {
  if (!has('P')) return refuse(ALARM_NO_P_CODE);
  if (p_word_decimal_flag) return refuse(ALARM_INVALID_P_CODE_IN_CALL);
  return call_macro_program(word('P'), 65);
}

int16_t handle_g103() {
  if (!has('P')) {
    lookahead_limit = 0;
    return 0;
  }
  if (nose_comp_active()) return refuse(ALARM_COMP_WITH_G103);
  const int32_t p = word('P');
  if (p < 0 || p > lookahead_limit_max) return refuse(ALARM_INVALID_P_CODE);
  lookahead_limit = uint16_t(p);
  return 0;
}

bool subspindle() { return (common_switch_3() & LCS3_SUBSPINDLE) != 0; }

// One code; the result is non-zero when the code is refused (the stop code is set).
int16_t run_handler(int16_t g) {
  switch (g) {
    case 4: return handle_dwell();
    case 5: handle_g05_fine_spindle_move(); return 0;
    case 10: return handle_g10();
    case 14:
      if (!subspindle()) post_alarm(ALARM_INVALID_G_CODE);
      else if (g14_active == 0) handle_g14_g15(14);
      return 0;
    case 15:
      if (!subspindle()) post_alarm(ALARM_INVALID_G_CODE);
      else handle_g14_g15(15);
      return 0;
    case 28: handle_g28(); return 0;
    case 29: handle_g29(); return 0;
    case 31: handle_g31_skip(); return 0;
    case 35: handle_g35_measure(); return 0;
    case 36:
    case 136: handle_g36_measure(g); return 0;
    case 37: handle_g37_measure(); return 0;
    case 50:
    case 92: handle_g50_g92(); return 0;
    case 51: handle_g51(); return 0;
    case 52: handle_g52(); return 0;
    case 65: return handle_macro_call();
    case 100:
    case 101: set_mirror_image(g); return 0;
    case 102: handle_g102_output(); return 0;
    case 103: return handle_g103();
    case 131: handle_g131(); return 0;
    case 159:
      load_parts_loader_targets();
      queue_loader_g_code(159);
      return 0;
    case 160:
    case 161: queue_loader_g_code(g); return 0;
    case 187:
      handle_g187(has('E') ? word('E') : get_setting(SETTING_MAX_CORNER_ROUNDING));
      return 0;
    case 195:
    case 196:
      if (common_switch_4() & LCS4_VERT_TURNING_CENTER) queue_rigid_tap_move(1);
      else queue_live_tool_tap_move(1);
      return 0;
    default: return 0;
  }
}

// G70-G77: one step of the cycle's engine.
int16_t run_cycle_engine(int16_t g) {
  switch (g) {
    case 70: return run_g70_cycle(0);
    case 71: return run_g71_cycle(0);
    case 72: return run_g72_cycle(0);
    case 73: return run_g73_cycle(0);
    case 74:
    case 75: return run_g74_g75_cycle(g);
    case 76: return run_g76_cycle();
    default: return run_g77_cycle();
  }
}

}  // namespace

int16_t lathe_dispatcher_takes_block() {
  if (block_group_counts[GROUP_NONMODAL] <= 0) return 0;
  switch (modal_codes[GROUP_NONMODAL]) {
    case 4: case 5: case 10: case 28: case 29: case 31: case 35: case 36: case 37: case 50: case 51: case 52:
    case 74: case 75: case 76: case 92: case 102: case 131: case 136: case 195: case 196: return 1;
    default: return 0;
  }
}

// --- the dispatcher ---

int16_t dispatch_nonmodal_gcode(int16_t gcode) {
  if (multistep_code_state >= 1 && multistep_code_state < NONMODAL_DONE) {
    if (gcode >= 70 && gcode <= 77) {
      const int16_t r = run_cycle_engine(gcode);
      // A cycle that goes on reads its words again on a later pass.
      if (multistep_code_state < 1 || multistep_code_state >= NONMODAL_DONE) release_block_words();
      if (r != 0) return r;
    } else {
      if (check_queue_space(lathe_dispatcher_room) != 0) return multistep_code_state;
      apply_pending_tool_offset();
      if (gcode == 105 && restart_mode == -2) {
        // A restart scan feeds no bar.
        multistep_code_state = 0;
        release_block_words();
        return 0;
      }
      if (gcode == 105) {
        // G105 runs its own code steps and ends by setting them (0, or 10 in GRAPHICS).
        run_g105_bar_feed();
        if (multistep_code_state == 0) release_block_words();
        return multistep_code_state >= NONMODAL_DONE ? finish_block_words(NONMODAL_DONE) : multistep_code_state;
      }
      const int16_t r = run_handler(gcode);
      if (r != 0 || pending_stop_code != 0) {
        release_block_words();
        return r != 0 ? r : pending_stop_code;
      }
      multistep_code_state = NONMODAL_DONE;
    }
  }
  if (multistep_code_state >= NONMODAL_DONE) {
    release_block_words();
    return finish_block_words(NONMODAL_DONE);
  }
  return multistep_code_state;
}

// --- handlers ---

void apply_pending_tool_offset() {
  const bool work_code = block_group_counts[GROUP_WORK_OFFSET] > 0;
  const bool t_word = has('T') && modal_codes[GROUP_NONMODAL] != 65;
  if (work_code || t_word) queue_offset_block();
}

int16_t write_g10_block(int32_t type, int32_t p, int32_t present, int32_t incremental, int16_t r_count, int32_t r10,
                        int16_t q_count, int32_t q, const int32_t* values, int16_t from_variable) {
  // 1.
  if (nose_comp_active()) return refuse(ALARM_COMP_WITH_G10);
  // 2.
  const bool l_given = type != 0;
  if (!l_given) type = TYPE_TOOL;
  if (yasnac_coordinates() && !l_given && p >= 51 && p <= 100) {
    type = TYPE_GEOMETRY;
    p -= 50;
  }
  // 3.-5.
  const bool tool = type == TYPE_TOOL || type == TYPE_GEOMETRY || type == TYPE_WEAR;
  int16_t row = 0;
  if (tool) {
    if (p < 1 || p > tool_offset_count) return refuse(ALARM_INVALID_G10_CODE);
    if (q_count > 0 && (q < 0 || q > 9)) return refuse(ALARM_INVALID_Q_CODE);
  } else if (type == TYPE_WORK || type == TYPE_WORK_EXTENDED) {
    const bool in_range = type == TYPE_WORK ? p >= 0 && p <= 6 : p >= 1 && p <= 99;
    if (!in_range || present == 0) return refuse(ALARM_INVALID_G10_CODE);
    row = int16_t(type == TYPE_WORK ? p : p + 6);
  } else {
    return refuse(ALARM_INVALID_G10_CODE);
  }
  // 6.
  clear_motion_block(write_slot());
  motion_block_rec& r = motion_write_block();
  r.letter = 'G';
  r.code = G10_CODE;
  r.centre_i = type;
  r.length_2 = incremental;
  r.radius = tool ? -1 : 0;
  r.feed = 0;
  r.centre_j = tool ? int32_t(p - 1) : int32_t(row);
  if (tool) {
    if (r_count > 0) {
      r.feed_scale = -1;
      r.value = r10;
    }
    if (q_count > 0) {
      r.spindle_feed_offset = -1;
      r.spindle_feed_ratio = q;
    }
  } else {
    r.feed_scale = (p == 0 || row == active_work_offset_row_lathe()) ? -1 : 0;
  }
  // 7. The values in the stored unit: X, Y, Z in tenths; X halved by the diameter rule but for the wear.
  const bool wear_type = type == TYPE_TOOL || type == TYPE_WEAR;
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    if (!(present & axis_word_bits[a])) continue;
    int32_t v = values[a];
    if (a == AXIS_X && !wear_type && !from_variable) v = radius_of(v, AXIS_X);
    if (from_variable && v != 0 && (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET)) v = -v;  // stored as given
    if (!tool) write_work_offset_at_interpretation(row, a, v, (incremental & axis_word_bits[a]) != 0);
    r.kind[a] = -1;
    r.target[a] = v;
  }
  // 8.
  const bool active_now = !tool && r.feed_scale == -1;
  commit_motion_block();
  if (active_now) queue_offset_block();
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
  return 0;
}

void handle_g14_g15(int16_t code) {
  if (code == 14) {
    g14_active = 1;
    queue_spindle_select_block(0);
  } else {
    g14_active = 0;
    queue_spindle_select_block(1);
  }
  set_spindle_swap_mirror(g14_active);
}

void handle_g28() {
  const int32_t mask = block_axis_mask;
  constexpr int32_t axis_words = WORD_X | WORD_Y | WORD_Z | WORD_A | WORD_B | WORD_C | WORD_U | WORD_W | WORD_H;
  if (!(mask & axis_words)) {
    // 5. Every axis home, and the loader axes once the parts loader moved them.
    queue_home_all_axes();
    if (parts_loader_axes_moved) {
      home_aux_axes();
      parts_loader_axes_moved = 0;
    }
    return;
  }
  // 1. The intermediate point; no positive X or Z beyond machine zero.
  const int16_t before = write_slot();
  queue_point_move(mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0);
  if (write_slot() != before) {
    motion_block_rec& last = motion_queue[previous_queue_slot(write_slot())];
    for (int16_t a : {AXIS_X, AXIS_Z})
      if (last.kind[a] != 0 && last.target[a] > 0) last.target[a] = 0;
  }
  // 2.
  force_machine_coordinates = -1;
  clear_motion_block(write_slot());
  queue_shift_block(1);
  commit_motion_block();
  // 3. The named axes to machine zero, their intermediate point kept for G29.
  clear_motion_block(write_slot());
  const bool named[6] = {has('X') || has('U'), has('Y'), has('Z') || has('W'), has('A'), has('B'),
                         has('C') || has('H')};
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    if (!named[a]) continue;
    g28_intermediate_point[a] = axis_targets[a];
    g28_reference_flags[a] = -1;
    axis_targets[a] = 0;
    set_block_axis_word(a, KIND_MACHINE_ZERO, 0);
  }
  commit_motion_block();
  // 4.
  home_aux_axes_named(false);
  force_machine_coordinates = 0;
}

void handle_g29() {
  int32_t t[6];
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a)
    t[a] = g28_reference_flags[a] == -1 ? g28_intermediate_point[a] : axis_targets[a];
  int32_t machine_mask = MACHINE_MOVE_XYZABC;
  if (g28_reference_flags[AXIS_B] == -1) machine_mask |= MACHINE_MOVE_TAILSTOCK_B;
  force_machine_coordinates = -1;
  queue_machine_move(t[AXIS_X], t[AXIS_Y], t[AXIS_Z], t[AXIS_A], t[AXIS_B], t[AXIS_C], 0, 0, 0, 0, 0, machine_mask);
  // The auxiliary axes U, V and W back to their intermediate point where G28 left one.
  int32_t aux[3];
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t a = int16_t(AXIS_U + i);
    aux[i] = g28_reference_flags[a] == -1 ? g28_intermediate_point[a] : axis_targets[a];
  }
  queue_aux_axes_move(aux[0], aux[1], aux[2]);
  force_machine_coordinates = 0;
  queue_point_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0);
}

void queue_home_all_axes() {
  force_machine_coordinates = -1;
  queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MACHINE_MOVE_XYZABC);
  home_aux_axes_named(true);
  force_machine_coordinates = 0;
}

void queue_zero_shift_and_home() {
  clear_motion_block(write_slot());
  queue_shift_block(0);
  commit_motion_block();
  queue_home_all_axes();
}

void queue_shift_block(int16_t type) {
  motion_block_rec& r = motion_write_block();
  r.code = G52_SHIFT_CODE;
  r.letter = 'G';
  r.feed = active_work_offset_row_lathe();
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    if (type == 0) {
      if (axis_selectable(a)) set_axis_shift(0, a);
      continue;
    }
    const bool named = has(axis_letters[a]) || (a == AXIS_X && has('U')) || (a == AXIS_Z && has('W'));
    if (!named) continue;
    if (type == 1) {
      set_axis_shift(0, a);
    } else if (has(axis_letters[a])) {
      set_axis_shift(radius_of(unit_word(axis_letters[a]), a), a);
    }
  }
}

void set_axis_shift(int32_t value, int16_t axis) {
  if (axis < AXIS_X || axis > AXIS_C) return;
  work_offset_copy[0][axis] = value;
  set_block_axis_word(axis, KIND_SHIFT, value);
  compute_axis_interp_offset(axis);
}

void handle_g50_g92() {
  clear_motion_block(write_slot());
  if (queue_position_set_block() != 0) return;  // the alarm block is queued
  if (has('S')) motion_write_block().value = word('S');
  commit_motion_block();
}

void handle_g51() {
  tool_shift_index = -1;
  tool_offset_number = -1;
  clear_motion_block(write_slot());
  if (queue_position_set_block() != 0) return;
  commit_motion_block();
  queue_zero_shift_and_home();
  home_aux_axes();
}

void handle_g52() {
  clear_motion_block(write_slot());
  compute_tool_offset_term(AXIS_X);
  compute_tool_offset_term(AXIS_Z);
  motion_block_rec& r = motion_write_block();
  r.centre_i = tool_offset_term[AXIS_X];
  r.radius = tool_offset_term[AXIS_Z];
  queue_shift_block(2);
  commit_motion_block();
}

int16_t read_c_axis_engaged_input() {
  if (!(common_switch_3() & LCS3_C_AXIS_DRIVE)) return 0;
  return read_input(LINPUT_C_AXIS_ENGAGED) ? int16_t(-1) : int16_t(0);
}

void reset_lathe_dispatch_words() {
  for (auto& f : g28_reference_flags) f = 0;
  for (auto& p : g28_intermediate_point) p = 0;
}
