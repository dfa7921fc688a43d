// The canned drilling cycles over their read-ahead steps (CNC thread): the
// peck cycles G73/G83 (and 153/163), the standard cycles (drill, spot, tap,
// bore) and the back bore G77. Each step asks for the room of a whole hole
// first, so that the hole's records are queued in one go; the hole's records
// carry "CAN" while queued_sequence_kind is -1.
#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/cycle_start.h"
#include "executive/devices/nuv.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/operator_actions.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "offsets/tool_management.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#endif

namespace {

// Free slots a step needs before it starts.
constexpr int16_t peck_start_room = 22;
constexpr int16_t peck_room = 5;
constexpr int16_t standard_room = 29;
constexpr int16_t back_bore_room = 28;
constexpr int16_t all_tap_marks = MARK_SEQUENCE_BITS;  // no single-block stop, no feed hold inside a tap

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t cycle_code() { return modal_codes[GROUP_CANNED_CYCLE]; }
bool under_pocket_cycle() { return modal_codes[GROUP_NONMODAL] == 150; }
bool tapping_code(int16_t g) { return g == 74 || g == 84 || g == 155 || g == 164; }
bool rigid_tapping() { return tapping_code(cycle_code()) && (common_switch_1() & CS1_RIGID_TAPPING) != 0; }
bool oriented_taps() {
  return get_setting(SETTING_REPEAT_RIGID_TAP) != 0 && (common_switch_2() & CS2_PRE_ORIENT_TAP) != 0;
}

void orient_spindle_twice() {
#ifdef ZELK_MILL
  queue_spindle_orient(0, 0);
  queue_spindle_orient(0, -1);
#endif
}

// The dwell of P, when the cycle has one; a dwell out of range stops the reading.
void dwell() {
  if (dwell_p == 0) return;
  if (int16_t r = queue_dwell_block(dwell_p)) pending_stop_code = r;
}

// The machine's Z at the present plane of the cycle, then the rapid of Z to the R plane.
void rapid_to_r_plane(bool rigid) {
  int32_t mask = MOVE_Z | MOVE_SINGLE_BLOCK;
  if (r_plane_rapid_stops_exactly(rigid)) mask |= MOVE_EXACT_STOP;
  queue_machine_move(0, 0, canned_cycle_params.r_plane - axis_offsets[AXIS_Z], 0, 0, 0, 0, 0, 0, 0, -1, mask);
}

// The depth of the hole from the R plane: negative downwards.
int32_t compute_cycle_depth() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (is_tilted_cycle()) {
    if (c.tilt_depth <= 0) post_alarm(ALARM_INVALID_OR_MISSING_E_CODE);
    return c.tilt_depth;
  }
  if (cycle_z_distance_mode == 91) return c.cycle_z;
  const int32_t offset = modal_codes[GROUP_NONMODAL] == 53 ? 0 : axis_offsets[AXIS_Z];
  return c.cycle_z - offset - axis_targets[AXIS_Z];
}

// Once a hole is drilled: its tool-usage record, then the block's other words.
void finish_cycle_block(int16_t state) {
  canned_cycle_params_rec& c = canned_cycle_params;
  if (c.hole_drilled && !c.tool_usage_queued) {
    if (check_queue_space(1)) return;
    queue_tool_usage_block();
    c.tool_usage_queued = -1;
  }
  queue_block_words(state);
}

// --- the peck cycles ---

// Kept apart from the LATHE's lathe_peck_step (src/lathe/interpreter/drilling_cycles_lathe.cpp):
// the tool-axis moves, the G73 chip break and the full retract of Q pecks.
void peck_step() {
  canned_cycle_params_rec& c = canned_cycle_params;
  const int16_t sign = c.depth_sign;
  const int32_t p = c.peck_mode == -1 ? c.peck_q : c.peck_current;
  if (p >= c.depth_remaining) {
    move_along_tool_axis(c.depth_remaining + c.peck_clearance, 3, sign);
    c.depth_drilled += c.depth_remaining;
    c.depth_remaining = 0;
    dwell();
    retract_after_hole();
    multistep_code_state = 3;
    return;
  }
  move_along_tool_axis(p + c.peck_clearance, 3, sign);
  const bool full_retract = c.peck_mode == -1 && c.peck_minimum > 0 &&
                            (c.depth_drilled + p) / c.peck_minimum > c.depth_drilled / c.peck_minimum;
  advance_peck(p);
  const int16_t g = cycle_code();
  if ((g == 73 || g == 153) && !full_retract) {
    move_along_tool_axis(c.peck_clearance, 2, int16_t(-sign));  // the chip break
    return;
  }
  if (!under_pocket_cycle()) send_nuv_cycle_command();
  const int32_t above_r = get_setting(SETTING_G83_RETRACT_ABOVE_R);
  move_along_tool_axis(c.depth_drilled + above_r, 2, int16_t(-sign));
  move_along_tool_axis(c.depth_drilled + above_r - c.peck_clearance, 2, sign);
}

// Kept apart from the LATHE's run_lathe_peck_cycle (src/lathe/interpreter/drilling_cycles_lathe.cpp):
// the pattern and G51 peck words and the tool usage record.
void run_peck_cycle() {
  canned_cycle_params_rec& c = canned_cycle_params;
  switch (multistep_code_state) {
    case 1: {
      if (check_queue_space(peck_start_room)) return;
      queued_sequence_kind = -1;
      c.hole_drilled = 0;
      c.tool_usage_queued = 0;
      load_cycle_parameters();
      pending_stop_code = load_peck_parameters();
      if (pending_stop_code != 0) {
        queued_sequence_kind = 0;
        return;
      }
      if (is_canned_cycle_due() && start_cycle_hole() == -1) {
        begin_peck_hole(compute_cycle_depth());
      } else {
        multistep_code_state = 3;
      }
      return;
    }
    case 2:
      while (multistep_code_state == 2 && check_queue_space(peck_room) == 0) peck_step();
      return;
    default:
      queued_sequence_kind = 0;
      finish_cycle_block(3);
      return;
  }
}

// --- the standard cycles ---

// What follows the feed to depth, by cycle code.
void finish_standard_hole(int16_t g) {
  canned_cycle_params_rec& c = canned_cycle_params;
  switch (g) {
    case 74:
    case 155:
      dispatch_m_code(3);
      retract_to_r_plane(3);
      dispatch_m_code(4);
      sequence_block_marks = 0;
      break;
    case 84:
    case 164:
      dispatch_m_code(4);
      retract_to_r_plane(3);
      dispatch_m_code(3);
      sequence_block_marks = 0;
      break;
    case 76:
      dwell();
      orient_spindle_twice();
      queue_bore_shift(c.hole_x, c.hole_y, 0);
      retract_after_hole();
      queue_machine_move(c.hole_x, c.hole_y, axis_targets[AXIS_Z], 0, 0, 0, 0, 0, 0, 0, -1, MOVE_X | MOVE_Y | MOVE_Z);
      break;
    case 82:
    case 162: dwell(); break;
    case 86:
    case 166:
      dispatch_m_code(5);
      retract_to_r_plane(2);
      dispatch_m_code(3);
      break;
    case 88:
      dwell();
      [[fallthrough]];
    case 87:
      dispatch_m_code(5);
      queue_axis_jog_block(AXIS_Z);  // the operator takes the tool out by hand
      break;
    case 89:
    case 169:
      dwell();
      [[fallthrough]];
    case 85:
    case 165: retract_to_r_plane(3); break;
    default: break;  // 81, 161: nothing more
  }
}

void run_standard_cycle() {
  canned_cycle_params_rec& c = canned_cycle_params;
  if (multistep_code_state != 1) {
    finish_cycle_block(2);
    return;
  }
  if (check_queue_space(standard_room)) return;
  load_cycle_parameters();
  c.tool_usage_queued = 0;
  c.hole_drilled = 0;
  if (is_canned_cycle_due()) {
    queued_sequence_kind = -1;
    if (start_cycle_hole() == -1) {
      const int16_t g = cycle_code();
      c.hole_drilled = -1;
      if (rigid_tapping()) {
        queue_angled_tap(g, has('J') ? word('J') : 0);
      } else {
        if (tapping_code(g)) sequence_block_marks = all_tap_marks;
        feed_to_depth();
        finish_standard_hole(g);
      }
      if (g != 76) retract_after_hole();
    }
    queued_sequence_kind = 0;
  }
  multistep_code_state = 2;
}

// --- the back bore ---

void run_back_bore() {
  canned_cycle_params_rec& c = canned_cycle_params;
  if (multistep_code_state != 1) {
    finish_cycle_block(2);
    return;
  }
  if (check_queue_space(back_bore_room)) return;
  load_cycle_parameters();
  c.hole_drilled = 0;
  if (is_canned_cycle_due()) {
    queued_sequence_kind = -1;
    c.tool_usage_queued = 0;
    position_cycle_hole(0);
    dispatch_m_code(5);
    if (has('M') && (word('M') == 41 || word('M') == 42)) interpret_address_word('M', word('M'));
    if (has('S')) interpret_address_word('S', word('S'));
    if (word('L') != 0) {
      c.hole_drilled = -1;
      const int32_t x0 = axis_targets[AXIS_X], y0 = axis_targets[AXIS_Y];
      const int32_t ext = get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0 ? MOVE_EXACT_STOP : 0;
      queue_bore_shift(x0, y0, MOVE_SINGLE_BLOCK | MOVE_EXACT_STOP);
      const int32_t xs = axis_targets[AXIS_X], ys = axis_targets[AXIS_Y];
      const int32_t z_offset = axis_offsets[AXIS_Z];
      auto rapid = [](int32_t x, int32_t y, int32_t z, int32_t mask) {
        queue_machine_move(x, y, z, 0, 0, 0, 0, 0, 0, 0, -1, mask);
      };
      orient_spindle_twice();
      rapid(0, 0, c.r_plane - z_offset, MOVE_Z | ext);  // below the part
      rapid(x0, y0, 0, MOVE_X | MOVE_Y);
      dispatch_m_code(3);
      queue_drill_z_move(c.cycle_z, 3, cycle_z_distance_mode, 1);
      dispatch_m_code(5);
      orient_spindle_twice();
      rapid(xs, ys, 0, MOVE_X | MOVE_Y | ext);
      rapid(0, 0, c.initial_plane - z_offset, MOVE_Z | ext);
      rapid(x0, y0, 0, MOVE_X | MOVE_Y);
    }
    queued_sequence_kind = 0;
  }
  multistep_code_state = 2;
}

}  // namespace

void apply_hole_gear_word() {
  if (!has('M')) return;
  const int32_t m = word('M');
  if (m == 41 || m == 42 || m == 141 || m == 142) interpret_address_word('M', m);
}

bool r_plane_rapid_stops_exactly(bool rigid) {
  const bool single = single_block_switch == -1 && !(run_mode_marks & 1);
  return rigid || modal_codes[GROUP_NONMODAL] == 9 || modal_codes[GROUP_EXACT_STOP] == 61 || single;
}

void begin_peck_hole(int32_t depth) {
  canned_cycle_params_rec& c = canned_cycle_params;
  c.depth_remaining = depth < 0 ? -depth : depth;
  c.depth_sign = depth < 0 ? int16_t(-1) : int16_t(1);
  c.depth_drilled = 0;
  c.peck_clearance = 0;
  c.peck_current = c.peck_first;
  c.hole_drilled = -1;
  multistep_code_state = 2;
}

void advance_peck(int32_t p) {
  canned_cycle_params_rec& c = canned_cycle_params;
  c.peck_clearance = get_setting(SETTING_CAN_CYCLE_DELTA_Z);
  if (c.peck_mode != -1) {
    c.peck_current -= c.peck_reduction;
    if (c.peck_current < c.peck_minimum) c.peck_current = c.peck_minimum;
  }
  c.depth_drilled += p;
  c.depth_remaining -= p;
}

int16_t start_cycle_hole() {
  const int16_t g = cycle_code();
  const bool tilted = is_tilted_cycle() != 0;
  // 1. The spindle's gear and speed go with every hole.
  apply_hole_gear_word();
  if (has('S')) interpret_address_word('S', word('S'));
  else queue_spindle_speed_block(commanded_spindle_speed);
  // 2. A rigid tap may orient the spindle first.
  const bool rigid = rigid_tapping();
  if (rigid && oriented_taps()) {
#ifdef ZELK_MILL
    queue_spindle_orient(0, 0);
#endif
  }
  // 3.
  position_cycle_hole(tilted ? int16_t(-1) : int16_t(0));
  if (word('L') == 0) return 0;
  // 4. Down to the R plane, the spindle turning the cycle's way.
  if (!tilted) {
    if (!under_pocket_cycle()) send_nuv_cycle_command();
    rapid_to_r_plane(rigid);
  }
  if (g == 74 || g == 155) {
    dispatch_m_code(4);
  } else if (rigid) {
    if (oriented_taps()) {
      orient_spindle_twice();
      queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
    }
  } else if (spindle_direction != 1 || g == 76) {
    dispatch_m_code(3);
  }
  canned_cycle_params.hole_x = axis_targets[AXIS_X];
  canned_cycle_params.hole_y = axis_targets[AXIS_Y];
  return -1;
}

void run_canned_cycle() {
  switch (cycle_code()) {
    case 73:
    case 83:
    case 153:
    case 163: run_peck_cycle(); break;
    case 74:
    case 76:
    case 81:
    case 82:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 155:
    case 161:
    case 162:
    case 164:
    case 165:
    case 166:
    case 169: run_standard_cycle(); break;
    case 77: run_back_bore(); break;
    default: multistep_code_state = 0; break;
  }
  // After a pattern's last hole the tool goes back to the pattern's centre (not after a line, G72).
  canned_cycle_params_rec& c = canned_cycle_params;
  if (c.pattern_return_pending && queued_sequence_kind == 0) {
    if (modal_codes[GROUP_NONMODAL] != 72 &&
        (axis_targets[AXIS_X] != c.pattern_centre_x || axis_targets[AXIS_Y] != c.pattern_centre_y))
      queue_machine_move(c.pattern_centre_x, c.pattern_centre_y, 0, 0, 0, 0, 0, 0, 0, 0, -1, MOVE_X | MOVE_Y);
    c.pattern_return_pending = 0;
  }
}
