// The diagnostics panels of the side-mount changers: the double-arm panel
// (types 5 and 6) and the cage changer's panel (type 10), drawn by
// show_tc_diagnostics on the diagnostics page and in the debug windows and by
// the side-mount recoveries above their prompts. Each panel samples its
// switches, outputs and state words at most every few ticks into a snapshot
// and redraws only the fields that changed; a panel not refreshed for a while,
// or a change of the recovery step, draws everything again with its labels.
// CNC thread (display task).
#include "toolchanger/cage_changer.h"

#include <cstring>

#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/units.h"
#include "offsets/pocket_table.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

// The tick that must be passed before the next sample is taken, not the tick of the last one. Both
// panels share it along with full_redraw, so a refresh of one also holds back sampling for the
// other.
int32_t side_mount_panel_refresh_tick;

namespace {

constexpr int32_t sample_ticks = 5;        // a new sample at most every this many ticks (plus one)
constexpr int32_t full_redraw_ticks = 25;  // no refresh for longer: everything is drawn again
constexpr int16_t PROMPT_DRAXO_INPUTS = 379, PROMPT_DRAXO_OUTPUTS = 380, PROMPT_DRAXO_STATES = 381,
                  PROMPT_TT_POS = 384;

// The cage changer's panel (type 10).
struct cage_panel_rec {
  // Both records need a field of this name, because snapshot_difference compares it by itself to
  // find a change of recovery step.
  int16_t step;
  int16_t pocket_down, pocket_up, tool_one, tool_in_pos, second_board, shuttle_home;
  int32_t carousel_type;
  int32_t carousel_position;
  int16_t draw_bar_open, draw_bar_closed, arm_at_stop, arm_at_origin, arm_at_clamp, air_door_open;
  int32_t arm_position;
  int16_t carousel_cw, carousel_ccw, unclamp, stage_fwd, stage_rev, air_blast;
  int16_t fg_state, tcr_state, bg_status, alarm_pointer, alarm_code, spindle_tool, current_pocket, current_tool,
      staging_tool, shuttle_tool;
};
// The records are compared and copied as raw bytes. Here 14 bytes of 16-bit fields are followed by
// 2 bytes of padding before the first 32-bit field, and the size counts them.
static_assert(sizeof(cage_panel_rec) == 72);

// The double-arm panel (types 5 and 6).
struct double_arm_panel_rec {
  int16_t changer_type;
  int16_t step;
  int16_t pocket_down, pocket_up, tool_one, tool_in_pos, second_board;
  int32_t carousel_type;
  int32_t carousel_position;
  int16_t draw_bar_open, draw_bar_closed, arm_at_stop, arm_at_origin, arm_at_clamp, air_door_open;
  int16_t arm_fwd, arm_rev;
  int32_t arm_position;
  int16_t carousel_cw, carousel_ccw, unclamp;
  int16_t fg_state, tcr_state, spindle_tool, current_pocket, current_tool;
};
// The same padding follows second_board here, so this record must also be cleared before it is
// filled.
static_assert(sizeof(double_arm_panel_rec) == 60);

// The "now" record holds the latest sample and the "shown" record what is on the screen; drawing
// compares the two field by field.
cage_panel_rec cage_now, cage_shown;
double_arm_panel_rec arm_now, arm_shown;
int16_t full_redraw = 1;          // 1: the next draw is a full one
int32_t previous_carousel_position;  // the servo carousel's position at the previous sample (both panels)

// Reduces the level to exactly 0 or 1, so that two different nonzero readings do not count as a
// change in the byte comparison.
int16_t in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0 ? 1 : 0; }
int16_t out(int16_t n) { return read_output(n) != 0 ? 1 : 0; }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool servo_carousel() { return par<PAR_CAROUSEL_TYPE>() == 2; }


int32_t axis_units(int16_t axis) {
  // An axis outside 0 to 9 gives position 0 instead of reading past the registers.
  if (axis < 0 || axis > 9) return 0;
  return counts_to_units(axis_position_regs[axis][1].load(std::memory_order_relaxed), axis);
}

// The fields both panels share.
struct common_signals {
  int16_t pocket_down, pocket_up, tool_one, tool_in_pos, second_board;
  int32_t carousel_type, carousel_position;
  int16_t draw_bar_open, draw_bar_closed, arm_at_stop, arm_at_origin, arm_at_clamp, air_door_open;
  int16_t carousel_cw, carousel_ccw, unclamp;
};

common_signals sample_common() {
  common_signals s{};
  // Down needs its switch active, which reads 0, and the solenoid output on; up needs the other
  // switch active and the output off. While the pocket travels both can show 0.
  s.pocket_down = !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR) ? 1 : 0;
  s.pocket_up = !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) ? 1 : 0;
  // The input reads 0 when active and is turned round here, so the panel shows 1 for a tool-one
  // position. The air door and the shuttle home flags are inverted in the same way.
  s.tool_one = in(INPUT_TOOL_ONE_IN_POS) ? 0 : 1;
  s.tool_in_pos = is_carousel_moving() == 0 ? 1 : 0;
  s.second_board = second_board_present.load(std::memory_order_relaxed) ? 1 : 0;
  s.carousel_type = par<PAR_CAROUSEL_TYPE>();
  s.carousel_position = servo_carousel() ? axis_units(carousel_axis) : 0;
  s.draw_bar_open = in(INPUT_DRAW_BAR_OPEN);
  s.draw_bar_closed = in(INPUT_DRAW_BAR_CLOSED);
  s.arm_at_stop = in(INPUT_ARM_AT_STOP);
  s.arm_at_origin = in(INPUT_ARM_AT_ORIGIN);
  s.arm_at_clamp = in(INPUT_ARM_AT_CLAMP);
  s.air_door_open = in(INPUT_APC_DOOR) ? 0 : 1;
  // A motor-driven carousel shows its direction straight from the two outputs. A servo carousel
  // does not use them, so its direction has to come from the movement since the last sample.
  if (!servo_carousel()) {
    s.carousel_cw = out(OUTPUT_ROTATE_TC_CW);
    s.carousel_ccw = out(OUTPUT_ROTATE_TC_CCW);
  } else if (get_carousel_axis_status() != 0) {
    // A falling position shows as CW: 90000 followed by 89500 sets carousel_cw. An unchanged
    // position counts as CCW while the axis status is nonzero; with a zero status both flags stay
    // 0.
    const bool decreased = s.carousel_position < previous_carousel_position;
    s.carousel_cw = decreased ? 1 : 0;
    s.carousel_ccw = decreased ? 0 : 1;
  }
  // Must come after the comparison above, or the position would be compared with itself and a
  // decrease could not show.
  previous_carousel_position = s.carousel_position;
  s.unclamp = out(OUTPUT_UNCLAMP_TOOL);
  return s;
}

int16_t current_pocket_tool() {
  const int16_t p = tc_current_pocket;
  // A pocket number outside the table gives tool 0, which protects the table read while the
  // current pocket is not valid.
  return p >= 0 && p < pocket_table_size ? pocket_tool_table[p] : int16_t(0);
}

// The signals both panels show, copied from one sample.
template <typename R>
void put_common(R& s, const common_signals& c) {
  // The two records place these fields among different neighbours, so they are copied one by one
  // by name and not as a block. A field added to common_signals must be added here as well, or the
  // panels keep it at 0.
  s.pocket_down = c.pocket_down;
  s.pocket_up = c.pocket_up;
  s.tool_one = c.tool_one;
  s.tool_in_pos = c.tool_in_pos;
  s.second_board = c.second_board;
  s.carousel_type = c.carousel_type;
  s.carousel_position = c.carousel_position;
  s.draw_bar_open = c.draw_bar_open;
  s.draw_bar_closed = c.draw_bar_closed;
  s.arm_at_stop = c.arm_at_stop;
  s.arm_at_origin = c.arm_at_origin;
  s.arm_at_clamp = c.arm_at_clamp;
  s.air_door_open = c.air_door_open;
  s.carousel_cw = c.carousel_cw;
  s.carousel_ccw = c.carousel_ccw;
  s.unclamp = c.unclamp;
}

void sample_cage(cage_panel_rec& s) {
  // Clearing the whole record also clears its padding. Without that, stray padding bytes could
  // make every sample look changed and be drawn again.
  std::memset(&s, 0, sizeof s);
  put_common(s, sample_common());
  // The recovery step is stored twice: this copy triggers the full redraw, while tcr_state is the
  // one printed in the states column.
  s.step = tc_recovery_step;
  s.shuttle_home = in(INPUT_SHUTTLE_AWAY) ? 0 : 1;
  s.arm_position = axis_units(side_mount_arm_axis());
  s.stage_fwd = out(OUTPUT_MOVE_TC_OUT);
  s.stage_rev = out(OUTPUT_MOVE_TC_IN);
  s.air_blast = out(OUTPUT_TOOL_CLEAN_BLAST);
  s.fg_state = get_fg_state();
  s.tcr_state = tc_recovery_step;
  s.bg_status = get_cage_bg_status();
  s.alarm_pointer = tc_alarm_pointer;
  s.alarm_code = tc_alarm_code;
  s.spindle_tool = tool_in_spindle.load(std::memory_order_relaxed);
  s.current_pocket = tc_current_pocket;
  s.current_tool = current_pocket_tool();
  s.staging_tool = staging_tool;
  s.shuttle_tool = shuttle_tool;
}

void sample_double_arm(double_arm_panel_rec& s) {
  // Cleared first for the sake of the padding and of the fields that do not apply to the type at
  // hand.
  std::memset(&s, 0, sizeof s);
  put_common(s, sample_common());
  const int16_t type = tool_changer_type();
  s.changer_type = type;
  s.step = tc_recovery_step;
  // Type 5 turns its arm with two motor outputs and type 6 with a servo axis. The values of the
  // other kind are held at 0 so that they never count as a change.
  s.arm_fwd = type == 5 ? out(OUTPUT_MOVE_TC_IN) : int16_t(0);
  s.arm_rev = type == 5 ? out(OUTPUT_MOVE_TC_OUT) : int16_t(0);
  s.arm_position = type == 6 ? axis_units(side_mount_arm_axis()) : 0;
  // Only the low 16 bits of the block argument are shown, so 0x00010005 appears as 5. The cage
  // panel takes this row from get_fg_state instead.
  s.fg_state = int16_t(tc_block_code_arg & 0xffff);
  s.tcr_state = tc_recovery_step;
  s.spindle_tool = tool_in_spindle.load(std::memory_order_relaxed);
  s.current_pocket = tc_current_pocket;
  s.current_tool = current_pocket_tool();
}

// "bytes_differ": 1 for any change, plus 100 when the step changed.
template <typename R>
int16_t snapshot_difference(const R& a, const R& b) {
  int16_t r = std::memcmp(&a, &b, sizeof a) != 0 ? 1 : 0;
  // A new step also changes the bytes, so the result is then 101, while any other change gives 1.
  // update_panel tells them apart by testing for more than 99.
  if (a.step != b.step) r = int16_t(r + 100);
  return r;
}

void heading(int16_t number, int16_t width, int16_t col, int16_t row) {
  print_text_field(get_heading_text(number), width, col, row, 0, 0);
}

void draw_state(int16_t col, int16_t row, int32_t value) {
  char text[16];
  // The fixed width of 5 pads with spaces, so 7 drawn after 1234 leaves no old digits behind.
  format_string(text, "%5d", int16_t(value));
  print_text_field(text, 5, col, row, 0, 0);
}

void draw_position(int16_t col, int16_t row, const char* format, int32_t value) {
  char text[24];
  // Positions are held in thousandths: 12345 is printed as 12.345.
  format_string(text, format, double(value) / 1000.0);
  print_text_field(text, 9, col, row, 0, 0);
}

// The labels of either panel (cage: the shuttle row, the three cage outputs
// and the cage's state rows).
void draw_labels(bool cage, int16_t type, int16_t L, int16_t T) {
  // The columns start at L, L + 19, L + 38 and L + 57. The draw functions place their values by
  // the same offsets, so labels and values must be moved together.
  print_text_field(get_prompt_text(PROMPT_DRAXO_INPUTS), 12, L, T, 1, 0);
  print_text_field(get_prompt_text(PROMPT_DRAXO_OUTPUTS), 13, int16_t(L + 38), T, 1, 0);
  print_text_field(get_prompt_text(PROMPT_DRAXO_STATES), 12, int16_t(L + 57), T, 1, 0);
  const int16_t first[] = {20, 21, 22, 23, 24, 25};
  // The sixth row is the shuttle, which only the cage changer has.
  for (int16_t i = 0; i < (cage ? 6 : 5); ++i) {
    if (first[i] == 22 && servo_carousel()) continue;  // the carousel's angle stands there
    heading(first[i], 15, L, int16_t(T + 1 + i));
  }
  for (int16_t i = 0; i < 6; ++i) heading(int16_t(26 + i), 15, int16_t(L + 19), int16_t(T + 1 + i));
  int16_t row = int16_t(T + 1);
  // Type 5 uses the first two output rows for its arm motor. Otherwise those rows hold the arm
  // position label and its value below it. Either way row ends at T + 3, where the carousel
  // outputs begin.
  if (type == 5 && !cage) {
    heading(32, 15, int16_t(L + 38), row++);
    heading(33, 15, int16_t(L + 38), row++);
  } else {
    print_text_field(get_prompt_text(PROMPT_TT_POS), 3, int16_t(L + 39), row, 0, 0);
    row = int16_t(row + 2);
  }
  const int16_t outputs[] = {34, 35, 36, 37, 38, 39};
  for (int16_t i = 0; i < (cage ? 6 : 3); ++i) heading(outputs[i], 15, int16_t(L + 38), row++);
  // The order must match the states array in draw_cage_panel. Headings 48 and 49 stand in the
  // middle because the alarm pointer and alarm code are printed fourth and fifth.
  const int16_t cage_states[] = {40, 41, 42, 48, 49, 43, 44, 45, 46, 47};
  const int16_t arm_states[] = {40, 41, 43, 44, 45};
  const int16_t* states = cage ? cage_states : arm_states;
  for (int16_t i = 0; i < (cage ? 10 : 5); ++i) heading(states[i], 13, int16_t(L + 57), int16_t(T + 1 + i));
}

template <size_t N>
void draw_flags(int16_t col, int16_t T, const int16_t (&now)[N], const int16_t (&was)[N], bool full, int16_t skip_row = -1) {
  // Flag i goes to row T + 1 + i, so the position in the array decides which label it stands
  // beside. With skip_row at -1 no row is left out.
  for (size_t i = 0; i < N; ++i) {
    if (int16_t(i) == skip_row) continue;
    if (full || now[i] != was[i]) draw_flag_cell(col, int16_t(T + 1 + i), now[i]);
  }
}

// What both panels show alike: the servo carousel's angle (in the first
// column, where the tool-one row would be) and the column of draw-bar, arm
// and air-door switches.
template <typename R>
void draw_carousel_and_arm_switches(const R& n, const R& o, int16_t L, int16_t T, bool full) {
  // Row T + 3 is where flag 2, the tool-one flag, would stand. Both callers skip that flag for a
  // servo carousel, so the angle is not overwritten.
  if (n.carousel_type == 2 && (full || n.carousel_position != o.carousel_position))
    draw_position(int16_t(L + 2), int16_t(T + 3), " %5.3f", n.carousel_position);
  // The order follows headings 26 to 31 as drawn by draw_labels.
  const int16_t second[] = {n.draw_bar_open, n.draw_bar_closed, n.arm_at_stop, n.arm_at_origin, n.arm_at_clamp,
                            n.air_door_open};
  const int16_t second_was[] = {o.draw_bar_open, o.draw_bar_closed, o.arm_at_stop, o.arm_at_origin, o.arm_at_clamp,
                                o.air_door_open};
  draw_flags(int16_t(L + 35), T, second, second_was, full);
}

void draw_cage_panel(bool full) {
  const int16_t L = tc_panel_left_col(), T = tc_panel_top_row();
  const cage_panel_rec& n = cage_now;
  const cage_panel_rec& o = cage_shown;
  // Labels are drawn only on a full pass; later passes touch just the values that differ.
  if (full) draw_labels(true, 10, L, T);
  const bool servo = n.carousel_type == 2;
  const int16_t first[] = {n.pocket_down, n.pocket_up, n.tool_one, n.tool_in_pos, n.second_board, n.shuttle_home};
  const int16_t first_was[] = {o.pocket_down, o.pocket_up, o.tool_one, o.tool_in_pos, o.second_board, o.shuttle_home};
  draw_flags(int16_t(L + 16), T, first, first_was, full, servo ? int16_t(2) : int16_t(-1));
  draw_carousel_and_arm_switches(n, o, L, T, full);
  if (full || n.arm_position != o.arm_position) draw_position(int16_t(L + 40), int16_t(T + 2), "%5.3f", n.arm_position);
  const int16_t outs[] = {n.carousel_cw, n.carousel_ccw, n.unclamp, n.stage_fwd, n.stage_rev, n.air_blast};
  const int16_t outs_was[] = {o.carousel_cw, o.carousel_ccw, o.unclamp, o.stage_fwd, o.stage_rev, o.air_blast};
  // Passing T + 2 puts the first flag on row T + 3, level with the carousel CW label.
  draw_flags(int16_t(L + 54), int16_t(T + 2), outs, outs_was, full);
  const int16_t states[] = {n.fg_state, n.tcr_state, n.bg_status, n.alarm_pointer, n.alarm_code,
                            n.spindle_tool, n.current_pocket, n.current_tool, n.staging_tool, n.shuttle_tool};
  const int16_t states_was[] = {o.fg_state, o.tcr_state, o.bg_status, o.alarm_pointer, o.alarm_code,
                                o.spindle_tool, o.current_pocket, o.current_tool, o.staging_tool, o.shuttle_tool};
  // Ten rows, one for each cage state heading; both arrays and the heading list must keep the same
  // length and order.
  for (int16_t i = 0; i < 10; ++i)
    if (full || states[i] != states_was[i]) draw_state(int16_t(L + 71), int16_t(T + 1 + i), states[i]);
}

void draw_double_arm_panel(bool full) {
  const int16_t L = tc_panel_left_col(), T = tc_panel_top_row();
  const double_arm_panel_rec& n = arm_now;
  const double_arm_panel_rec& o = arm_shown;
  if (full) draw_labels(false, n.changer_type, L, T);
  const bool servo = n.carousel_type == 2;
  const int16_t first[] = {n.pocket_down, n.pocket_up, n.tool_one, n.tool_in_pos, n.second_board};
  const int16_t first_was[] = {o.pocket_down, o.pocket_up, o.tool_one, o.tool_in_pos, o.second_board};
  draw_flags(int16_t(L + 16), T, first, first_was, full, servo ? int16_t(2) : int16_t(-1));
  draw_carousel_and_arm_switches(n, o, L, T, full);
  // Type 5 shows two flags on rows T + 1 and T + 2, where type 6 has a label and the servo arm
  // position.
  if (n.changer_type == 5) {
    const int16_t arm[] = {n.arm_fwd, n.arm_rev};
    const int16_t arm_was[] = {o.arm_fwd, o.arm_rev};
    draw_flags(int16_t(L + 54), T, arm, arm_was, full);
  } else if (n.changer_type == 6 && (full || n.arm_position != o.arm_position)) {
    draw_position(int16_t(L + 40), int16_t(T + 2), "%5.3f", n.arm_position);
  }
  const int16_t outs[] = {n.carousel_cw, n.carousel_ccw, n.unclamp};
  const int16_t outs_was[] = {o.carousel_cw, o.carousel_ccw, o.unclamp};
  draw_flags(int16_t(L + 54), int16_t(T + 2), outs, outs_was, full);
  const int16_t states[] = {n.fg_state, n.tcr_state, n.spindle_tool, n.current_pocket, n.current_tool};
  const int16_t states_was[] = {o.fg_state, o.tcr_state, o.spindle_tool, o.current_pocket, o.current_tool};
  for (int16_t i = 0; i < 5; ++i)
    if (full || states[i] != states_was[i]) draw_state(int16_t(L + 71), int16_t(T + 1 + i), states[i]);
}

// The refresh of either panel: sample, compare, draw.
template <typename R>
void update_panel(R& now_rec, R& shown_rec, void (*sample)(R&), void (*draw)(bool)) {
  const int32_t t = now();
  // With a sample at tick 100 the stored tick is 105, so a gap counts as too long from tick 131
  // on. The panel may have been replaced on the screen by then, so labels and values are all drawn
  // again.
  if (t - side_mount_panel_refresh_tick > full_redraw_ticks) full_redraw = 1;
  int16_t changed = 0;
  // After that sample at 100 the next is taken at 106. Calls in between leave changed at 0 and
  // normally draw nothing.
  if (t > side_mount_panel_refresh_tick) {
    side_mount_panel_refresh_tick = t + sample_ticks;
    sample(now_rec);
    changed = snapshot_difference(now_rec, shown_rec);
    if (changed > 99) full_redraw = 1;
  }
  // A full redraw can be due without a new sample; it then draws the values of the last one.
  if (changed != 0 || full_redraw != 0) {
    draw(full_redraw != 0);
    // Copied only after drawing, since the draw functions need the old values to find what
    // changed.
    std::memcpy(&shown_rec, &now_rec, sizeof shown_rec);
    full_redraw = 0;
  }
}

}  // namespace

void draw_flag_cell(int16_t col, int16_t row, int16_t flag) { print_text_field(flag ? "1" : "0", 1, col, row, 0, 0); }

void update_cage_diagnostics_panel() { update_panel(cage_now, cage_shown, sample_cage, draw_cage_panel); }
void update_side_mount_diagnostics_panel() {
  update_panel(arm_now, arm_shown, sample_double_arm, draw_double_arm_panel);
}

void show_cage_changer_diagnostics() { update_cage_diagnostics_panel(); }
void show_side_mount_diagnostics() { update_side_mount_diagnostics_panel(); }

// Clearing the tick allows a sample as soon as the counter is above 0, and full_redraw makes that
// first draw bring its labels.
void reset_side_mount_panel_words() {
  side_mount_panel_refresh_tick = 0;
  full_redraw = 1;
  previous_carousel_position = 0;
  std::memset(&cage_now, 0, sizeof cage_now);
  std::memset(&cage_shown, 0, sizeof cage_shown);
  std::memset(&arm_now, 0, sizeof arm_now);
  std::memset(&arm_shown, 0, sizeof arm_shown);
}

int16_t tc_panel_top_row() {
  // The debug windows need the panel three rows lower than the other pages.
  return current_display == DISPLAY_DEBUG_1 || current_display == DISPLAY_DEBUG_2 ? int16_t(5) : int16_t(2);
}

int16_t tc_panel_left_col() {
  // The recovery counts whether it is seen as the display or as the page. It shifts the panel two
  // columns to the right but, unlike the debug windows, does not lower it.
  const bool framed = current_display == DISPLAY_DEBUG_1 || current_display == DISPLAY_DEBUG_2 ||
                      current_display == DISPLAY_TC_RECOVERY || current_page == PAGE_TC_RECOVERY;
  return framed ? int16_t(2) : int16_t(0);
}
