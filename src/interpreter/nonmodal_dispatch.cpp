// The non-modal G-code dispatcher and its handlers (CNC thread, inside the
// read-ahead). The dispatcher never blocks: it acts only while the queue has
// room for 54 more records, and a handler that needs more passes or more room
// returns non-zero with the state unchanged, to be called again on a later
// pass. Errors are reported as the handler's table says: in
// pending_stop_code (the reading stops, the alarm follows the blocks before
// it), as an alarm record raised when the executor reaches it, or at once.
#include "interpreter/nonmodal_dispatch.h"

#include <algorithm>
#include <cstdlib>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mirror_image.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/data_setting.h"
#include "interpreter/dprnt.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/arcs.h"
#include "interpreter/motion_queue.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"
#include "interpreter/skip_moves.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#ifdef ZELK_MILL
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"
#endif

int32_t g28_return_points[5];
int16_t g28_returned_axes[5];
int32_t pocket_radius_work;
int16_t saved_scaling_rotation[4];
uint8_t engrave_text[engrave_text_size];
int16_t engrave_active;
int16_t engrave_index;

namespace {

constexpr int16_t pocket_first_room = 3;    // G12/G13 pass 1
constexpr int16_t pocket_second_room = 4;   // G12/G13 pass 2
constexpr int16_t exact_stop_flag = BLOCK_EXACT_STOP;
constexpr int32_t aux_axis_on_board2 = 0x8;  // first switch parameter of U V W: the axis moves on the second board   // the output block G174/G184 switch off after orienting

constexpr char axis_letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
constexpr int32_t axis_move_bits[5] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B};
constexpr int32_t principal_move_bits = MOVE_X | MOVE_Y | MOVE_Z | MOVE_A | MOVE_B;
constexpr int32_t board2_move_bits = MOVE_U | MOVE_V | MOVE_W | MOVE_T;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int32_t given(char letter) { return has(letter) ? word(letter) : 0; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool high_speed_rapids() { return (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) != 0; }
bool has_uvw() { return has('U') || has('V') || has('W'); }
bool group_code(int32_t code) { return code >= 1000 && code <= 2999; }
motion_block_rec& write_record() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }
void clear_write_slot() { clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed)); }

// The work-offset row of the group-12 code (G52 and codes without a row: row 0).
int16_t work_offset_row() {
  const int16_t g = modal_codes[GROUP_WORK_OFFSET];
  if (g == 154) return int16_t(g154_p + 6);
  if (g >= 54 && g <= 59) return int16_t(g - 53);
  if (g >= 110 && g <= 129) return std::max<int16_t>(work_offset_row_of_code(g, 0), 0);
  return 0;
}

// Tool radius of a G12/G13 from D (radius geometry plus wear); 0 without D.
int32_t pocket_tool_radius() {
  if (!has('D')) return 0;
  int32_t d = word('D');
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && group_code(active_tool_group_code) && group_code(d))
    d = tool_group_diameter_offset;
  if (d < 1 || d > tool_offset_count) return 0;
  int32_t r = tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, d - 1) + tool_offset_axis_value(TOOL_DIAMETER_WEAR, d - 1);
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0) r /= 2;  // the offsets hold diameters
  return r;
}

}  // namespace

// The block's own rapid and, on the second board, its U V W: G28, G29 and G187 share it.
void queue_block_positioning() {
  if (high_speed_rapids()) flush_pending_sync_block();
  queue_block_rapid();
  if (board2() && high_speed_rapids() && has_uvw()) queue_second_board_rapid();
}

void save_scaling_rotation_modes(int16_t op) {
  if (op == 1) {
    saved_scaling_rotation[0] = modal_codes[GROUP_SCALING];
    saved_scaling_rotation[1] = modal_codes[GROUP_ROTATION];
    saved_scaling_rotation[2] = block_group_counts[GROUP_SCALING];
    saved_scaling_rotation[3] = block_group_counts[GROUP_ROTATION];
    return;
  }
  modal_codes[GROUP_SCALING] = saved_scaling_rotation[0];
  modal_codes[GROUP_ROTATION] = saved_scaling_rotation[1];
  block_group_counts[GROUP_SCALING] = saved_scaling_rotation[2];
  block_group_counts[GROUP_ROTATION] = saved_scaling_rotation[3];
  if (!(common_switch_1() & CS1_ENABLE_ROT_AND_SCALING))
    for (int16_t g : {50, 51, 68, 69}) gcode_group_table[g] = -1;
}

// --- G12, G13 ---

int16_t mill_circular_pocket(int16_t d) {
  queued_sequence_kind = -1;
  struct sequence_end {
    ~sequence_end() { queued_sequence_kind = 0; }
  } end;
  const bool q_or_k = has('Q') || has('K');
  if (multistep_code_state == 1) {
    // 1. The move to the pocket centre; the tool radius from D.
    if (check_queue_space(pocket_first_room)) return -1;
    pocket_radius_work = 0;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    queue_feed_positioning(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
    if (board2()) queue_aux_feed_positioning();
    comp_radius = pocket_tool_radius();
    // 2. The pocket words must hold the tool.
    const int32_t k = given('K'), q = given('Q'), i = given('I');
    const int32_t limit = has('K') ? k : std::abs(i);
    if ((q_or_k && (k <= 0 || q <= 0)) || (comp_radius != 0 && limit < comp_radius)) {
      queue_special_block(ALARM_INVALID_IKQ_IN_G12);
      return 0;
    }
    // 3. Out to the first radius and once round.
    const int32_t s = i < 0 ? i + comp_radius : i - comp_radius;
    pocket_radius_work = s;
    if (s != 0) {
      queue_pocket_arc(d, s, 0);
      pocket_radius_work = 2 * s;
      queue_pocket_arc(d, -2 * s, 1);
    }
    multistep_code_state = 2;
  }
  if (check_queue_space(pocket_second_room)) return -1;
  const int32_t radius = comp_radius;
  if (q_or_k) {
    // 4. Widening half circles by Q up to K, then the finishing circle.
    int32_t c = std::abs(pocket_radius_work);
    const int32_t rest = given('K') - radius - c / 2;
    if (rest < 0) {
      queue_special_block(ALARM_INVALID_IKQ_IN_G12);
      --multistep_code_state;
      return 0;
    }
    const int32_t q = given('Q');
    if (rest > 0) {
      for (int n = 0; n < 2; ++n) {
        c += rest < q ? rest : q;
        pocket_radius_work = pocket_radius_work > 0 ? -c : c;
        queue_pocket_arc(d, pocket_radius_work, 0);
      }
      if (rest > q) return -1;
    }
    queue_pocket_arc(d, -pocket_radius_work, 1);
    queue_pocket_arc(d, -(pocket_radius_work >> 1), 0);
  } else if (pocket_radius_work != 0) {
    // 5. Back to the centre.
    queue_pocket_arc(d, -(pocket_radius_work >> 1), 0);
  } else {
    queue_special_block(ALARM_INVALID_IKQ_IN_G12);
  }
  --multistep_code_state;
  return 0;
}

// --- G28, G29 ---

void return_to_machine_zero() {
  // 1. Without axis words every axis returns.
  const bool uvw = board2() && has_uvw();
  const bool aux = has('C') || has('U') || has('V') || has('W');
  if (!has('X') && !has('Y') && !has('Z') && !has('A') && !has('B') && !uvw && !aux) {
    queue_return_to_zero(0, 1);
    return;
  }
  // 2. The intermediate point, in machine coordinates.
  force_machine_coordinates = -1;
  const int16_t before = motion_queue_write_index.load(std::memory_order_relaxed);
  queue_block_positioning();
  const int16_t after = motion_queue_write_index.load(std::memory_order_relaxed);
  if (after != before) {
    motion_block_rec& last = motion_queue[previous_queue_slot(after)];
    for (int16_t a = AXIS_X; a <= AXIS_Y; ++a)
      if (last.target[a] > 0) last.target[a] = 0;
  }
  // 3. The targets the return leaves; a rotary axis past a full turn is wound back first.
  if (has('A')) wrap_rotary_axis_position(AXIS_A);
  if (has('B')) wrap_rotary_axis_position(AXIS_B);
  int32_t saved[10];
  for (int16_t a = 0; a < 10; ++a) saved[a] = axis_targets[a];
  // 4. The return points of G29.
  bool t_as_b = false;
#ifdef ZELK_MILL
  const int16_t type = tool_changer_type();
  t_as_b = (type == 3 && !board2()) || type == 6 || type == 7 || (type == 10 && !board2());
#endif
  const char* letters = t_as_b ? "XYZATCUVWT" : "XYZABCUVWT";
  int32_t mask = 0;
  for (int16_t a = 0; a < (board2() ? 10 : 5); ++a) {
    if (!has(letters[a])) continue;
    if (a < 5) {
      g28_return_points[a] = saved[a];
      g28_returned_axes[a] = -1;
      mask |= axis_move_bits[a];
    } else if (a == AXIS_U) {
      mask |= MOVE_U;
    } else if (a == AXIS_V) {
      mask |= MOVE_V;
    } else if (a == AXIS_W) {
      mask |= MOVE_W;
    } else if (a == AXIS_T) {
      mask |= MOVE_T;
    }
  }
  // 5. The rapid to machine zero; Z to its tool-change position when the machine asks for it.
  const int32_t z = (common_switch_4() & CS4_G28_TOOL_CHANGE_HEIGHT)
                        ? counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z) : 0;
  if (mask != 0) queue_machine_move(0, 0, z, 0, 0, 0, 0, 0, 0, 0, 0, mask);
  force_machine_coordinates = 0;
  // 6. The auxiliary axes named go home.
  const int16_t aux_count = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  constexpr char aux_letters[4] = {'C', 'U', 'V', 'W'};
  constexpr int16_t switch_parameters[4] = {0, 354, 390, 426};
  for (int16_t i = 0; i < aux_count && i < 4; ++i) {
    if (board2() && i > 0 && !(get_parameter_by_number(switch_parameters[i]) & aux_axis_on_board2)) continue;
    if (!has(aux_letters[i])) continue;
    clear_write_slot();
    queue_axis_move_block(0, 90, i, 0);
  }
}

void return_from_machine_zero() {
  int32_t t[10];
  for (int16_t a = 0; a < 10; ++a) t[a] = axis_targets[a];
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a)
    if (g28_returned_axes[a] == -1) t[a] = g28_return_points[a];
  const int32_t mask = board2() ? principal_move_bits | board2_move_bits : principal_move_bits;
  queue_machine_move(t[AXIS_X], t[AXIS_Y], t[AXIS_Z], t[AXIS_A], t[AXIS_B], 0, t[AXIS_U], t[AXIS_V], t[AXIS_W],
                     t[AXIS_T], 0, mask);
  queue_block_positioning();
}

// --- G92 ---

void set_coordinates_g92_shift() {
  clear_write_slot();
  motion_block_rec& r = write_record();
  r.code = 192;
  r.letter = 'G';
  r.value = -apply_tool_length_offset(0);
  const int16_t row = work_offset_row();
  r.feed = row;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    if (!has(axis_letters[a])) continue;
    axis_offsets[a] = word(axis_letters[a]) - axis_targets[a];
    int32_t shift = axis_offsets[a] - work_offset_copy[row][a];
    if (a == AXIS_Z) shift -= r.value;
    work_offset_copy[0][a] = 0;
    g92_offset[a] = shift;
    r.kind[a] = 192;
    r.target[a] = shift;
  }
  commit_motion_block();
}

void set_coordinates_g92() {
  clear_write_slot();
  motion_block_rec& r = write_record();
  r.code = 92;
  r.letter = 'G';
  r.value = -apply_tool_length_offset(0);
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    if (!has(axis_letters[a])) continue;
    work_offset_copy[0][a] = word(axis_letters[a]) - axis_targets[a];
    axis_offsets[a] = work_offset_copy[0][a];
    r.kind[a] = 92;
    r.target[a] = a == AXIS_Z ? axis_offsets[a] - r.value : axis_offsets[a];
  }
  commit_motion_block();
}

// --- G102, G187 ---

void queue_position_output_block() {
  clear_write_slot();
  motion_block_rec& r = write_record();
  r.code = 102;
  r.letter = 'G';
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) r.kind[a] = block_word_counts[letter_slot(axis_letters[a])];
  commit_motion_block();
}


// --- G174, G184 ---

int16_t queue_angled_tap_sequence(int16_t gcode) {
  // 1.
  apply_work_offset_selection();
  const int32_t x = axis_targets[AXIS_X], y = axis_targets[AXIS_Y], z = axis_targets[AXIS_Z];
  const int32_t j = given('J');
  // 2. The speed, then the spindle stops for the tap.
  if (has('M') && (word('M') == 41 || word('M') == 42)) interpret_address_word('M', word('M'));
  if (has('S')) interpret_address_word('S', word('S'));
  else queue_spindle_speed_block(commanded_spindle_speed);
  interpret_address_word('M', 5);
  // 3. An oriented spindle when the machine taps oriented.
#ifdef ZELK_MILL
  if (get_setting(SETTING_REPEAT_RIGID_TAP) && (common_switch_2() & CS2_PRE_ORIENT_TAP)) {
    queue_spindle_orient(0, 0);
    queue_spindle_orient(0, -1);
    queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
  }
#endif
  // 4. The tap and the way back.
  queue_angled_tap(gcode, j);
  queue_machine_move(x, y, z, axis_targets[AXIS_A], axis_targets[AXIS_B], 0, 0, 0, 0, 0, 0, principal_move_bits);
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY)) {
    motion_block_rec& last = motion_queue[previous_queue_slot(motion_queue_write_index.load())];
    last.flags = int16_t(last.flags | exact_stop_flag);
  }
  return 0;
}

void reset_nonmodal_dispatch_words() {
  for (auto& p : g28_return_points) p = 0;
  for (auto& a : g28_returned_axes) a = 0;
  pocket_radius_work = 0;
  for (auto& s : saved_scaling_rotation) s = 0;
  for (auto& c : engrave_text) c = 0;
  engrave_active = 0;
  engrave_index = 0;
}
