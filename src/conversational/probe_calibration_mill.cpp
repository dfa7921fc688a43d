// The TOOL PROBE CALIBRATION and WORK PROBE CALIBRATION tabs of the SETUP
// strip (MILL, present while KWZ PROBE is set): field grids whose values go
// into the macro variables the calibration programs read (and, for the work
// probe's full form, into a work offset and the spindle tool's length), the
// F1 position capture, the ready rule, and CYCLE START handing the program
// call to MDI. The work probe's full form also takes a measuring point in its
// probing window between two starts. The program end step marks the shown
// calibration COMPLETED. CNC thread inside the display task.
#include <cmath>
#include <cstdint>

#include "conversational/conversational.h"
#include "conversational/diagrams.h"
#include "conversational/field_slots.h"
#include "conversational/pictures.h"
#include "conversational/probing.h"
#include "conversational/template_kit_mill.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/run_tracking.h"
#include "offsets/offset_tables.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "program/tokenizer.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// --- tool probe calibration ---
int32_t tool_probe_cal_z, tool_probe_cal_x, tool_probe_cal_y;
// The offset number names both the row of the tool table that LENGTH and DIAMETER are written to
// and the H word of the calibration call.
int32_t tool_probe_cal_offset, tool_probe_cal_length, tool_probe_cal_diameter;
// The word behind the CALIBRATION cell, 0 for INCOMPLETE and 1 for COMPLETED. It is a display
// copy, refreshed from the status word on every ordinary pass of the tab.
int16_t tool_probe_cal_state;
// The master of the completion state: it is read from #500 on entry, set to 1 when the program
// ends, set to 0 by an edit or a start, and written back to #500 on each pass. A change made to
// the state word alone would be lost on the next pass.
int16_t tool_probe_cal_status;
// Holds -1 while all six values are non-zero, else 0.
int16_t tool_probe_cal_ready;
// Non-zero until the fields are first set up. That first setup takes the offset number from the
// spindle, so later entries keep what the operator typed.
int16_t tool_probe_cal_first_entry = -1;
// Indexed by tool_slot. The slot number of the focus is found by pointer subtraction from this
// array, so its order must stay that of the enum.
conv_field_slot_rec tool_probe_cal_fields[tool_probe_cal_slot_count];
template_screen_rec tool_probe_cal_screen;

// --- work probe calibration ---
int32_t work_probe_cal_work_offset = 54;
int32_t work_probe_cal_x, work_probe_cal_y, work_probe_cal_z;
int32_t work_probe_cal_tool_length, work_probe_cal_shim, work_probe_cal_probe_length;
// The depth is relative to the recorded Z position, not a machine position, and it is made
// negative before it goes into the program.
int32_t work_probe_cal_ball_diameter, work_probe_cal_master_diameter, work_probe_cal_depth;
// 0 measures the outside of the master, 1 the inside. At 1 the program call also carries the
// measuring depth.
int16_t work_probe_cal_inner;
int16_t work_probe_cal_state;
int16_t work_probe_cal_status;
int16_t work_probe_cal_ready;
// Step of the full form's sequence: 0 before a start, 1 after the first start, 2 after the second,
// 3 once the point handler has taken the start key that phase 2 raises by itself. A CYCLE START in
// the point handler at any step but 2 brings it back to 0. The short form leaves it at 0.
int16_t work_probe_cal_phase;
int16_t work_probe_cal_first_entry = -1;
int32_t work_probe_cal_point_x, work_probe_cal_point_y;
// 0 selects the point's X and 1 its Y. The same number serves as the axis number when F1 reads the
// position.
int16_t work_probe_cal_point_field;
conv_field_slot_rec work_probe_cal_fields[work_probe_cal_slot_count];
template_screen_rec work_probe_cal_screen;

namespace {

using namespace template_kit;

constexpr int16_t colour_point_focus = 71;
constexpr int16_t colour_plain = 7;
constexpr int16_t colour_focus = 71;  // the focused value's dimension in the picture
constexpr int16_t setup_tab_index = 1;  // SETUP in the top strip

const char* const ready_hint = "Press CYCLE START to begin calibration.";
const char* const not_zeroed_hint = "The mill needs to be zeroed before the probe can be calibrated.";
const char* const incomplete_help = "More information is required before calibration can be started.";

// These numbers index tool_defs, tool_widgets, tool_probe_cal_fields and tool_values alike, so a
// new slot has to be added to all of them in the same place. TS_CALIBRATION stays last because
// tool_values has no entry for it.
enum tool_slot : int16_t { TS_Z, TS_X, TS_Y, TS_OFFSET, TS_LENGTH, TS_DIAMETER, TS_CALIBRATION };
// X, Y and Z must stay next to each other and in this order, since F1 takes the axis number as
// slot minus WS_X. The order also has to match work_full_defs and work_values, and the links in
// both forms' tables are these numbers written out.
enum work_slot : int16_t {
  WS_WORK_OFFSET, WS_X, WS_Y, WS_Z, WS_TOOL_LENGTH, WS_SHIM, WS_PROBE_LENGTH, WS_BALL,
  WS_MASTER, WS_CALIBRATION, WS_INNER, WS_DEPTH
};

// One widget for each slot with the same index; fill_slot stores its address in the slot, so these
// arrays must live as long as the slots do.
input_field_rec tool_widgets[tool_probe_cal_slot_count];
input_field_rec work_widgets[work_probe_cal_slot_count];

// One field of a calibration grid: the label, its cell, the unit (0 a
// two-state choice) and the slots the four cursor keys lead to.
struct cal_field {
  const char* label;
  // Text columns and rows of the cell's two opposite corners.
  int16_t col0, row0, col1, row1;
  int16_t unit;
  const char* help;
  // Slot indexes, not pointers. fill_slot turns them into addresses inside the slot array it is
  // filling, so they must be below that array's count.
  int16_t up, down, left, right;
};

constexpr int16_t UNIT_CHOICE = 0;

// Down runs through all seven slots and back to the first, 0-1-2-3-4-5-6-0, and up runs the other
// way. Left and right both jump to the other column, so from X POSITION (1) either key reaches
// LENGTH (4) and from there either key returns. CALIBRATION leads sideways to itself.
const cal_field tool_defs[tool_probe_cal_slot_count] = {
    {"Z POSITION", 1, 3, 15, 4, UNIT_LENGTH,
     "Jog the Z-axis down until just above the table probe. Press F1 to record this position.", 6, 1, 3, 3},
    {"X POSITION", 1, 7, 15, 8, UNIT_LENGTH,
     "Jog the X-axis to a center position above the table probe. Press F1 to record this position.", 0, 2, 4, 4},
    {"Y POSITION", 1, 11, 15, 12, UNIT_LENGTH,
     "Jog the Y-axis to a center position above the table probe. Press F1 to record this position.", 1, 3, 5, 5},
    {"TOOL OFFSET", 17, 3, 31, 4, UNIT_NUMBER,
     "Enter the tool offset number or tool number. Press ENTER to record the value.", 2, 4, 0, 0},
    {"LENGTH", 17, 7, 31, 8, UNIT_LENGTH,
     "Enter the length of the calibration bar. Must be a positive number. Press ENTER to record the value.", 3, 5, 1, 1},
    {"DIAMETER", 17, 11, 31, 12, UNIT_LENGTH,
     "Enter the diameter of the calibration bar. Must be a positive number. Press ENTER to record this value.", 4, 6, 2, 2},
    {"CALIBRATION", 17, 15, 31, 16, UNIT_CHOICE, incomplete_help, 5, 0, 6, 6},
};
// Takes the place of DIAMETER when offsets are measured as radii. The number is stored as typed in
// the same word, and #169 tells the program how to read it.
const char* const radius_label = "RADIUS";
const char* const radius_help =
    "Enter the radius of the calibration bar. Must be a positive number. Press ENTER to record this value.";

// The full form's twelve slots in memory order.
const cal_field work_full_defs[work_probe_cal_slot_count] = {
    {"WORK OFFSET", 1, 3, 15, 4, UNIT_NUMBER, "Enter the Work Offset to be used during calibration.", 9, 1, 8, 4},
    {"X POSITION", 1, 7, 15, 8, UNIT_LENGTH,
     "Use an indicator to indicate the X axes location of the master cal. cube/ring. Press F1.", 0, 2, 10, 5},
    {"Y POSITION", 1, 11, 15, 12, UNIT_LENGTH,
     "Use an indicator to indicate the Y axes location of the master cal. cube/ring. Press F1.", 1, 3, 11, 6},
    {"Z POSITION", 1, 15, 15, 16, UNIT_LENGTH,
     "Place a shim on the Z surface of the cal. ring. Jog the Z-axis down until you touch the shim. Press F1.", 2, 4, 9,
     7},
    {"TOOL LENGTH", 17, 3, 31, 4, UNIT_LENGTH,
     "Enter the length of the calibration bar. Press ENTER to record the length.", 3, 5, 0, 8},
    {"SHIM", 17, 7, 31, 8, UNIT_LENGTH,
     "Enter the thickness of the shim that is being used far calibration. Press ENTER to record this value.", 4, 6, 1,
     10},
    {"PROBE LENGTH", 17, 11, 31, 12, UNIT_LENGTH,
     "Enter the approximate length of the work probe that is being calibrated. Press ENTER to record this value", 5, 7,
     2, 11},
    {"BALL DIAMETER", 17, 15, 31, 16, UNIT_LENGTH,
     "Enter the diameter of the ball on the work probe. Press ENTER to record this value.", 6, 8, 3, 9},
    {"CAL MASTER DIA", 33, 3, 49, 4, UNIT_LENGTH,
     "Enter the diameter of the calibration ring. Press ENTER to record this value.", 7, 10, 4, 0},
    {"CALIBRATION", 33, 15, 49, 16, UNIT_CHOICE, incomplete_help, 11, 0, 7, 3},
    {"OD/ID MEASURE ", 33, 7, 49, 8, UNIT_CHOICE, "Enter '0' for OD measuring or '1' for ID measuring.", 8, 11, 10, 10},
    {"MEASURE DEPTH", 33, 11, 49, 12, UNIT_LENGTH,
     "If measuring ID then jog the Z axes down to point to measure and press F1 to record position.", 10, 9, 6, 2},
};

// The short form: slot, cell and links (left and right lead to the same slot).
struct short_field {
  // A work_slot number. Label, help and unit are taken from that row of work_full_defs, so a text
  // changed there changes in both forms.
  int16_t slot;
  int16_t col0, row0, col1, row1;
  int16_t up, down, side;
};
// Seven of the twelve slots, keeping the numbers they have in the full form. The down chain is
// 3-4-5-6-7-8-9-3, and the side links pair 3 with 6, 4 with 7 and 5 with 8. No link may lead to a
// slot missing here, because that slot is left empty and has no widget.
const short_field work_short_defs[] = {
    {WS_Z, 1, 3, 15, 4, 9, 4, 6},           {WS_TOOL_LENGTH, 1, 7, 15, 8, 3, 5, 7},
    {WS_SHIM, 1, 11, 15, 12, 4, 6, 8},      {WS_PROBE_LENGTH, 17, 3, 33, 4, 5, 7, 3},
    {WS_BALL, 17, 7, 33, 8, 6, 8, 4},       {WS_MASTER, 17, 11, 33, 12, 7, 9, 5},
    {WS_CALIBRATION, 17, 15, 33, 16, 8, 3, 9},
};
const char* const short_ready_inch =
    "Position probe 0.3 inches above the center of Calibration Master. Press CYCLE START to begin calibration.";
const char* const short_ready_metric =
    "Position probe 7.62 mm above the center of Calibration Master. Press CYCLE START to begin calibration.";

// In tool_slot order and one entry short: the CALIBRATION slot shows a 16-bit word that does not
// fit this table, so it must not be looked up here.
int32_t* const tool_values[tool_probe_cal_slot_count - 1] = {&tool_probe_cal_z,      &tool_probe_cal_x,
                                                             &tool_probe_cal_y,      &tool_probe_cal_offset,
                                                             &tool_probe_cal_length, &tool_probe_cal_diameter};
// In work_slot order. The two null entries are CALIBRATION and OD/ID MEASURE, whose words are 16
// bits wide; setup_work_probe_cal_fields supplies their addresses itself.
int32_t* const work_values[work_probe_cal_slot_count] = {
    &work_probe_cal_work_offset,   &work_probe_cal_x,     &work_probe_cal_y,           &work_probe_cal_z,
    &work_probe_cal_tool_length,   &work_probe_cal_shim,  &work_probe_cal_probe_length, &work_probe_cal_ball_diameter,
    &work_probe_cal_master_diameter, nullptr,             nullptr,                     &work_probe_cal_depth};

bool radius_setting() { return get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0; }
// Any parameter value other than 1 gives the short form. It is read afresh on each call, while the
// slots keep the form they were built for until the tab is entered again.
bool full_form() { return par<PAR_KWZ_PROBE>() == 1; }

// --- macro variables ---

void set_macro(int32_t n, float value) { write_macro_variable(n, value); }
// The division is done in double and narrowed once at the end. With a unit scale of 10000, 12500
// units become 1.25.
void set_macro_units(int32_t n, int32_t units) { set_macro(n, float(double(units) / unit_scale())); }

// A macro variable in axis units; a value that is not finite or does not fit
// 32 bits gives 0 (a macro may leave anything there).
int32_t macro_in_units(int32_t n) {
  float v = 0;
  if (read_macro_variable(n, &v) != 0) return 0;
  // Rounding undoes the float's error: with a scale of 10000, a stored 0.1 gives slightly more
  // than 1000 and comes back as exactly 1000. Plain truncation could lose a unit and make the
  // value look changed.
  const double units = std::nearbyint(double(v) * double(unit_scale()));
  // The test has to come before the cast, because converting a NaN or an out-of-range double to an
  // integer is undefined in C++.
  if (!std::isfinite(units) || units > double(INT32_MAX) || units < double(INT32_MIN)) return 0;
  return int32_t(units);
}

// A calibration status from #500 or #501: its whole number when that is 0 or 1, else 0.
int16_t macro_status(int32_t n) {
  float v = 0;
  if (read_macro_variable(n, &v) != 0 || !std::isfinite(v)) return 0;
  // The fraction is dropped first, so 1.7 counts as completed while 0.9, 2 and -1 all give 0.
  const double whole = std::trunc(double(v));
  return whole == 1.0 ? int16_t(1) : int16_t(0);
}

// The geometry of a tool in its table; a tool outside the table is left alone.
void set_tool_geometry(int32_t tool, int16_t column, int32_t value) {
  // Tools count from 1 and table rows from 0, so tool 1 is row 0. Tool 0 is turned away here,
  // which lets callers pass the spindle's tool number unchecked.
  if (tool < 1 || tool > tool_offset_count) return;
  tool_offset_table[column][tool - 1] = value;
  // The check word is renewed right after the write so that it covers the new table contents.
  renew_offset_check_word();
}

// --- the shared pieces of both grids ---

void fill_slot(conv_field_slot_rec* slots, input_field_rec* widgets, int16_t i, const char* label, const char* help,
               int16_t col0, int16_t row0, int16_t col1, int16_t row1, int16_t unit, void* value, int16_t up,
               int16_t down, int16_t left, int16_t right) {
  input_field_rec* w = &widgets[i];
  // The reset comes first because the widget may still carry a kind, choices or a label from an
  // earlier setup. For the same reason choice texts have to be set after this call.
  reset_input_widget(w);
  w->label = label;
  set_rect(&w->col0, col0, row0, col1, row1);
  w->value = value;
  if (unit == UNIT_CHOICE) {
    w->kind = INPUT_KIND_CHOICE;
    w->choice_count = 2;
  } else {
    // A length field gets its inch or metric kind when the slots are built, so the kind follows
    // the mode in force at tab entry.
    w->kind = unit == UNIT_LENGTH ? (metric_mode() ? KIND_METRIC_LENGTH : UNIT_LENGTH) : unit;
  }
  // The two null members are the ready hints. Both setup functions fill them in afterwards for
  // CALIBRATION, the one slot whose help depends on the ready flag.
  slots[i] = {w, SLOT_NUMBER, help, nullptr, nullptr, &slots[up], &slots[down], &slots[left], &slots[right]};
}

// The first text belongs to value 0 and the second to value 1. A text longer than the choice
// buffer is cut and still terminated.
void set_choices(input_field_rec* w, const char* first, const char* second) {
  std::snprintf(w->choices[0], input_field_choice_size, "%s", first);
  std::snprintf(w->choices[1], input_field_choice_size, "%s", second);
}

// Cleared slots have no widget and are passed over, so callers can draw the whole array or a
// single slot without asking which form is shown.
void draw_slot(const conv_field_slot_rec* slot, bool focused) {
  if (slot && slot->widget && slot->kind == SLOT_NUMBER)
    draw_input_field_widget(static_cast<input_field_rec*>(slot->widget), focused ? -1 : 0);
}

// Expects conv_current_slot to be set already, as the focused cell is found by comparing
// addresses.
void draw_all(conv_field_slot_rec* slots, int16_t count) {
  for (int16_t i = 0; i < count; ++i) draw_slot(&slots[i], &slots[i] == conv_current_slot);
}

// Away from the page the operator is shown how to activate the tabs in place of the field's help.
void show_help(const char* text) {
  if (on_page())
    show_hint_text(text ? text : "", -1);
  else
    show_activate_tabs_hint();
}

// A key handled: every key but CYCLE START is used up; the focus moves to
// target (drawn focused, with picture and help, after the ready rule).
void end_key(int16_t key, conv_field_slot_rec* target) {
  // CYCLE START has to survive the key step, because the start function at the end of the same
  // pass looks for it in conversational_key.
  if (key != KSTART) conversational_key = 0;
  // The old cell is redrawn unfocused here, and show_focus draws the new one later in the pass. A
  // link that leads back to the same slot, or no target at all, changes nothing.
  if (target && target != conv_current_slot) {
    draw_slot(conv_current_slot, false);
    conv_current_slot = target;
  }
}

// After the keys and the ready rule: a new focus drawn with its picture and
// help; on CALIBRATION the help also follows a change of the ready flag.
void show_focus(const conv_field_slot_rec* before, const conv_field_slot_rec* calibration, bool ready_changed,
                void (*picture)(const conv_field_slot_rec*), void (*help)(const conv_field_slot_rec*)) {
  // The comparison is with the focus as it stood before the keys, so several changes within one
  // pass still give one redraw of the picture.
  if (conv_current_slot != before) {
    draw_slot(conv_current_slot, true);
    picture(conv_current_slot);
    help(conv_current_slot);
  } else if (conv_current_slot == calibration && ready_changed) {
    help(conv_current_slot);
  }
}

// CYCLE START of a calibration: taken with no alarm listed and the values
// ready, refused while a program cycle stands held by the door (unless #3004
// lets feed hold pass) or at a single-block stop. Taken, #169 tells the
// program whether the offsets hold radii (1) or diameters (2).
bool start_allowed(int16_t ready) {
  // All three conditions must hold before the cycle state is looked at. The ready flag passed in
  // is the one worked out earlier in the same pass.
  if (conversational_key != KSTART || alarm_count != 0 || !ready) return false;
  // These two refusals apply while a program cycle is active; a stop flag without an active cycle
  // does not block the start.
  if (is_program_cycle_active() != 0) {
    const bool hold_suppressed = (run_mode_marks & 0x4) != 0;  // #3004 bit 0x2
    if ((door_hold_active != 0 && !hold_suppressed) || single_block_stop.load() != 0) return false;
  }
  // Written after the last refusal, so a start that is turned away here leaves #169 as it was.
  set_macro(169, radius_setting() ? 1.0f : 2.0f);
  return true;
}

// The lines into a fresh MDI program; false (WAIT OR RESET) while the machine is busy.
bool hand_to_mdi(char (*lines)[template_line_size], int16_t count) {
  // Tested before MDI is entered, so a refusal leaves the MDI program alone. The key is used up,
  // which keeps the same press from being tried again on the next pass.
  if (is_machine_busy()) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), -1);
    conversational_key = 0;
    return false;
  }
  // MDI must be entered before the first line is appended, and the pointers are recomputed once
  // after the last line, when the program text is whole.
  enter_mdi_for_template_run();
  for (int16_t i = 0; i < count; ++i) append_template_line(lines[i]);
  recompute_program_pointers();
  return true;
}

// Pictures start from a cleared area in colour 7. They switch to the focus colour for the
// dimension alone and go back to 7 at the end.
void picture_frame() {
  clear_picture_area();
  set_colour(7);
}

// The spindle nose with a tool holder, its lower edge at (x, y).
void draw_spindle(int16_t x, int16_t y) {
  // The body is 40 wide and 22 high, and below it the holder narrows from 24 to 12 over the last
  // 18. With y = 78 the top edge lies at 38.
  draw_line(int16_t(x - 20), int16_t(y - 40), int16_t(x + 20), int16_t(y - 40));
  draw_line(int16_t(x - 20), int16_t(y - 40), int16_t(x - 20), int16_t(y - 18));
  draw_line(int16_t(x + 20), int16_t(y - 40), int16_t(x + 20), int16_t(y - 18));
  draw_line(int16_t(x - 20), int16_t(y - 18), int16_t(x + 20), int16_t(y - 18));
  draw_line(int16_t(x - 12), int16_t(y - 18), int16_t(x - 6), y);
  draw_line(int16_t(x + 12), int16_t(y - 18), int16_t(x + 6), y);
  draw_line(int16_t(x - 6), y, int16_t(x + 6), y);
}

// A vertical bar of the given length under (x, y).
void draw_bar(int16_t x, int16_t y, int16_t length, int16_t half_width) {
  // The top is left open since the holder's lower edge closes it. A bar at y = 78 with length 26
  // ends at 104, the height at which the tool setter is drawn.
  draw_line(int16_t(x - half_width), y, int16_t(x - half_width), int16_t(y + length));
  draw_line(int16_t(x + half_width), y, int16_t(x + half_width), int16_t(y + length));
  draw_line(int16_t(x - half_width), int16_t(y + length), int16_t(x + half_width), int16_t(y + length));
}

// A dimension along y from y0 to y1 at x: two arrows meeting the ends.
void vertical_dimension(int16_t x, int16_t y0, int16_t y1) {
  draw_line(x, y0, x, y1);
  draw_arrow_up(x, y0);
  draw_arrow_down(x, y1);
}

void horizontal_dimension(int16_t x0, int16_t x1, int16_t y) {
  draw_line(x0, y, x1, y);
  draw_arrow_left(x0, y);
  draw_arrow_right(x1, y);
}

// --- tool probe calibration ---

int16_t tool_slot_of(const conv_field_slot_rec* slot) {
  // The subtraction is valid for pointers into tool_probe_cal_fields alone, so conv_current_slot
  // must belong to this tab when it is passed. Null gives -1, which matches no slot.
  return slot ? int16_t(slot - tool_probe_cal_fields) : int16_t(-1);
}

// The drawing shared by all fields comes first and the focused field's own dimension goes over it
// in the focus colour. For CALIBRATION the area stays empty.
void draw_tool_probe_cal_picture(const conv_field_slot_rec* focused) {
  picture_frame();
  const int16_t slot = tool_slot_of(focused);
  if (slot == TS_CALIBRATION) return;
  // The table probe on the table, the spindle above it.
  draw_line(430, 165, 595, 165);
  draw_tool_setter(495, 104);
  draw_spindle(510, 78);
  set_colour(colour_focus);
  switch (slot) {
    case TS_X:
    case TS_Y: horizontal_dimension(470, 550, 128); break;
    case TS_Z: draw_arrow_down(560, 110); break;
    case TS_OFFSET: draw_bar(510, 78, 26, 4); break;
    case TS_LENGTH:
      draw_bar(510, 78, 26, 4);
      vertical_dimension(450, 60, 104);
      break;
    case TS_DIAMETER:
      draw_bar(510, 78, 26, 4);
      horizontal_dimension(486, 534, 96);
      break;
    default: break;
  }
  set_colour(7);
}

void tool_probe_cal_show_help(const conv_field_slot_rec* slot) {
  // A null slot gives -1 and so cannot enter this branch, which reads the hints through the
  // pointer. An unzeroed machine takes precedence over the ready flag in the choice of text.
  if (tool_slot_of(slot) == TS_CALIBRATION) {
    if (!all_axes_zeroed())
      show_help(not_zeroed_hint);
    else
      show_help(tool_probe_cal_ready ? (metric_mode() ? slot->hint_metric : slot->hint_inch) : slot->help);
    return;
  }
  show_help(slot ? slot->help : "");
}

// The value of a slot into its macro variable (and the tool offset table).
void copy_tool_cal_value(int16_t slot) {
  // Reads the value words, so it has to run after the new value has been stored in them.
  switch (slot) {
    case TS_X: set_macro_units(596, tool_probe_cal_x); break;
    case TS_Y: set_macro_units(597, tool_probe_cal_y); break;
    // #598 combines two fields, so Z POSITION and LENGTH both recompute it and the order of entry
    // does not matter. With a length of 50000 and Z at -123000 it gets 173000 units, which is 17.3
    // at a scale of 10000.
    case TS_Z: set_macro_units(598, tool_probe_cal_length - tool_probe_cal_z); break;
    case TS_LENGTH:
      set_macro_units(598, tool_probe_cal_length - tool_probe_cal_z);
      set_tool_geometry(tool_probe_cal_offset, TOOL_LENGTH_GEOMETRY, tool_probe_cal_length);
      break;
    case TS_DIAMETER:
      set_macro_units(595, tool_probe_cal_diameter);
      set_tool_geometry(tool_probe_cal_offset, TOOL_DIAMETER_GEOMETRY, tool_probe_cal_diameter);
      break;
    // The zeros also make the ready rule fail until both dimensions have been entered again.
    case TS_OFFSET:
      // A new bar needs new dimensions.
      set_macro(595, 0.0f);
      set_macro(598, 0.0f);
      tool_probe_cal_diameter = 0;
      tool_probe_cal_length = 0;
      draw_slot(&tool_probe_cal_fields[TS_LENGTH], false);
      draw_slot(&tool_probe_cal_fields[TS_DIAMETER], false);
      break;
    default: break;
  }
}

// The three belong together: the next pass copies the status into the state and into #500, so
// clearing just one of the others would be undone.
void tool_cal_incomplete() {
  tool_probe_cal_status = 0;
  tool_probe_cal_state = 0;
  set_macro(500, 0.0f);
}

void setup_tool_probe_cal_fields() {
  // The spindle's tool is proposed as offset number once. The status is read here as well so that
  // the cell has its value before the first drawing.
  if (tool_probe_cal_first_entry) {
    tool_probe_cal_first_entry = 0;
    tool_probe_cal_offset = tool_in_spindle.load();
    tool_probe_cal_status = macro_status(500);
    tool_probe_cal_state = tool_probe_cal_status;
  }
  for (int16_t i = 0; i < tool_probe_cal_slot_count; ++i) {
    const cal_field& f = tool_defs[i];
    const bool radius = i == TS_DIAMETER && radius_setting();
    // CALIBRATION is tested before the table is read, because tool_values ends one entry earlier.
    void* value = i == TS_CALIBRATION ? static_cast<void*>(&tool_probe_cal_state) : static_cast<void*>(tool_values[i]);
    fill_slot(tool_probe_cal_fields, tool_widgets, i, radius ? radius_label : f.label, radius ? radius_help : f.help,
              f.col0, f.row0, f.col1, f.row1, f.unit, value, f.up, f.down, f.left, f.right);
  }
  // Has to follow the loop, since fill_slot resets the widget and its choice texts with it.
  set_choices(&tool_widgets[TS_CALIBRATION], "INCOMPLETE", "COMPLETED");
  tool_probe_cal_fields[TS_CALIBRATION].hint_inch = ready_hint;
  tool_probe_cal_fields[TS_CALIBRATION].hint_metric = ready_hint;
  // Every entry to the tab starts at Z POSITION. The caller relies on this being set, as it draws
  // the picture and the help for the current slot next.
  conv_current_slot = &tool_probe_cal_fields[TS_Z];
}

void tool_cal_keys() {
  // The key is kept in a local because conversational_key is cleared at the end, and target stays
  // null for keys that do not move the focus.
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  const int16_t slot = tool_slot_of(conv_current_slot);
  conv_field_slot_rec* target = nullptr;
  switch (key) {
    case KLEFT: target = conv_current_slot->left; break;
    case KRIGHT: target = conv_current_slot->right; break;
    case KUP: target = conv_current_slot->up; break;
    case KDOWN: target = conv_current_slot->down; break;
    // ORIGIN on the CALIBRATION cell withdraws a COMPLETED mark without touching any of the
    // values.
    case KZORIG:
      if (slot == TS_CALIBRATION) tool_cal_incomplete();
      break;
    case KWRITE:
      // ENTER with nothing typed just moves on: the value and the calibration status stay as they
      // are.
      if (input_line_length <= 0) {
        draw_slot(conv_current_slot, true);
        target = conv_current_slot->down;
      } else {
        const int32_t digits = parse_input_line_digits(0);
        // Checked before the commit, so a refused number leaves the old offset in place. The focus
        // stays on the field, while the typed text is cleared as after an accepted entry.
        if (slot == TS_OFFSET && (digits < 1 || digits > offset_tool_count)) {
          char text[96];
          format_string_n(text, sizeof text, "%s %d.", "Invalid input! Enter a offset number between 1 and",
                          int(offset_tool_count));
          show_conv_message(text, 0);
        } else {
          hide_conv_message();
          // The commit stores the typed value in the field's word, and copy_tool_cal_value then
          // passes that word on; the other way round the macro variables would get the old value.
          // Any accepted entry takes back COMPLETED.
          commit_field(conv_current_slot);
          copy_tool_cal_value(slot);
          target = conv_current_slot->down;
          tool_cal_incomplete();
        }
      }
      clear_input_line();
      break;
    case KFUN1:
      if (slot == TS_Z || slot == TS_X || slot == TS_Y) {
        // The slots run Z, X, Y but the axes are numbered X 0, Y 1, Z 2, so the slot number cannot
        // serve as the axis number here.
        const int16_t axis = slot == TS_X ? 0 : slot == TS_Y ? 1 : 2;
        *tool_values[slot] = get_axis_display_position(0, 2, axis);
      }
      target = slot == TS_Z   ? &tool_probe_cal_fields[TS_X]
               : slot == TS_X ? &tool_probe_cal_fields[TS_Y]
               : slot == TS_Y ? &tool_probe_cal_fields[TS_OFFSET]
                              : conv_current_slot->down;
      // Needed for X and Y within this same pass: run_tool_probe_cal_tab next reads #596 and #597
      // back into the fields, and without this copy the old variables would overwrite the position
      // just captured.
      copy_tool_cal_value(slot);
      draw_slot(conv_current_slot, true);
      tool_cal_incomplete();
      break;
    default: break;
  }
  end_key(key, target);
}

void start_tool_probe_cal() {
  if (!start_allowed(tool_probe_cal_ready)) return;
  copy_tool_cal_value(tool_slot_of(conv_current_slot));
  // COMPLETED is withdrawn before the run, so it can return only by way of a program end. This
  // happens even when the busy machine then refuses the lines.
  tool_cal_incomplete();
  draw_slot(&tool_probe_cal_fields[TS_CALIBRATION], true);
  update_manual_jog_limits();
  char line[1][template_line_size];
  // The decimal point makes the H argument a whole number: offset 5 gives G65 P9376 H5.;M30; as
  // the text.
  format_string_n(line[0], template_line_size, "G65 P9376 H%ld.;M30;", long(tool_probe_cal_offset));
  // A refusal leaves run_pending alone, so the tab does not wait for a run that was not handed
  // over.
  if (!hand_to_mdi(line, 1)) return;
  // Consumed by return_when_at_rest at the top of a later pass, which then has the CALIBRATION
  // cell and the picture drawn again.
  tool_probe_cal_screen.run_pending = 1;
  tool_probe_cal_screen.start_tick = 0;
}

// --- work probe calibration ---

int16_t work_slot_of(const conv_field_slot_rec* slot) {
  // Valid only for pointers into work_probe_cal_fields; null gives -1 and falls into the default
  // branches.
  return slot ? int16_t(slot - work_probe_cal_fields) : int16_t(-1);
}

void draw_ring(int16_t cx, int16_t cy, int16_t outer, int16_t inner) {
  draw_circle(cx, cy, outer);
  draw_circle(cx, cy, inner);
}

void draw_work_probe_cal_picture(const conv_field_slot_rec* focused) {
  picture_frame();
  const int16_t slot = work_slot_of(focused);
  switch (slot) {
    case WS_X:
    case WS_Y:
      // The indicator over the ring.
      draw_ring(512, 120, 40, 24);
      draw_spindle(512, 70);
      draw_line(512, 70, 512, 86);
      draw_line(512, 86, 530, 96);
      set_colour(colour_focus);
      horizontal_dimension(472, 552, 172);
      break;
    case WS_Z:
    case WS_TOOL_LENGTH:
    case WS_SHIM: {
      // The spindle over the shim on the ring.
      draw_line(440, 150, 584, 150);
      draw_line(440, 165, 584, 165);
      draw_line(490, 146, 534, 146);
      draw_spindle(512, 90);
      draw_bar(512, 90, 56, 4);
      set_colour(colour_focus);
      if (slot == WS_TOOL_LENGTH) vertical_dimension(460, 52, 146);
      if (slot == WS_SHIM) vertical_dimension(560, 132, 164);
      break;
    }
    case WS_PROBE_LENGTH:
    case WS_BALL:
      draw_spindle(512, 80);
      draw_probe_stylus(502, 80);
      set_colour(colour_focus);
      if (slot == WS_PROBE_LENGTH) vertical_dimension(470, 52, 126);
      if (slot == WS_BALL) horizontal_dimension(490, 534, 150);
      break;
    case WS_MASTER:
    case WS_INNER:
      draw_ring(512, 107, 60, 36);
      set_colour(colour_focus);
      if (slot == WS_MASTER) horizontal_dimension(476, 548, 107);
      if (slot == WS_INNER) {
        draw_small_digit(500, 100, 1);
        draw_small_digit(585, 100, 0);
      }
      break;
    case WS_DEPTH:
      // The ring in section with the measuring depth.
      draw_line(440, 80, 480, 80);
      draw_line(480, 80, 480, 165);
      draw_line(544, 80, 584, 80);
      draw_line(544, 80, 544, 165);
      draw_line(440, 165, 584, 165);
      set_colour(colour_focus);
      vertical_dimension(512, 80, 130);
      break;
    case WS_CALIBRATION:
      // The short form asks for the probe to be placed above the master, and the picture shows
      // this once the values are ready. The flag is this pass's own, as it is renewed before the
      // focus is shown.
      if (!full_form() && work_probe_cal_ready) {
        draw_ring(512, 140, 40, 24);
        draw_spindle(512, 70);
        draw_probe_stylus(502, 70);
      }
      break;
    default: break;
  }
  set_colour(7);
  // The warnings come last because the next key hides them: the key step clears the message first,
  // and the picture is drawn after it, so the warning stays up until another key arrives.
  if (slot == WS_Z) show_conv_message("Warning: Change tool to tool of known length before continuing.", 0);
  if (slot == WS_PROBE_LENGTH) show_conv_message("Warning: Change tool   to work probe before   continuing.", 0);
}

void work_probe_cal_show_help(const conv_field_slot_rec* slot) {
  if (work_slot_of(slot) == WS_CALIBRATION) {
    const char* ready = metric_mode() ? slot->hint_metric : slot->hint_inch;
    // The zeroing check applies to the short form; the full form goes by the ready flag alone.
    if (!full_form() && !all_axes_zeroed())
      show_help(not_zeroed_hint);
    else
      show_help(work_probe_cal_ready ? ready : slot->help);
    return;
  }
  show_help(slot ? slot->help : "");
}

// The work probe's counterpart of tool_cal_incomplete: status, state and #501 have to fall
// together, or the next pass would restore the mark from the status.
void work_cal_incomplete() {
  work_probe_cal_status = 0;
  work_probe_cal_state = 0;
  set_macro(501, 0.0f);
}

void setup_work_probe_cal_fields() {
  if (work_probe_cal_first_entry) {
    work_probe_cal_first_entry = 0;
    work_probe_cal_status = macro_status(501);
    work_probe_cal_state = work_probe_cal_status;
  }
  // All twelve are cleared because the short form fills only seven. Slots left over from the full
  // form would otherwise still be drawn by draw_all.
  for (auto& w : work_widgets) reset_input_widget(&w);
  for (auto& s : work_probe_cal_fields) s = conv_field_slot_rec{};
  // Supplies the two 16-bit words for which work_values holds null.
  const auto value_of = [](int16_t i) -> void* {
    if (i == WS_CALIBRATION) return &work_probe_cal_state;
    if (i == WS_INNER) return &work_probe_cal_inner;
    return work_values[i];
  };
  if (full_form()) {
    for (int16_t i = 0; i < work_probe_cal_slot_count; ++i) {
      const cal_field& f = work_full_defs[i];
      fill_slot(work_probe_cal_fields, work_widgets, i, f.label, f.help, f.col0, f.row0, f.col1, f.row1, f.unit,
                value_of(i), f.up, f.down, f.left, f.right);
    }
    set_choices(&work_widgets[WS_INNER], "   0 - OUTER  ", "   1 - INNER  ");
    conv_current_slot = &work_probe_cal_fields[WS_WORK_OFFSET];
  } else {
    // The slot keeps its full-form index, so the key and picture code works for both forms without
    // translation. Here the cell and the links differ, and the side link serves left and right
    // alike.
    for (const short_field& s : work_short_defs) {
      const cal_field& f = work_full_defs[s.slot];
      fill_slot(work_probe_cal_fields, work_widgets, s.slot, f.label, f.help, s.col0, s.row0, s.col1, s.row1, f.unit,
                value_of(s.slot), s.up, s.down, s.side, s.side);
    }
    conv_current_slot = &work_probe_cal_fields[WS_Z];
  }
  // Set for both forms after the slots are filled, because fill_slot wipes the choice texts.
  set_choices(&work_widgets[WS_CALIBRATION], "INCOMPLETE", "COMPLETED");
  conv_field_slot_rec& cal = work_probe_cal_fields[WS_CALIBRATION];
  cal.hint_inch = full_form() ? ready_hint : short_ready_inch;
  cal.hint_metric = full_form() ? ready_hint : short_ready_metric;
}

void work_probe_cal_entry() {
  show_hint_window();
  // Comes before the drawing since it chooses the current slot, which the picture, the help and
  // draw_all depend on.
  setup_work_probe_cal_fields();
  if (on_page()) return_to_conversational_jog();
  draw_work_probe_cal_picture(conv_current_slot);
  // Entering the tab starts the sequence over, whatever step it had reached.
  work_probe_cal_phase = 0;
  work_probe_cal_ready = 0;
  work_probe_cal_show_help(conv_current_slot);
  work_probe_cal_status = macro_status(501);
  draw_all(work_probe_cal_fields, work_probe_cal_slot_count);
}

// The work probe's own offset and the spindle tool's length (full form), or
// the calibration program's variables (short form).
void store_values() {
  // With a bar of 50000, a shim of 1000 and Z at -120000 the result is 171000 units. The full form
  // puts it into the work offset's Z, the short form into #183.
  const int32_t z_reference = work_probe_cal_tool_length + work_probe_cal_shim - work_probe_cal_z;
  if (full_form()) {
    const int16_t row = work_offset_row_of_code(int16_t(work_probe_cal_work_offset), 0);
    // The accepted codes, 54 to 59 and 110 to 129, make 6 + 20 = 26 offsets. The bound keeps any
    // other row result from reaching the table.
    if (row >= 1 && row <= 26) {
      // X and Y are stored with the sign reversed, and so is the Z part of z_reference.
      work_offset_table[row][0] = -work_probe_cal_x;
      work_offset_table[row][1] = -work_probe_cal_y;
      work_offset_table[row][2] = z_reference;
    }
  } else {
    set_macro_units(183, z_reference);
    set_macro_units(179, work_probe_cal_ball_diameter);
    set_macro_units(180, work_probe_cal_master_diameter);
  }
  // The length goes to the tool now in the spindle, so the probe should be there when it is
  // stored. With no valid tool number nothing is written.
  set_tool_geometry(tool_in_spindle.load(), TOOL_LENGTH_GEOMETRY, work_probe_cal_probe_length);
  // set_tool_geometry renews the check word only when the tool is in the table. This second call
  // covers the work offset row when it is not.
  if (full_form()) renew_offset_check_word();
}

bool work_offset_code_valid(int32_t code) { return (code >= 54 && code <= 59) || (code >= 110 && code <= 129); }

void work_cal_keys() {
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  const int16_t slot = work_slot_of(conv_current_slot);
  conv_field_slot_rec* target = nullptr;
  switch (key) {
    case KLEFT:
    case KRIGHT:
      // In the full form left and right lead from OD/ID MEASURE back to itself, so the keys flip
      // the choice while the focus stays.
      if (full_form() && slot == WS_INNER) {
        work_probe_cal_inner = int16_t(work_probe_cal_inner == 0 ? 1 : 0);
        draw_slot(conv_current_slot, true);
      }
      target = key == KLEFT ? conv_current_slot->left : conv_current_slot->right;
      break;
    case KUP: target = conv_current_slot->up; break;
    case KDOWN: target = conv_current_slot->down; break;
    case KTOOLF:
    case KTOOLR:
      // The tool keys act on a typed tool number and do nothing on an empty line. The line is
      // cleared before the change so that the number is not taken for a field value later.
      if (input_line_length > 0) {
        const int16_t tool = parse_tool_entry();
        if (tool > 0) {
          clear_input_line();
          change_tool_from_probe_cal(tool);
        }
      }
      break;
    case KZORIG:
      if (slot == WS_CALIBRATION) work_cal_incomplete();
      break;
    case KWRITE:
      // ENTER on CALIBRATION changes nothing but still falls through to the clearing of the input
      // line; the mark is set by the program end, not by typing.
      if (slot == WS_CALIBRATION) {
      } else if (input_line_length <= 0) {
        draw_slot(conv_current_slot, true);
        target = conv_current_slot->down;
      } else {
        const int32_t digits = parse_input_line_digits(0);
        // Both checks look at the typed digits before anything is committed, so a refused entry
        // keeps the old value and the focus. Offset 60 or 109 is refused, 59 and 110 are taken.
        const bool refused = (slot == WS_WORK_OFFSET && !work_offset_code_valid(digits)) ||
                             (slot == WS_INNER && digits != 0 && digits != 1);
        if (refused) {
          show_conv_message("Invalid Input!", 0);
        } else {
          commit_field(conv_current_slot);
          store_values();
          target = conv_current_slot->down;
          work_cal_incomplete();
        }
      }
      clear_input_line();
      break;
    case KFUN1:
      // Subtracting WS_X turns the slot into the axis number: X gives 0, Y 1 and Z 2.
      if (slot >= WS_X && slot <= WS_Z) *work_values[slot] = get_axis_display_position(0, 2, int16_t(slot - WS_X));
      // Measured from the recorded Z position, so that has to be captured first. With Z recorded
      // at -120000 and the axis now at -125000 the depth is -5000.
      if (slot == WS_DEPTH) work_probe_cal_depth = get_axis_display_position(0, 2, 2) - work_probe_cal_z;
      draw_slot(conv_current_slot, true);
      target = conv_current_slot->down;
      // All targets are rewritten, not just the field that changed, because the Z reference is
      // made up of three fields and the offset code decides where the values go.
      store_values();
      work_cal_incomplete();
      break;
    default: break;
  }
  end_key(key, target);
}

bool work_cal_is_ready() {
  // Zero stands for a value not yet given. The shim, the measuring depth and the OD/ID choice are
  // not asked for, so a calibration can start with any of them at 0.
  const bool common = work_probe_cal_z != 0 && work_probe_cal_tool_length != 0 && work_probe_cal_probe_length != 0 &&
                      work_probe_cal_ball_diameter != 0 && work_probe_cal_master_diameter != 0;
  if (!full_form()) return common;
  return common && work_probe_cal_work_offset != 0 && work_probe_cal_x != 0 && work_probe_cal_y != 0;
}

void start_work_probe_cal() {
  if (!start_allowed(work_probe_cal_ready)) return;
  store_values();
  work_cal_incomplete();
  draw_slot(&work_probe_cal_fields[WS_CALIBRATION], true);
  // A depth typed as 5000 becomes -5000, so the program gets it downward whichever way it was
  // entered; a captured negative depth passes unchanged. The cell is redrawn only in the full
  // form, as the short form has no such field.
  if (work_probe_cal_depth > 0) {
    work_probe_cal_depth = -work_probe_cal_depth;
    if (full_form()) draw_slot(&work_probe_cal_fields[WS_DEPTH], conv_current_slot == &work_probe_cal_fields[WS_DEPTH]);
  }
  update_manual_jog_limits();
  char lines[3][template_line_size];
  // The sink writes into the three buffers and counts the lines used, and that count is what goes
  // to MDI: one for the short form, three for the full form.
  line_sink sink{lines, 3, 0, false};
  if (!full_form()) {
    put_line(sink, ";G65 P9301 H1.; M30");
  } else {
    const double s = double(unit_scale());
    // With offset 54 and tool 20 this gives ;G80 G40 G49;G28 G91 Z0;G00 G90 G54 X0 Y0;G43 H20; so
    // the length and offset written by store_values take effect in the run.
    put_line(sink, ";G80 G40 G49;G28 G91 Z0;G00 G90 G%ld X0 Y0;G43 H%d;", long(work_probe_cal_work_offset),
             int(tool_in_spindle.load()));
    // Inside measuring adds E1 and the depth as K. Lengths are divided by the unit scale, so 12500
    // units at a scale of 10000 are written as 1.2500.
    if (work_probe_cal_inner)
      put_line(sink, "G31 G90 Z1. F100.;G65 P9301 D%2.4f S%2.4f E1 K%2.4f Y%2.4f X%2.4f",
               work_probe_cal_master_diameter / s, work_probe_cal_ball_diameter / s, work_probe_cal_depth / s,
               work_probe_cal_point_y / s, work_probe_cal_point_x / s);
    else
      put_line(sink, "G31 G90 Z1. F100.;G65 P9301 D%2.4f S%2.4f Y%2.4f X%2.4f", work_probe_cal_master_diameter / s,
               work_probe_cal_ball_diameter / s, work_probe_cal_point_y / s, work_probe_cal_point_x / s);
    put_line(sink, "G28 G91 Z0; M30");
  }
  // A busy machine refuses the run with WAIT OR RESET; the phase advances
  // all the same, so the wizard's next start goes on with its next step.
  hand_to_mdi(lines, sink.count);
  work_probe_cal_screen.run_pending = 1;
  work_probe_cal_screen.start_tick = 0;
  // Only the full form has steps. Phase 2 makes the next pass of the tab go to the measuring point
  // instead of the grid.
  if (full_form()) {
    if (work_probe_cal_phase == 0)
      work_probe_cal_phase = 1;
    else if (work_probe_cal_phase == 1)
      work_probe_cal_phase = 2;
  }
}

// The measuring point's two values in the probing window, the focused one in colour 71.
void draw_point_values() {
  // The order matches work_probe_cal_point_field. The rows 16 and 19 lie in the two frames that
  // draw_work_probe_point_window puts up.
  const int32_t values[2] = {work_probe_cal_point_x, work_probe_cal_point_y};
  const int16_t rows[2] = {16, 19};
  const int16_t kept = get_colour();
  for (int16_t f = 0; f < 2; ++f) {
    char number[32], cell[16];
    if (metric_mode())
      format_fixed3(values[f], number);
    else
      format_fixed4(values[f], number);
    // Padded to 14 characters so that a short number wipes out a longer one drawn before it; with
    // its terminator the text needs 15 of the 16 bytes.
    format_string_n(cell, sizeof cell, "%-14.14s", number);
    set_colour(f == work_probe_cal_point_field ? colour_point_focus : colour_plain);
    goto_text_cell(44, rows[f]);
    put_text(cell);
  }
  set_colour(kept);
}

}  // namespace

// --- tool probe calibration ---

void preview_tool_probe_cal_tab() { show_caption_preview("TOOL PROBE CAL"); }

// One pass of the tab. The order carries meaning: the status is spread before the keys can clear
// it, the variables are read back after the keys have written them, and readiness is worked out
// from the final values before the help and the start use it.
void run_tool_probe_cal_tab(int16_t first) {
  // 1.
  if (return_when_at_rest(&tool_probe_cal_screen)) {
    draw_slot(&tool_probe_cal_fields[TS_CALIBRATION], conv_current_slot == &tool_probe_cal_fields[TS_CALIBRATION]);
    draw_tool_probe_cal_picture(conv_current_slot);
  }
  // 2.
  if (first) {
    show_hint_window();
    setup_tool_probe_cal_fields();
    if (on_page()) return_to_conversational_jog();
    draw_tool_probe_cal_picture(conv_current_slot);
    // X and Y are taken from the variables on entry, so positions set there by a program or by
    // hand show up in the fields. Z has no variable of its own, since #598 holds it combined with
    // the length.
    tool_probe_cal_x = macro_in_units(596);
    tool_probe_cal_y = macro_in_units(597);
    tool_probe_cal_show_help(conv_current_slot);
    tool_probe_cal_status = macro_status(500);
    draw_all(tool_probe_cal_fields, tool_probe_cal_slot_count);
  }
  // 3.
  tool_probe_cal_state = tool_probe_cal_status;
  // Between entries the status word rules and #500 follows it: a value written to #500 meanwhile
  // is overwritten here.
  set_macro(500, float(tool_probe_cal_status));
  // Both are remembered before the keys so that later steps can tell whether the focus or the mark
  // has changed.
  const conv_field_slot_rec* before = conv_current_slot;
  const int16_t shown_state = tool_probe_cal_state;
  // 4.-5.
  tool_cal_keys();
  // 6. The macro may have changed X and Y.
  const int32_t x = macro_in_units(596), y = macro_in_units(597);
  // Compared first so that the cell is redrawn only on a real change and not on every pass.
  if (x != tool_probe_cal_x) {
    tool_probe_cal_x = x;
    draw_slot(&tool_probe_cal_fields[TS_X], conv_current_slot == &tool_probe_cal_fields[TS_X]);
  }
  if (y != tool_probe_cal_y) {
    tool_probe_cal_y = y;
    draw_slot(&tool_probe_cal_fields[TS_Y], conv_current_slot == &tool_probe_cal_fields[TS_Y]);
  }
  if (shown_state != tool_probe_cal_state)
    draw_slot(&tool_probe_cal_fields[TS_CALIBRATION], conv_current_slot == &tool_probe_cal_fields[TS_CALIBRATION]);
  // 7.
  const bool ready = tool_probe_cal_x != 0 && tool_probe_cal_y != 0 && tool_probe_cal_z != 0 &&
                     tool_probe_cal_offset != 0 && tool_probe_cal_length != 0 && tool_probe_cal_diameter != 0;
  const int16_t was_ready = tool_probe_cal_ready;
  tool_probe_cal_ready = ready ? int16_t(-1) : int16_t(0);
  // Without a complete set of values the CYCLE START that end_key let through is dropped here, so
  // it does not linger into the next pass.
  if (!ready) conversational_key = 0;
  // 8.
  show_focus(before, &tool_probe_cal_fields[TS_CALIBRATION], was_ready != tool_probe_cal_ready,
             draw_tool_probe_cal_picture, tool_probe_cal_show_help);
  // 9.
  start_tool_probe_cal();
}

// --- work probe calibration ---

void preview_work_probe_cal_tab() { show_caption_preview("WORK PROBE CAL"); }

void run_work_probe_cal_tab(int16_t first) {
  // 1.
  if (return_when_at_rest(&work_probe_cal_screen) && (!full_form() || work_probe_cal_phase != 0)) {
    // In the full form this redraw is skipped at phase 0, where no calibration step is under way.
    draw_slot(&work_probe_cal_fields[WS_CALIBRATION],
              conv_current_slot == &work_probe_cal_fields[WS_CALIBRATION]);
    draw_work_probe_cal_picture(conv_current_slot);
  }
  // 2.
  if (work_probe_cal_phase == 2) conversational_key = KSTART;
  // 3.
  if (full_form()) {
    if (first) {
      // Whether a probing window was open has to be asked before the entry draws the page, since
      // the window must then be drawn again on top of it.
      const int16_t window_open = enter_probe_tab();
      work_probe_cal_entry();
      if (window_open) redraw_open_probe_window();
      // The full form's entry pass ends here, so its first key is handled on the next pass. The
      // short form goes straight on with the steps below.
      return;
    }
    // While the request is answered or the measuring point is being taken, keys go to the point
    // handler and the grid neither moves nor starts a run.
    if (dispatch_probe_request(PROBE_REQUEST_CALIBRATION, 0) != 0 || work_probe_cal_phase >= 2) {
      handle_work_probe_point_key();
      return;
    }
  } else if (first) {
    work_probe_cal_entry();
  }
  // 4.
  work_probe_cal_state = work_probe_cal_status;
  set_macro(501, float(work_probe_cal_status));
  const int16_t shown_state = work_probe_cal_state;
  const conv_field_slot_rec* before = conv_current_slot;
  work_cal_keys();
  if (shown_state != work_probe_cal_state)
    draw_slot(&work_probe_cal_fields[WS_CALIBRATION], conv_current_slot == &work_probe_cal_fields[WS_CALIBRATION]);
  // 5.
  const int16_t was_ready = work_probe_cal_ready;
  // Unlike the tool tab, a start key is left in place when values are missing; start_allowed tests
  // the flag and refuses it.
  work_probe_cal_ready = work_cal_is_ready() ? int16_t(-1) : int16_t(0);
  // 6.
  show_focus(before, &work_probe_cal_fields[WS_CALIBRATION], was_ready != work_probe_cal_ready,
             draw_work_probe_cal_picture, work_probe_cal_show_help);
  // 7.
  start_work_probe_cal();
}

// Runs both from the tab's pass and from the window's drawing, so a waiting key may be taken by
// either. Keys handled here are mostly cleared, which keeps the second call from acting on them
// again.
void handle_work_probe_point_key() {
  const int16_t key = conversational_key;
  switch (key) {
    case 0: break;
    case KSTART:
      // At phase 2 the tab raises this key itself, so it merely opens the measuring step and sends
      // nothing to MDI. The operator's own CYCLE START then arrives at phase 3.
      if (work_probe_cal_phase == 2) {
        work_probe_cal_phase = 3;
        conversational_key = 0;
        break;
      }
      {
        char line[1][template_line_size];
        // Hands over just the work offset code, G54; for example, and returns the sequence to its
        // beginning.
        format_string_n(line[0], template_line_size, "G%ld;", long(work_probe_cal_work_offset));
        hand_to_mdi(line, 1);
        work_probe_cal_screen.run_pending = 1;
        work_probe_cal_screen.start_tick = 0;
        work_probe_cal_phase = 0;
      }
      break;
    case KUP:
    case KDOWN:
      work_probe_cal_point_field = int16_t(work_probe_cal_point_field == 0 ? 1 : 0);
      conversational_key = 0;
      break;
    case KWRITE: {
      int32_t v = 0;
      int16_t code = 0;
      // On a parse error the point keeps its old value, while the typed line is cleared in both
      // cases. The result goes to whichever of X and Y has the focus.
      if (parse_address_value(input_line, 0, input_line_length, &v, metric_mode() ? 'A' : 'X', &code, 1) != 0)
        show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
      else
        (work_probe_cal_point_field == 0 ? work_probe_cal_point_x : work_probe_cal_point_y) = v;
      clear_input_line();
      conversational_key = 0;
      break;
    }
    case KFUN1:
      (work_probe_cal_point_field == 0 ? work_probe_cal_point_x : work_probe_cal_point_y) =
          get_axis_display_position(0, 1, work_probe_cal_point_field);
      // The focus moves on after the capture, so two presses of F1 take X and then Y.
      work_probe_cal_point_field = int16_t(work_probe_cal_point_field == 0 ? 1 : 0);
      conversational_key = 0;
      break;
    // RESET is left in conversational_key for others to act on, while unknown keys are used up by
    // the default branch.
    case KRESET: break;
    default: conversational_key = 0; break;
  }
  // Drawn on every call, even without a key, but only while the calibration operation is the
  // current one, so that the values do not land in another operation's window.
  if (probe_ops.current_op == PROBE_OP_CALIBRATION) draw_point_values();
}

void draw_work_probe_point_window(window_rec*) {
  draw_cell_frame(43, 15, 58, 16, "X POSITION", 0);
  draw_cell_frame(43, 18, 58, 19, "Y POSITION", 0);
  draw_wrapped_text(38, 21, 75, 24, 1,
                    "Jog X & Y axis to the location to measure the surface in the Z axis. Press F1 to set values.");
  const int16_t kept = get_colour();
  set_colour(colour_point_focus);
  draw_wrapped_text(38, 25, 75, 26, 1, "Press CYCLE START to continue calibration.");
  set_colour(kept);
  // Comes after the frames and texts because it draws the two values into them.
  handle_work_probe_point_key();
}

void change_tool_from_probe_cal(int16_t tool) { change_tool_from_setup_steps(tool, 0); }

void note_probe_calibration_end() {
  // A program may end while another page or tab is showing; the end is then not credited to either
  // calibration.
  if (current_display != DISPLAY_CONVERSATIONAL || conversational_tab() != setup_tab_index) return;
  const int16_t nested = conversational_sub_tab();
  // Only the status word is set here. The tab's next ordinary pass carries it into the CALIBRATION
  // cell's word and into #500 or #501.
  if (nested == 2) tool_probe_cal_status = 1;
  if (nested == 3) work_probe_cal_status = 1;
}

// Brings every word back to the value it has at its definition, so a word added above needs a line
// here too. The current slot pointer is not touched; the next tab entry builds the slots again and
// sets it.
void reset_probe_calibration_words() {
  tool_probe_cal_z = tool_probe_cal_x = tool_probe_cal_y = 0;
  tool_probe_cal_offset = tool_probe_cal_length = tool_probe_cal_diameter = 0;
  tool_probe_cal_state = 0;
  tool_probe_cal_status = 0;
  tool_probe_cal_ready = 0;
  // Non-zero again, so the next setup proposes the spindle's tool and reads #500 as on a first
  // entry.
  tool_probe_cal_first_entry = -1;
  for (auto& s : tool_probe_cal_fields) s = conv_field_slot_rec{};
  for (auto& w : tool_widgets) w = input_field_rec{};
  tool_probe_cal_screen = template_screen_rec{};
  // The offset code goes back to 54 and not to 0, so the field starts with a code that its own
  // input check accepts.
  work_probe_cal_work_offset = 54;
  work_probe_cal_x = work_probe_cal_y = work_probe_cal_z = 0;
  work_probe_cal_tool_length = work_probe_cal_shim = work_probe_cal_probe_length = 0;
  work_probe_cal_ball_diameter = work_probe_cal_master_diameter = work_probe_cal_depth = 0;
  work_probe_cal_inner = 0;
  work_probe_cal_state = 0;
  work_probe_cal_status = 0;
  work_probe_cal_ready = 0;
  work_probe_cal_phase = 0;
  work_probe_cal_first_entry = -1;
  work_probe_cal_point_x = work_probe_cal_point_y = 0;
  work_probe_cal_point_field = 0;
  for (auto& s : work_probe_cal_fields) s = conv_field_slot_rec{};
  for (auto& w : work_widgets) w = input_field_rec{};
  work_probe_cal_screen = template_screen_rec{};
}
