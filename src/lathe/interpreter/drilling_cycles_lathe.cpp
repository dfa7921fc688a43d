// The LATHE's axial drilling, boring and tapping cycles (G81-G89, G95, G184,
// G186): every move is along Z, on the lathe's Z-move builders. The state
// numbers, the queue room asked for and the modal data are those of the
// common cycles (canned_cycles.h); what differs is here: the dispatcher, the
// G14 refusal of G87/G88, the C-axis refusal of the taps, the spindle words
// of the hole (either spindle) and the peck step, which has no short chip
// break (83 is the lathe's only peck code).
//
// The parser hands a drilling block's X, Y, Z (tenths of the axis unit, X on
// the diameter where DIAMETER PRG) as the lathe builders take them; the cycle
// state is kept in the axis unit, where R, I, J, K, Q and the settings 22
// and 52 already are. Once the hole's records are queued the words go back
// to the axis unit, as every other block leaves them.
// CNC thread, inside the read-ahead; nothing in battery-backed memory.
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/cycle_start.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t peck_start_room = 22;
constexpr int16_t peck_room = 5;
constexpr int16_t standard_room = 29;
constexpr int16_t KIND_RAPID = 2, KIND_FEED = 3;
constexpr int16_t NEGATE = int16_t(0x8000);  // queue_z_move: the distance is taken downwards

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t cycle_code() { return modal_codes[GROUP_CANNED_CYCLE]; }
bool rigid_tapping_on() { return (common_switch_1() & CS1_RIGID_TAPPING) != 0; }
bool rigid_tap_code(int16_t g) { return (g == 84 || g == 184) && rigid_tapping_on(); }
bool live_tool_code(int16_t g) { return g == 95 || g == 186; }
bool vertical_turning() { return (common_switch_4() & LCS4_VERT_TURNING_CENTER) != 0; }
bool no_spindle_in_cycle() { return (common_switch_4() & LCS4_NO_SPIND_CAN_CYCLE) != 0; }

motion_block_rec& last_record() {
  return motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))];
}

// A drilling block's X, Y and Z words go back to the axis unit.
void release_drilling_words() {
  if (!block_words_in_tenths) return;
  for (int16_t i = 0; i < letter_slot_count; ++i)
    if (is_tenths_letter(i) && block_word_counts[i] > 0) block_word_values[i] /= 10;
  block_words_in_tenths = 0;
}

// The program's Z of where the tool is commanded to stand: the planes of the
// cycle are kept in the program's coordinates, so that the spindle swap's
// mirror of Z (G14) turns the whole cycle round, not only its feeds.
int32_t program_z() { return mirror_value(axis_targets[AXIS_Z] + axis_offsets[AXIS_Z], AXIS_Z); }

// The block is read again for a repeat of its L count (the first pass leaves L - 1 to come).
bool repeated_pass() { return repeat_counts[call_stack_depth] < block_repeat_count - 1; }

// The cycle's words into the cycle state; Z from tenths to the axis unit.
void load_lathe_cycle_words() {
  canned_cycle_params_rec& c = canned_cycle_params;
  load_cycle_parameters();
  if (block_group_counts[GROUP_CANNED_CYCLE] > 0 && !repeated_pass()) c.initial_plane = c.r_plane = program_z();
  if (has('R')) c.r_plane = modal_codes[GROUP_DISTANCE] == 91 ? c.initial_plane + word('R') : word('R');
  if (has('Z')) c.cycle_z = c.work_z = block_words_in_tenths ? tenths_to_axis_units(word('Z')) : word('Z');
}

// The distance d along Z from where the cycle stands: kind 2 rapid, 3 feed;
// downwards (the hole's direction) for sign -1 when the hole goes to -Z.
void queue_incremental_z(int32_t d, int16_t kind, int16_t sign) {
  queue_z_move(d, kind, 91, sign < 0 ? NEGATE : int16_t(0));
}

void queue_dwell_word() {
  if (dwell_p != 0) interpret_address_word('P', dwell_p);
}

// A rapid or feed of Z alone to a plane of the cycle.
void lathe_retract_to(int32_t plane, int16_t kind) { queue_z_move_to(compute_axis_target(plane, AXIS_Z, 90), kind); }

// The final retract by G98 (initial plane) or G99 (R plane).
void lathe_retract_after_hole() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  lathe_retract_to(modal_codes[GROUP_RETURN_PLANE] == 98 ? c.initial_plane : c.r_plane, KIND_RAPID);
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0) last_record().flags |= BLOCK_EXACT_STOP;
}

// The feed from the R plane to the hole's Z (G91: Z is the depth below R).
void lathe_feed_to_depth() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (cycle_z_distance_mode == 91) queue_z_move(c.cycle_z, KIND_FEED, 91, 0);
  else queue_z_move(c.cycle_z, KIND_FEED, 90, 0);
}

// The depth of the hole from the R plane, where the tool now stands, in the
// program's Z: negative towards -Z.
int32_t lathe_cycle_depth() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (cycle_z_distance_mode == 91) return c.cycle_z;
  return c.cycle_z - c.r_plane;
}

// The spindle that the hole is cut with turns already.
bool selected_spindle_turns() { return g14_active ? sub_spindle_direction != 0 : spindle_direction != 0; }

// Spindle words, positioning and the rapid to the R plane. 0 when L is 0
// (the hole is skipped), else -1.
int16_t start_lathe_cycle_hole() {
  const int16_t g = cycle_code();
  const bool rigid = rigid_tap_code(g);
  // 1. The spindle's gear and speed (G95/G186 only on a vertical turning centre).
  if (!live_tool_code(g) || vertical_turning()) {
    apply_hole_gear_word();
    // Without an S word the speed in force goes again: the main spindle's
    // last speed queued, or the secondary spindle's last S word under G14.
    if (has('S')) interpret_address_word('S', word('S'));
    else if (g14_active) queue_spindle_speed_block(word('S'), 0);
    else queue_spindle_speed_block(block_speed(), 1);
  }
  // 3. Over the hole; a block with L0 only leaves the cycle's words for the
  // blocks after it and moves nothing.
  const bool skipped = word('L') == 0;
  queue_cycle_positioning_move(skipped ? int16_t(1) : int16_t(0));
  if (skipped) return 0;
  // 4. Down to the R plane.
  lathe_retract_to(canned_cycle_params.r_plane, KIND_RAPID);
  int16_t flags = BLOCK_SINGLE_BLOCK;
  if (r_plane_rapid_stops_exactly(rigid)) flags = int16_t(flags | BLOCK_EXACT_STOP);
  last_record().flags |= flags;
  // 5. The spindle's direction for the cycle.
  if (rigid) interpret_address_word('M', 5);
  else if (live_tool_code(g)) {
  } else if (g == 184) interpret_address_word('M', 4);
  else if (g == 84) interpret_address_word('M', 3);
  else if (!no_spindle_in_cycle() && !selected_spindle_turns()) interpret_address_word('M', 3);
  return -1;
}

// --- peck drilling (G83) ---

int16_t lathe_peck_parameters() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (c.peck_mode == -1) return c.peck_q > 0 ? int16_t(0) : ALARM_INVALID_Q_IN_CANNED_CYCLE;
  if (c.peck_first > 0 && c.peck_reduction > 0 && c.peck_minimum > 0) return 0;
  return ALARM_INVALID_IJKQ_IN_CANNED_CYCLE;
}

// Kept apart from the MILL's peck_step (src/interpreter/drilling_cycles.cpp):
// the lathe's Z moves, no chip break.
void lathe_peck_step() {
  canned_cycle_params_rec& c = canned_cycle_params;
  const int16_t sign = c.depth_sign;
  const int32_t a = c.peck_mode == -1 ? c.peck_q : c.peck_current;
  if (a >= c.depth_remaining) {
    queue_incremental_z(c.depth_remaining + c.peck_clearance, KIND_FEED, sign);
    c.depth_drilled += c.depth_remaining;
    c.depth_remaining = 0;
    queue_dwell_word();
    lathe_retract_after_hole();
    multistep_code_state = int16_t(multistep_code_state + 1);
    return;
  }
  queue_incremental_z(a + c.peck_clearance, KIND_FEED, sign);
  advance_peck(a);
  const int32_t above_r = get_setting(SETTING_G83_RETRACT_ABOVE_R);
  queue_incremental_z(above_r + c.depth_drilled, KIND_RAPID, int16_t(-sign));
  queue_incremental_z(c.depth_drilled + above_r - c.peck_clearance, KIND_RAPID, sign);
}

// Kept apart from the MILL's run_peck_cycle (src/interpreter/drilling_cycles.cpp):
// the lathe's cycle words and peck words, no tool usage record.
void run_lathe_peck_cycle() {
  switch (multistep_code_state) {
    case 1: {
      if (check_queue_space(peck_start_room)) return;
      load_lathe_cycle_words();
      pending_stop_code = lathe_peck_parameters();
      if (pending_stop_code != 0) return;
      queued_sequence_kind = -1;
      if (is_canned_cycle_due() && start_lathe_cycle_hole() == -1) {
        begin_peck_hole(lathe_cycle_depth());
      } else {
        multistep_code_state = 3;
      }
      return;
    }
    case 2:
      while (multistep_code_state == 2 && check_queue_space(peck_room) == 0) lathe_peck_step();
      return;
    default:
      queued_sequence_kind = 0;
      finish_block_words(3);
      return;
  }
}

// --- the common cycle ---

// What follows the feed to depth, by cycle code.
void finish_lathe_hole(int16_t g) {
  switch (g) {
    case 82: queue_dwell_word(); break;
    case 84:
      interpret_address_word('M', 4);
      lathe_retract_to(canned_cycle_params.r_plane, KIND_FEED);
      interpret_address_word('M', 3);
      sequence_block_marks = 0;
      break;
    case 184:
      interpret_address_word('M', 3);
      lathe_retract_to(canned_cycle_params.r_plane, KIND_FEED);
      interpret_address_word('M', 4);
      sequence_block_marks = 0;
      break;
    case 85: lathe_retract_to(canned_cycle_params.r_plane, KIND_FEED); break;
    case 86:
      interpret_address_word('M', 5);
      lathe_retract_to(canned_cycle_params.r_plane, KIND_RAPID);
      interpret_address_word('M', 3);
      break;
    case 88:
      queue_dwell_word();
      [[fallthrough]];
    case 87:
      interpret_address_word('M', 5);
      queue_axis_jog_block(AXIS_Z);  // the operator takes the tool out with the handle
      break;
    case 89:
      queue_dwell_word();
      lathe_retract_to(canned_cycle_params.r_plane, KIND_FEED);
      break;
    default: break;  // 81, 95, 186: nothing more
  }
}

void run_lathe_standard_cycle() {
  canned_cycle_params_rec& c = canned_cycle_params;
  const int16_t g = cycle_code();
  if (multistep_code_state != 1) {
    finish_block_words(2);
    return;
  }
  // 1. The boring cycles that leave Z to the handle need the main spindle.
  if ((g == 87 || g == 88) && g14_active) {
    queue_special_block(LALARM_NOT_ALLOWED_IN_G14);
    multistep_code_state = 0;
    return;
  }
  // 2.
  if (check_queue_space(standard_room)) return;
  load_lathe_cycle_words();
  c.hole_drilled = 0;
  if (is_canned_cycle_due()) {
    queued_sequence_kind = -1;
    if (start_lathe_cycle_hole() == -1) {
      c.hole_drilled = -1;
      if (rigid_tap_code(g)) {
        queue_tap_cycle_move(g);
      } else if (live_tool_code(g) && rigid_tapping_on()) {
        if (vertical_turning()) queue_rigid_tap_move(0);
        else queue_live_tool_tap_move(0);
      } else {
        if (g == 84 || g == 184) sequence_block_marks = MARK_SEQUENCE_BITS;
        if (no_spindle_in_cycle() && (g == 86 || g == 87 || g == 88)) interpret_address_word('M', 3);
        lathe_feed_to_depth();
        finish_lathe_hole(g);
      }
      lathe_retract_after_hole();
    }
    queued_sequence_kind = 0;
  }
  multistep_code_state = 2;
}

}  // namespace

int16_t lathe_drilling_takes_block() {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (g > 0 && g != 9 && g != 53) return 0;
  if (block_group_counts[GROUP_SPINDLE_SWAP] > 0) return 0;
  switch (cycle_code()) {
    case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89: case 95: case 184:
    case 186: return 1;
    default: return 0;
  }
}

void run_canned_cycle_step() {
  switch (cycle_code()) {
    case 83: run_lathe_peck_cycle(); break;
    case 84:
    case 184:
      if (c_axis_engaged != 0) {
        queue_special_block(ALARM_C_AXIS_ENGAGED);
        multistep_code_state = 0;
        break;
      }
      run_lathe_standard_cycle();
      break;
    case 81: case 82: case 85: case 86: case 87: case 88: case 89: case 95: case 186:
      run_lathe_standard_cycle();
      break;
    default: multistep_code_state = 0; break;
  }
  // The words a later pass of the block reads stay as the parser gave them.
  if (multistep_code_state != 1 || pending_stop_code != 0) release_drilling_words();
}
