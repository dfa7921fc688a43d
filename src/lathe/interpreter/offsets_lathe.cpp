// Lathe work and tool offsets: the interpreter's and the executor's terms,
// their totals, the offset-carrying blocks and their execution.
#include "lathe/interpreter/offsets_lathe.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "interpreter/mcode_dispatch.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/tool_words.h"
#include "lathe/interpreter/lathe_parser.h"
#include "offsets/offset_tables.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/stock_removal.h"

// Keeps two parallel sets of offset terms, one for the interpreter reading ahead and one for the
// executor running the queued blocks. The interpreter side updates its terms, sums them into
// axis_offsets and packs the tool term and work offset row into a queue record. When that record
// runs, select_work_offset_code unpacks it into the exec_ terms and the sum goes to
// work_offsets_in_effect. A G10 write likewise goes to work_offset_copy at interpretation and to
// the stored table at execution. reset_offsets_from_tables brings both sides back to the same
// values.
int32_t exec_work_offset[offset_term_axes];
int32_t exec_tool_term[offset_term_axes];
int32_t exec_profile_shift[offset_term_axes];
int32_t exec_yasnac_tool_shift[offset_term_axes];
int32_t interp_work_offset[offset_term_axes];
int32_t interp_position_shift[offset_term_axes];
int32_t tool_offset_term[offset_term_axes];
int32_t interp_profile_shift[offset_term_axes];
int32_t interp_yasnac_tool_shift[offset_term_axes];
int32_t interp_work_shift[offset_term_axes];
int16_t tool_offset_number;
int16_t tool_offset_index;
int16_t tool_shift_index;
int16_t pending_turret_tool;
int16_t g154_number;
int16_t active_offset_index_page;

namespace {

// Code for a record without a work offset code of its own; its row then travels in feed.
constexpr int16_t OFFSET_BLOCK_CODE = 100;
// Marks an axis word of a G10 record as present. In kind[AXIS_A] of a G record it also says that
// feed and feed_scale hold a profile shift.
constexpr int16_t KIND_OFFSET = -1;
constexpr int16_t KIND_POSITION_SET = 92;
constexpr int16_t G52_COPY_CODE = 152;
constexpr int16_t last_row = work_offset_row_count - 1;  // 105
// Indexed by axis, X to C. A set bit in a G10 record's length_2 means that the axis value is added
// to the old entry instead of replacing it.
constexpr int32_t incremental_bits[offset_term_axes] = {0x800000, 0x1000000, 0x2000000, 0x1, 0x2, 0x4};
constexpr int32_t incremental_r = 0x20000;
constexpr int32_t incremental_tip = 0x10000;
constexpr int16_t TYPE_TOOL = 1, TYPE_GEOMETRY = 10, TYPE_WEAR = 11;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
motion_block_rec& write_block() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }
motion_block_rec& read_block() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

// The stored work shift (row 107) of an axis in the axis unit.
int32_t stored_work_shift(int16_t a) { return offset_to_axis_units(common_work_offset[a], work_offset_factor(a)); }
// An entry of the interpreter's copy; rows outside 0..105 read 0.
int32_t interp_row(int16_t row, int16_t a) {
  return row >= 0 && row <= last_row ? work_offset_copy[row][a] : 0;
}
int32_t exec_row(int16_t row, int16_t a) { return row >= 0 && row <= last_row ? work_offset_axis_value(row, a) : 0; }

// The tool columns that G10 L10 writes (geometry) and that L1/L11 write (wear).
int32_t geometry(int16_t axis, int16_t index) {
  return tool_offset_axis_value(axis == AXIS_X ? TOOL_X_GEOMETRY : TOOL_Z_GEOMETRY, index);
}
int32_t wear(int16_t axis, int16_t index) {
  return tool_offset_axis_value(axis == AXIS_X ? TOOL_X_WEAR : TOOL_Z_WEAR, index);
}

}  // namespace

// Decides three things here: the sign of the work shift in both totals, whether the tool term uses
// the tool shift in place of the geometry column, and whether a G50 with T and no axis word is a
// tool shift.
bool yasnac_coordinates() { return get_setting(SETTING_COORDINATE_SYSTEM) == 1; }

// Packs tool and offset as in a T word: tool 12 with offset 3 gives 1203. A pending tool goes
// before the one in the spindle, and an offset number of -1 or 0 counts as 0.
int16_t interpreted_tool_and_offset() {
  const int16_t tool = pending_turret_tool > 0 ? pending_turret_tool : tool_in_spindle.load();
  const int16_t offset = tool_offset_number > 0 ? tool_offset_number : int16_t(0);
  return int16_t(tool * 100 + offset);
}

// Returns the table row of a work offset code, 0 for G53 and the plain offset block, -1 for a code
// without a row. G154 P1 gives row 7 and P99 row 105, the last one. The executor puts G110 and
// G111 on rows 7 and 8 and G114 to G129 on rows 9 to 24, so these are the same entries as G154 P1
// to P18.
int16_t lathe_work_offset_row(int16_t code) {
  if (code == 53 || code == OFFSET_BLOCK_CODE) return 0;
  if (code == 154) return g154_p >= 1 && g154_p <= 99 ? int16_t(g154_p + 6) : int16_t(-1);
  if ((code >= 54 && code <= 59) || code == 110 || code == 111 || (code >= 114 && code <= 129))
    return work_offset_row_of_code(code, 0);
  return -1;
}

int16_t active_work_offset_row_lathe() {
  const int16_t row = lathe_work_offset_row(modal_codes[GROUP_WORK_OFFSET]);
  return row < 0 ? int16_t(0) : row;
}

int32_t radius_of(int32_t value, int16_t axis) {
  return axis == AXIS_X ? scale_for_diameter(value, AXIS_X, 1) : value;
}

// --- totals ---

void compute_axis_total_offset(int16_t a) {
  if (a < 0 || a >= offset_term_axes) return;
  const int32_t shift = stored_work_shift(a);
  // Work offsets enter negated: exec_work_offset already holds minus the table entry, and row 0 is
  // subtracted here. The YASNAC tool shift has no term of its own because compute_tool_offset_term
  // has folded it into the tool term; adding exec_yasnac_tool_shift as well would count it twice.
  work_offsets_in_effect[a] = exec_work_offset[a] + g92_offset[a] + exec_tool_term[a] + exec_profile_shift[a] -
                              work_offset_axis_value(0, a) + (yasnac_coordinates() ? shift : -shift);
}

void compute_axis_interp_offset(int16_t a) {
  if (a < 0 || a >= offset_term_axes) return;
  // Must stay term for term the same as the executor's sum in compute_axis_total_offset. A term
  // added to one alone would make the interpreter plan moves with a different offset from the one
  // in effect when they run.
  axis_offsets[a] = interp_work_offset[a] + interp_position_shift[a] + tool_offset_term[a] + interp_profile_shift[a] -
                    work_offset_copy[0][a] + (yasnac_coordinates() ? interp_work_shift[a] : -interp_work_shift[a]);
}

// Rebuilds the term from tool_offset_number and also sets tool_offset_index, -1 when no offset
// applies, so callers can read the index after the call. Example for Z without YASNAC: geometry
// -5000 and wear 20 give -20 + 5000 = 4980. With YASNAC the tool shift replaces the geometry and
// just the wear is subtracted. Axes other than X and Z get no wear or geometry.
void compute_tool_offset_term(int16_t axis) {
  tool_offset_index = -1;
  if (axis < 0 || axis >= offset_term_axes) return;
  const bool yasnac = yasnac_coordinates();
  int32_t term = yasnac ? interp_yasnac_tool_shift[axis] : 0;
  const int16_t n = tool_offset_number;
  if ((axis == AXIS_X || axis == AXIS_Z) && n > 0 && n <= tool_offset_count) {
    const int16_t i = int16_t(n - 1);
    tool_offset_index = i;
    const int32_t w = axis == AXIS_X ? radius_of(wear(axis, i), AXIS_X) : wear(axis, i);
    if (yasnac) {
      term -= w;
    } else {
      // The X geometry column holds a radius; the wear is entered on the diameter.
      term = -w - geometry(axis, i);
    }
  }
  tool_offset_term[axis] = term;
}

// --- interpreter side ---

void write_work_offset_at_interpretation(int16_t row, int16_t axis, int32_t value, bool incremental) {
  if (axis < 0 || axis >= offset_term_axes) return;
  // The executor's write function applies the same sign switch. Both must do so, or the copy and
  // the stored table would disagree after a G10.
  if (value != 0 && (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET)) value = -value;
  value = offset_to_axis_units(value, work_offset_factor(axis));
  if (row == 0) {
    // G10 P0 sets the work shift.
    interp_work_shift[axis] = incremental ? interp_work_shift[axis] + value : value;
    return;
  }
  if (row < 0 || row > last_row) return;
  // Changes the copy alone. interp_work_offset and the total pick up the new entry when a later
  // step, such as queue_offset_block, loads the row again.
  int32_t& entry = work_offset_copy[row][axis];
  entry = incremental ? entry + value : value;
}

// Builds one record with the tool term, the work offset row and, if it changed, the profile shift.
// The interpreter's own terms change at once, while the executor's wait until the record runs. The
// tool terms come first because both the record and the totals at the end use them.
void queue_offset_block() {
  // 1.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& r = write_block();
  r.letter = 'G';
  r.code = OFFSET_BLOCK_CODE;
  // 2.
  compute_tool_offset_term(AXIS_X);
  compute_tool_offset_term(AXIS_Z);
  // 3. The finish-allowance shift of a running profile pass (X halved by the
  // diameter rule; a mirrored axis keeps its sign); without one a shift left
  // over is reset.
  int32_t shift_x = 0, shift_z = 0;
  if (profile_pass_code != 0) {
    shift_x = tenths_to_axis_units(scale_for_diameter(stock_removal.finish_allowance_x, AXIS_X, 1));
    shift_z = tenths_to_axis_units(stock_removal.finish_allowance_z);
    if (!(mirror_bits & mirror_bit(AXIS_X))) shift_x = -shift_x;
    if (!(mirror_bits & mirror_bit(AXIS_Z))) shift_z = -shift_z;
  }
  // The record is marked just when the shift differs from the last one queued; without the mark
  // the executor leaves its own profile shift as it is.
  if (interp_profile_shift[AXIS_X] != shift_x || interp_profile_shift[AXIS_Z] != shift_z) {
    interp_profile_shift[AXIS_X] = shift_x;
    interp_profile_shift[AXIS_Z] = shift_z;
    r.feed = shift_x;
    r.feed_scale = shift_z;
    r.kind[AXIS_A] = KIND_OFFSET;
  }
  // 4. The work offset of group 12.
  const int16_t g = modal_codes[GROUP_WORK_OFFSET];
  int16_t row = -1;
  if (g == 154) {
    // P is checked where the block itself programs G154. When G154 is merely still modal, the
    // g154_p stored earlier is used again and a P word for something else is left alone.
    if (block_group_counts[GROUP_WORK_OFFSET] > 0) {
      const int32_t p = word('P');
      if (!has('P') || p < 1 || p > 99) {
        // The alarm stops the run where the executor reaches it; nothing else of this block is built.
        clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
        queue_special_block(ALARM_P_DEFINITION_ERROR);
        return;
      }
      g154_p = int16_t(p);
    }
    row = int16_t(g154_p + 6);
    r.code = 154;
    // The code 154 does not tell which row is meant, so the row travels in feed. For G54 to G129
    // the executor works it out from the code.
    r.feed = row;
  } else {
    row = lathe_work_offset_row(g);
    if (row > 0) r.code = g;
  }
  if (row <= 0 || row > last_row) {
    // No work offset code: the block carries the tool term alone and keeps the row in effect.
    row = active_work_offset_row_lathe();
    r.feed = row;
    r.code = OFFSET_BLOCK_CODE;
  }
  // 5.
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) interp_work_offset[a] = -interp_row(row, a);
  // 6.
  r.centre_i = tool_offset_term[AXIS_X];
  r_value(r) = tool_offset_term[AXIS_Z];
  // Zero-based index for the executor, -1 for no offset: offset number 3 is sent as 2.
  j_value(r) = tool_offset_number > 0 ? int16_t(tool_offset_number - 1) : int16_t(-1);
  // 7.
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a)
    if (axis_selectable(a)) compute_axis_interp_offset(a);
  // Committed last, so that the executor finds a complete record.
  commit_motion_block();
}

// Fills the write slot for a G50 but does not commit it, unlike queue_offset_block. Returns 0, or
// the alarm number after queueing the alarm. X with U or Z with W is refused before the record is
// touched, so an axis is set by one of the two forms and not by both.
int16_t queue_position_set_block() {
  // 1.
  if ((has('X') && has('U')) || (has('Z') && has('W'))) {
    queue_special_block(ALARM_CONFLICTING_AXES);
    return ALARM_CONFLICTING_AXES;
  }
  // 2.
  motion_block_rec& r = write_block();
  r.code = 92;
  r.letter = 'G';
  // A negative value means that no spindle speed limit is given; execute_position_set applies a
  // limit from 0 up.
  r.value = -1;
  const bool tool_shift_form = yasnac_coordinates() && ((has('T') && !has('X') && !has('Z') && !has('U') && !has('W')) ||
                                                         modal_codes[GROUP_NONMODAL] == 51);
  if (tool_shift_form) {
    // 3. The YASNAC tool shift of G50 T5x (G51 cancels it).
    for (int16_t a : {AXIS_X, AXIS_Z}) {
      interp_position_shift[a] = 0;
      // With no tool shift selected (index -1) the shift becomes 0, which is how it is cancelled.
      interp_yasnac_tool_shift[a] = tool_shift_index >= 0 ? geometry(a, tool_shift_index) : 0;
      set_block_axis_word(a, KIND_POSITION_SET, interp_yasnac_tool_shift[a]);
      // Has to follow the new tool shift, which it reads, and come before the total, which reads
      // its result.
      compute_tool_offset_term(a);
      compute_axis_interp_offset(a);
    }
    // feed_scale tells the executor which form this is: 0 for the tool shift, -1 for the position
    // set.
    r.feed_scale = 0;
    r.feed = active_work_offset_row_lathe();
  } else {
    // 4. The position set: the current position reads the program value.
    compute_tool_offset_term(AXIS_X);
    compute_tool_offset_term(AXIS_Z);
    r.feed = active_work_offset_row_lathe();
    constexpr char letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
    for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
      if (!has(letters[a])) continue;
      int32_t v = word(letters[a]);
      if (block_words_in_tenths && a <= AXIS_Z) v = tenths_to_axis_units(v);
      v = radius_of(v, a);
      // Solves the total for the position shift so that axis_targets plus axis_offsets equals v.
      // Example with the other terms 0: target 50000, work offset term 20000 and v 1000 give a
      // shift of -69000; the total is then -49000 and the position reads 1000.
      interp_position_shift[a] = v - axis_targets[a] - interp_work_offset[a] - tool_offset_term[a] +
                                 (yasnac_coordinates() ? -interp_work_shift[a] : interp_work_shift[a]) -
                                 interp_profile_shift[a];
      // The equation above leaves row 0 out, yet the total subtracts it, so it must be 0. The
      // executor clears its table entry when the block runs.
      work_offset_copy[0][a] = 0;
      compute_axis_interp_offset(a);
      set_block_axis_word(a, KIND_POSITION_SET, interp_position_shift[a]);
    }
    auto incremental = [&](char letter, int16_t a) {
      if (!has(letter)) return;
      int32_t v = word(letter);
      if (block_words_in_tenths) v = tenths_to_axis_units(v);
      // U and W change the existing shift by the word's amount and do not look at the current
      // position. A U word goes through the diameter rule first.
      interp_position_shift[a] -= radius_of(v, a);
      work_offset_copy[0][a] = 0;
      compute_axis_interp_offset(a);
      set_block_axis_word(a, KIND_POSITION_SET, interp_position_shift[a]);
    };
    incremental('U', AXIS_X);
    incremental('W', AXIS_Z);
    r.feed_scale = -1;
  }
  // 5.
  r.centre_i = tool_offset_term[AXIS_X];
  r_value(r) = tool_offset_term[AXIS_Z];
  j_value(r) = tool_offset_index;
  return 0;
}

// --- executor side ---

int16_t select_work_offset_code(int16_t code) {
  const motion_block_rec& r = read_block();
  switch (code) {
    case 10: execute_g10_block(); break;
    case 92: execute_position_set(); break;
    case OFFSET_BLOCK_CODE: select_work_offset_row(int16_t(r.feed)); break;
    case 102: apply_g102_output(); break;
    case G52_COPY_CODE: apply_g52_shift_copy(); break;
    case 110:
    case 111: select_work_offset_row(int16_t(code - 103)); break;
    case 154:
      if (r.feed >= 7 && r.feed <= last_row) {
        g154_number = int16_t(r.feed - 6);
        select_work_offset_row(int16_t(r.feed));
      }
      break;
    default:
      if (code >= 53 && code <= 59) select_work_offset_row(int16_t(code - 53));
      else if (code >= 114 && code <= 129) select_work_offset_row(int16_t(code - 105));
      break;
  }
  return 0;
}

// Loads the row and the terms the current record carries, then rebuilds the totals. It depends on
// the record at the read index as well as on its argument, so it is valid just while a block that
// carries a tool term, or the G52 shift block, is being executed.
void select_work_offset_row(int16_t row) {
  const motion_block_rec& r = read_block();
  // 1. The finish-allowance shift a profile pass carries.
  // The block of a work offset code carries it too (its code is then the work offset's).
  if (r.letter == 'G' && r.kind[AXIS_A] == KIND_OFFSET) {
    exec_profile_shift[AXIS_X] = r.feed;
    exec_profile_shift[AXIS_Z] = r.feed_scale;
  }
  // 2. The tool term, but for the G52 shift block.
  if (!(r.code == G52_COPY_CODE && r.letter == 'G')) {
    // Taken from the record and not from tool_offset_term, because the interpreter may already
    // have moved on to a later tool offset.
    exec_tool_term[AXIS_X] = r.centre_i;
    exec_tool_term[AXIS_Z] = r.radius;
    active_offset_index_page = int16_t(r.centre_j);
  }
  // 3.
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    exec_work_offset[a] = -exec_row(row, a);
    if (axis_selectable(a)) compute_axis_total_offset(a);
  }
}

// Stores the new shifts first and selects the row afterwards, since the totals computed there
// include g92_offset. Selecting the row earlier would leave the totals on the old position shift.
void execute_position_set() {
  const motion_block_rec& r = read_block();
  if (r.feed_scale != 0) {
    // 1. The position set.
    bool any = false;
    for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
      if (r.kind[a] == 0) continue;
      g92_offset[a] = r.target[a];
      // Matches the clearing of row 0 in the interpreter's copy; the position shift was calculated
      // with that row at 0.
      work_offset_table[0][a] = 0;
      any = true;
    }
    if (any) renew_offset_check_word();
  } else {
    // 2. The YASNAC tool shift.
    for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
      if (r.kind[a] == 0) continue;
      // A tool shift replaces a position set, just as the interpreter zeroes its position shift in
      // the same form.
      g92_offset[a] = 0;
      exec_yasnac_tool_shift[a] = r.target[a];
    }
  }
  // 3.
  select_work_offset_row(int16_t(r.feed));
  // 4. G50 S: the spindle speed limit (the secondary spindle's too, unless a
  // vertical turning centre keeps its MAX SUBSPINDLE RPM).
  if (r.value >= 0) {
    spindle_speed_limit = r.value;
    subspindle_rpm_limit = (common_switch_4() & LCS4_VERT_TURNING_CENTER) ? par<LPAR_MAX_SUBSPINDLE_RPM>() : r.value;
  }
  // 5. The main spindle's speed mode sent again (constant surface speed
  // follows the limit by itself); the graphics simulation sends nothing.
  if (!(r.marks & MARK_CONSTANT_SURFACE_SPEED) && current_display != DISPLAY_GRAPHICS)
    execute_device_block(LDEVICE_MAIN_SPINDLE_MODE, -1);
}

// Stores the value as it comes, in the table's own unit. The interpreter's counterpart converts it
// before storing, because its copy is kept in axis units. Row 0 means the work shift here too, and
// a row outside the table is ignored.
void write_work_offset_at_execution(int16_t row, int16_t axis, int32_t value, bool incremental) {
  if (axis < 0 || axis >= offset_term_axes) return;
  if (value != 0 && (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET)) value = -value;
  if (row == 0) {
    common_work_offset[axis] = incremental ? common_work_offset[axis] + value : value;
    return;
  }
  if (row < 0 || row > last_row) return;
  work_offset_table[row][axis] = incremental ? work_offset_table[row][axis] + value : value;
}

// Uses the record's fields in its own way: radius -1 selects tool offsets, otherwise centre_j is a
// work offset row. For tool offsets centre_j is a zero-based index, and an index outside the table
// writes nothing. Markers on the single fields tell which values were programmed, so the other
// columns keep their contents.
void execute_g10_block() {
  const motion_block_rec& r = read_block();
  const int32_t type = r.centre_i;
  const int32_t mask = r.length_2;
  const int32_t index = r.centre_j;
  if (r.radius == -1) {
    // Tool offsets: L10 the geometry columns, L1/L11 the wear columns.
    if (index >= 0 && index < tool_offset_count) {
      // Any type other than L10 writes the wear columns.
      const bool geo = type == TYPE_GEOMETRY;
      // The values come in the stored unit (tenths).
      auto put = [&](int16_t column, int32_t value, int32_t bit) {
        tool_offset_table[column][index] = (mask & bit) ? tool_offset_table[column][index] + value : value;
      };
      if (r.kind[AXIS_X] == KIND_OFFSET) put(geo ? TOOL_X_GEOMETRY : TOOL_X_WEAR, r.target[AXIS_X], incremental_bits[0]);
      if (r.kind[AXIS_Z] == KIND_OFFSET) put(geo ? TOOL_Z_GEOMETRY : TOOL_Z_WEAR, r.target[AXIS_Z], incremental_bits[2]);
      if (r.feed_scale == -1) put(geo ? TOOL_RADIUS_GEOMETRY : TOOL_RADIUS_WEAR, r.value, incremental_r);
      if (r.spindle_feed_offset == -1) {
        const int32_t tip = (mask & incremental_tip) ? tool_tips[index] + r.spindle_feed_ratio : r.spindle_feed_ratio;
        // Held to 0 to 9 before narrowing to a byte: an old tip of 8 with an increment of 3 gives
        // 11 and is stored as 9, and a negative sum becomes 0.
        tool_tips[index] = uint8_t(tip < 0 ? 0 : tip > 9 ? 9 : tip);
      }
    }
  } else {
    for (int16_t a = AXIS_X; a <= AXIS_C; ++a)
      if (r.kind[a] == KIND_OFFSET) write_work_offset_at_execution(int16_t(index), a, r.target[a], (mask & incremental_bits[a]) != 0);
  }
  // Runs after the writes so that the check word covers the new table contents.
  renew_offset_check_word();
  clear_execution_wait_flags();
}

// --- reset, T word, display ---

void reset_offsets_from_tables() {
  // 1.
  for (int16_t row = 0; row <= last_row; ++row)
    for (int16_t a = 0; a < offset_term_axes; ++a) work_offset_copy[row][a] = work_offset_axis_value(row, a);
  // 2.
  const int16_t row = active_work_offset_row_lathe();
  // 3.
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    // The terms are set before compute_axis_total_offset sums them. Tool, profile and tool shift
    // terms drop to 0, while the position shift survives because g92_offset is kept.
    exec_work_offset[a] = -work_offset_axis_value(row, a);
    interp_work_offset[a] = exec_work_offset[a];
    exec_tool_term[a] = 0;
    tool_offset_term[a] = 0;
    exec_yasnac_tool_shift[a] = 0;
    interp_yasnac_tool_shift[a] = 0;
    exec_profile_shift[a] = 0;
    interp_profile_shift[a] = 0;
    interp_position_shift[a] = g92_offset[a];
    interp_work_shift[a] = stored_work_shift(a);
    compute_axis_total_offset(a);
    // Copying the executor's total is enough here, as both sides have just been given equal terms.
    axis_offsets[a] = work_offsets_in_effect[a];
  }
  // 4.
  tool_offset_index = -1;
  active_offset_index_page = -1;
}

// Does nothing for a block that is a YASNAC tool shift, whose T is not a turret station. A T0 that
// passes the number check turns no turret and causes no stop. After an index the setting can add
// an M00.
void apply_t_word(int16_t tool) {
  if (yasnac_g50_tool_shift_block()) return;
  if (check_turret_tool_number(tool) < 0) {
    queue_special_block(ALARM_INVALID_TOOL_NUMBER);
    return;
  }
  if (tool == 0) return;
  index_turret_to_tool(tool);
  if (get_setting(SETTING_M00_AFTER_M06) != 0) dispatch_m_code(0);
}

// The last two digits are the offset: 1203 gives 3 and 1200 gives 0, no offset. A value below 100
// is taken whole, so 12 gives 12. A negative word or a number above the table size returns the
// negated alarm.
int16_t offset_from_t_word(int32_t t) {
  if (t < 0) return int16_t(-ALARM_INVALID_TOOL_OFFSET);
  const int32_t n = t >= 100 ? t % 100 : t;
  return n <= tool_offset_count ? int16_t(n) : int16_t(-ALARM_INVALID_TOOL_OFFSET);
}

void format_work_offset_text(char* out, int16_t size, int16_t short_form) {
  if (out == nullptr || size <= 0) return;
  if (yasnac_coordinates()) {
    // Tool shifts are shown from T51 up, so index 0 reads T51; without a shift the text is T00.
    const int16_t t = tool_shift_index >= 0 ? int16_t(tool_shift_index + 51) : int16_t(0);
    std::snprintf(out, size_t(size), short_form ? " T%02d" : " T%02d)", t);
    return;
  }
  const int16_t g = modal_codes[GROUP_WORK_OFFSET];
  if (short_form) std::snprintf(out, size_t(size), " G%2d", g);
  else if (g == 154) std::snprintf(out, size_t(size), "G154 P%d)", g154_number);
  else std::snprintf(out, size_t(size), " G%2d)     ", g);
}

// Zeroes the terms but leaves both totals, the stored tables and g92_offset alone, so the totals
// stay old until they are computed again.
void reset_lathe_offset_words() {
  for (int16_t a = 0; a < offset_term_axes; ++a) {
    exec_work_offset[a] = 0;
    exec_tool_term[a] = 0;
    exec_profile_shift[a] = 0;
    exec_yasnac_tool_shift[a] = 0;
    interp_work_offset[a] = 0;
    interp_position_shift[a] = 0;
    tool_offset_term[a] = 0;
    interp_profile_shift[a] = 0;
    interp_yasnac_tool_shift[a] = 0;
    interp_work_shift[a] = 0;
  }
  // The zero-based indexes need -1 for none, because 0 is the first table entry.
  tool_offset_number = -1;
  tool_offset_index = -1;
  tool_shift_index = -1;
  pending_turret_tool = 0;
  g154_number = 0;
  active_offset_index_page = -1;
}
