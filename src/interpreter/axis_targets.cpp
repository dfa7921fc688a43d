// Axis targets, mirror image, rotary wrap and G107 cylindrical mapping (CNC
// thread). A target is machine side: the programmed value, mirrored, made
// absolute under G91 and less the offset in effect, except under G53, where
// the value is the machine position itself.
#include "interpreter/axis_targets.h"

#ifndef ZELK_MILL
#include "lathe/interpreter/move_builders.h"
#endif

#include <cmath>
#include <cstring>

#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"

// Keeps the machine-side target of each axis and turns programmed values into it. Axis words pass
// through compute_axis_target, and set_axis_target keeps the target before, so that callers can
// take the difference as the move. G107 adds a mapping that lets a linear axis drive a rotary one:
// the interpreter changes its own entry of cylindrical_maps, and a queued record carries a copy
// for the other contexts, loaded by copy_cylindrical_map_block. While a mapping runs,
// mapping_saved_targets follows the real axes, and cancel_cylindrical_mapping puts them back.
int32_t axis_targets[10];
int32_t axis_targets_previous[10];
// Subtracted from an absolute value to get the target, and added again by get_program_position.
int32_t axis_offsets[10];
cylindrical_map_rec cylindrical_maps[3];
cylindrical_map_rec& cylindrical_map = cylindrical_maps[MAP_INTERPRETER];
// X to B only, the axes a mapping can involve; taken when a mapping starts and kept up to date by
// update_cylindrical_mapping and set_axis_position_copies.
int32_t mapping_saved_targets[5];

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int32_t SW_CIRCULAR_WRAP = 0x400;  // CIRC. WRAP.
constexpr int16_t CODE_CYLINDRICAL_MAP = 107;
constexpr int16_t RECORD_NO_G107_AXIS = 95;       // raises 395 when executed
constexpr int16_t RECORD_INVALID_G107_AXIS = 96;  // raises 396 when executed

// Codes whose axis words are never mirrored: the skip and probe moves and G53.
bool unmirrored_block() {
  switch (modal_codes[GROUP_NONMODAL]) {
    case 31: case 35: case 36: case 37: case 136: case 53:
      return true;
    default:
      return false;
  }
}

// Looks at the axis bit alone; callers that depend on mirror_active test it themselves.
bool mirrored(int16_t axis) { return (mirror_bits & mirror_bit(axis)) != 0; }
bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

// Degrees per unit of linear travel on a diameter (0 without one).
double ratio_of(int32_t diameter) { return diameter ? 2.0 / (diameter * pi / 180000.0) : 0.0; }

// 0 for an axis other than A and B, which makes its rotary_move_length 0.
int32_t diameter_of(const cylindrical_map_rec& m, int16_t axis) {
  return axis == AXIS_A ? m.diameter_a : axis == AXIS_B ? m.diameter_b : 0;
}

// A rotary_axis of 0 means no mapping: 0 is X, and only A or B is ever mapped onto.
bool mapped_linear_axis(int16_t context, int16_t axis) {
  const cylindrical_map_rec& m = cylindrical_maps[context];
  return !force_machine_coordinates && m.rotary_axis != 0 && axis == m.linear_axis;
}

}  // namespace

// --- targets ---

int32_t compute_axis_target(int32_t value, int16_t axis, int16_t mode) {
  if (mirror_active && !unmirrored_block()) value = mirror_value(value, axis);
  // The target is already machine side, so an increment takes no offset. This test comes before
  // G53, so under mode 91 the value is added even there.
  if (mode == 91) return axis_targets[axis] + value;
  if (modal_codes[GROUP_NONMODAL] == 53) return value;
  // With an offset of -50000 a programmed 10000 becomes the target 60000.
  return value - axis_offsets[axis];
}

int32_t set_axis_target(int32_t value, int16_t axis, int16_t mode) {
  // Must come before the new target is stored, or the move taken from the two would be 0.
  axis_targets_previous[axis] = axis_targets[axis];
  axis_targets[axis] = compute_axis_target(value, axis, mode);
  return axis_targets[axis];
}

int32_t get_program_position(int16_t axis) { return axis_targets[axis] + axis_offsets[axis]; }

// Writes into the slot at the write index, so it has to run before that record is committed.
int16_t set_block_axis_word(int16_t axis, int16_t kind, int32_t target) {
  motion_block_rec& r = motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)];
  r.kind[axis] = kind;
  r.target[axis] = target;
  return 0;
}

// Sets all copies together, so the next move is measured from this position and not from an
// outdated target.
void set_axis_position_copies(int16_t axis, int32_t units) {
  axis_targets[axis] = units;
  axis_targets_previous[axis] = units;
  last_move_targets[axis] = units;
  // mapping_saved_targets ends at B; the other arrays go on.
  if (axis <= AXIS_B) mapping_saved_targets[axis] = units;
}

// --- mirror image ---

int32_t mirror_value(int32_t value, int16_t axis) { return mirrored(axis) ? -value : value; }

int16_t mirror_arc_direction(int16_t direction) {
  if (!mirror_active) return direction;
  int16_t first = AXIS_X, second = AXIS_Y;
  if (modal_codes[GROUP_PLANE] == 18) second = AXIS_Z;
  if (modal_codes[GROUP_PLANE] == 19) first = AXIS_Y, second = AXIS_Z;
  // Mirroring one axis of the plane reverses the turn, mirroring both reverses it twice. With only
  // X mirrored in G17, code 2 becomes 3 and the result is 1.
  if (mirrored(first) == mirrored(second)) return direction;
  // The modal code changes too because build_arc_move copies it into the record's letter.
  modal_codes[GROUP_MOTION] = modal_codes[GROUP_MOTION] == 2 ? int16_t(3) : int16_t(2);
  return modal_codes[GROUP_MOTION] == 2 ? int16_t(-1) : int16_t(1);
}

int32_t mirror_centre_offset(int32_t value, int16_t which) {
  if (!mirror_active || which < 0 || which > 2) return value;
  // The centre offset of an axis of the plane turns with that axis.
  const int16_t plane = modal_codes[GROUP_PLANE];
  // An offset along the axis square to the plane is no part of the arc and keeps its sign.
  const bool in_plane = plane == 18 ? which != 1 : plane == 19 ? which != 0 : which != 2;
  return in_plane && mirrored(which) ? -value : value;
}

// --- rotary axes ---

int32_t rotary_move_length(int16_t context, int32_t angle, int16_t axis) {
#ifndef ZELK_MILL
  // The LATHE measures a C move on the part's surface (setting 102), in every context.
  if constexpr (is_lathe) return lathe_rotary_move_length(angle, axis);
#endif
  if (context < 0 || context > 2) return 0;
  // The angle is in 0.001 degree: 90000 on a diameter of 20000 gives 15708.
  return int32_t(std::lround(angle * (pi / 360000.0) * diameter_of(cylindrical_maps[context], axis)));
}

int32_t map_units_to_counts(int16_t context, int32_t value, int16_t axis) {
  if (mapped_linear_axis(context, axis)) {
    const cylindrical_map_rec& m = cylindrical_maps[context];
    // A diameter of 20000 has a ratio of about 5.7296, so 10000 along the surface becomes 57296,
    // or 57.296 degrees. From here on the rotary axis's own scale applies.
    value = int32_t(std::lround(value * m.ratio));
    axis = m.rotary_axis;
  }
  return units_to_counts(value, axis);
}

int32_t map_counts_to_units(int16_t context, int32_t value, int16_t axis) {
  if (mapped_linear_axis(context, axis)) {
    const cylindrical_map_rec& m = cylindrical_maps[context];
    int32_t degrees = counts_to_units(value, m.rotary_axis);
    // A ratio of 0 stands for no diameter; the result is then 0 instead of a division by zero.
    return m.ratio != 0.0 ? int32_t(std::lround(degrees / m.ratio)) : 0;
  }
  return counts_to_units(value, axis);
}

// Returns -1 when the target was wrapped, 0 when it was left alone.
int16_t wrap_rotary_axis_position(int16_t axis) {
  if (get_setting(SETTING_QUICK_ROTARY_G28) == 0) return 0;
  if (axis_disabled(axis) || axis_unavailable(axis)) return 0;
  const int32_t target = axis_targets[axis];
  // Exactly one turn is not inside the range and wraps to 0.
  if (target > -units_per_turn && target < units_per_turn) return 0;
  if (!(axis_switches(axis) & SW_CIRCULAR_WRAP)) return 0;
  const int32_t wrapped = target % units_per_turn;  // the sign of the target kept
  // With 360000 units to a turn, 725000 wraps to 5000 and the block carries the counts of -720000;
  // -725000 wraps to -5000.
  queue_axis_offset_block(axis, units_to_counts(wrapped - target, axis));
  axis_targets[axis] = wrapped;
  if (axis == AXIS_A) {
    const int32_t per_rev = get_axis_parameter(KIND_SCALES_PER_REV, AXIS_A);
    if (per_rev != 0) a_scale_register.store(a_scale_register.load() % per_rev);
  }
  return -1;
}

// --- cylindrical mapping ---

void start_cylindrical_mapping() {
  // 1. A G107 alone ends the mapping.
  if (!has('X') && !has('Y') && !has('Z') && !has('A') && !has('B') && !has('Q') && !has('R')) {
    // Cancelling first clears rotary_axis, so the record queued next tells the other contexts that
    // the mapping has ended.
    cancel_cylindrical_mapping();
    queue_cylindrical_map_block(MAP_INTERPRETER);
    return;
  }
  // 2. The rotary axis.
  if (!has('A') && !has('B')) {
    queue_special_block(RECORD_NO_G107_AXIS);
    return;
  }
  // A wins when both words are given.
  const int16_t rotary = has('A') ? AXIS_A : AXIS_B;
  if (axis_disabled(rotary) || axis_unavailable(rotary)) {
    queue_special_block(RECORD_INVALID_G107_AXIS);
    return;
  }
  // 3. Its diameter: Q, or twice R, else the one stored, else the setting.
  int32_t& stored = rotary == AXIS_A ? cylindrical_map.diameter_a : cylindrical_map.diameter_b;
  // stored refers into the map, so a diameter given once serves later G107 blocks without Q or R.
  if (has('Q')) stored = word('Q');
  else if (has('R')) stored = 2 * word('R');
  // A copy, so that the setting's value used for 0 is not stored and a later change of the setting
  // still counts.
  int32_t diameter = stored;
  if (diameter == 0)
    diameter = get_setting(rotary == AXIS_A ? SETTING_4TH_AXIS_DIAMETER : SETTING_5TH_AXIS_DIAMETER);
  // Done even without a linear word, so a G107 with only a rotary word and Q changes the ratio of
  // a running mapping.
  cylindrical_map.ratio = ratio_of(diameter);
  // 4. A linear word starts the mapping of the first of X, Y, Z onto the rotary axis.
  if (has('X') || has('Y') || has('Z')) {
    // Ends an earlier mapping before the targets are saved; otherwise its mapped targets would be
    // saved as the real ones.
    cancel_cylindrical_mapping();
    for (int16_t a = AXIS_X; a <= AXIS_B; ++a) mapping_saved_targets[a] = axis_targets[a];
    cylindrical_map.linear_axis = has('X') ? AXIS_X : has('Y') ? AXIS_Y : AXIS_Z;
    cylindrical_map.rotary_axis = rotary;
    // The two starts belong together: the linear axis at linear_start means the rotary axis at
    // rotary_start.
    cylindrical_map.linear_start = axis_targets[cylindrical_map.linear_axis];
    cylindrical_map.rotary_start = axis_targets[rotary];
    cylindrical_map.ratio = ratio_of(diameter);
  }
  // 5. The executor's contexts follow through the queue.
  queue_cylindrical_map_block(MAP_INTERPRETER);
}

void cancel_cylindrical_mapping() {
  cylindrical_map_rec& m = cylindrical_map;
  if (m.rotary_axis == 0) return;
  // The linear axis returns to where it really stayed, the rotary axis to where the mapped moves
  // turned it.
  axis_targets[m.linear_axis] = mapping_saved_targets[m.linear_axis];
  axis_targets[m.rotary_axis] = mapping_saved_targets[m.rotary_axis];
  // Cleared last, since the line above still needs it as an index.
  m.rotary_axis = 0;
}

void update_cylindrical_mapping(motion_block_rec* r) {
  if (r->flags < 0 || r->code < 0 || r->letter == 'E') return;
  // Codes 0 to 9, 17 and 18 go on; other records leave the saved targets as they are.
  if (r->code > 9 && r->code != 17 && r->code != 18) return;
  cylindrical_map_rec& m = cylindrical_map;
  if (r->kind[m.linear_axis] != 0) {
    const int32_t linear = r->target[m.linear_axis];
    if (r->flags & BLOCK_MACHINE) {  // a machine-coordinate move re-bases the mapping
      mapping_saved_targets[m.linear_axis] = linear;
      m.linear_start = linear;
    } else {
      // From linear_start 0 and rotary_start 0, a linear target of 10000 at ratio 5.7296 saves
      // 57296 for the rotary axis. The linear axis's saved target stays, as the rotary axis makes
      // the move.
      mapping_saved_targets[m.rotary_axis] =
          int32_t(std::lround((linear - m.linear_start) * m.ratio)) + m.rotary_start;
    }
  } else if (r->kind[m.rotary_axis] != 0) {
    mapping_saved_targets[m.rotary_axis] = r->target[m.rotary_axis];
    // A move of the rotary axis itself becomes the new base for the linear moves after it.
    m.rotary_start = r->target[m.rotary_axis];
  }
}

void queue_cylindrical_map_block(int16_t context) {
  const cylindrical_map_rec& m = cylindrical_maps[context];
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'G';
  r.code = CODE_CYLINDRICAL_MAP;
  r.value = context;
  // kind and target carry the map's fields here, not axis moves; copy_cylindrical_map_block reads
  // the same places, so the two must change together.
  r.kind[0] = m.linear_axis;
  r.target[0] = m.linear_start;
  r.kind[1] = m.rotary_axis;
  r.target[1] = m.rotary_start;
  r.target[3] = m.diameter_a;
  r.target[4] = m.diameter_b;
  if (m.rotary_axis != 0) {  // the ratio's eight bytes across cos and sin
    int32_t words[2];
    std::memcpy(words, &m.ratio, sizeof words);
    r.cos = words[0];
    r.sin = words[1];
  }
  commit_motion_block();
}

void copy_cylindrical_map_block(int16_t context, const motion_block_rec* r) {
  if (context < 0 || context > 2) return;
  cylindrical_map_rec& m = cylindrical_maps[context];
  m.linear_axis = r->kind[0];
  m.linear_start = r->target[0];
  m.rotary_axis = r->kind[1];
  m.rotary_start = r->target[1];
  m.diameter_a = r->target[3];
  m.diameter_b = r->target[4];
  // The same test as when the record was filled: without a mapping cos and sin carry no ratio, and
  // the old one is kept.
  if (m.rotary_axis != 0) {
    const int32_t words[2] = {r->cos, r->sin};
    std::memcpy(&m.ratio, words, sizeof words);
  }
}

void restore_rotary_diameters() {
  // Gives both other contexts the interpreter's diameters and ends their mappings; the
  // interpreter's own mapping is not touched.
  for (int16_t c : {MAP_PREPROCESSING, MAP_EXECUTION}) {
    cylindrical_maps[c].diameter_a = cylindrical_map.diameter_a;
    cylindrical_maps[c].diameter_b = cylindrical_map.diameter_b;
    cylindrical_maps[c].rotary_axis = 0;
  }
}

void load_rotary_diameters() {
  // Sets the diameters only; a running mapping keeps its ratio until the next G107 works it out
  // again.
  for (auto& m : cylindrical_maps) {
    m.diameter_a = get_setting(SETTING_4TH_AXIS_DIAMETER);
    m.diameter_b = get_setting(SETTING_5TH_AXIS_DIAMETER);
  }
}

void reset_axis_target_words() {
  for (auto& t : axis_targets) t = 0;
  for (auto& t : axis_targets_previous) t = 0;
  for (auto& o : axis_offsets) o = 0;
  for (auto& m : cylindrical_maps) m = cylindrical_map_rec{};
  // Kept: cylindrical_map names the interpreter's entry of cylindrical_maps.
  for (auto& t : mapping_saved_targets) t = 0;
}
