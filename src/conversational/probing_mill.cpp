// The probing windows of the conversational SETUP tabs (MILL): opening and
// closing them from the tabs, their keys and values, the G65 call each one
// writes, the hand-off of that call to MDI and the close one second after the
// run. CNC thread inside the display task.
#include "conversational/probing.h"

#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/pictures.h"
#include "conversational/recorder.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "conversational/work_setup.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_tracking.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "program/editor_commands.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

// One record for all operations, indexed by the operation number, so a window and its G-code text
// sit at the same index. The words below it belong to whichever window is open: the values, focus
// and field count are shared, and opening another operation overwrites them. The three last-shown
// words only record what is on the screen, so that hints and arrows are redrawn on a change and
// not on each pass; -1 matches no field and no operation.
probe_ops_rec probe_ops;
int32_t probe_op_values[5];
int16_t probe_op_field;
// Three is the field count of the bore, the operation that is selected at start.
int16_t probe_op_field_count = 3;
int32_t probe_op_selected = PROBE_OP_FIRST_WORK;
int32_t probe_op_idle_deadline;
int16_t probe_op_last_shown = -1;
int16_t probe_op_last_hint = -1;
int16_t probe_op_last_arrow = -1;

namespace {

constexpr int32_t rest_ticks = 50;  // one second at rest before a finished run closes its window
constexpr int16_t colour_plain = 7, colour_focus = 71;

// One field of an operation: its label, address letter and kind.
enum field_kind : int16_t { LENGTH, NUMBER, CORNER };
// The position of a field in an operation is also its index in probe_op_values. LENGTH values are
// whole axis units and are scaled when shown or written; NUMBER and CORNER values are plain
// integers, and a corner is capped at 4 when written.
struct probe_field {
  const char* label;
  char letter;
  field_kind kind;
  int16_t hint;  // index into field_hints
};

// Indexes field_hints, so the two lists must keep the same order: a hint inserted in one needs its
// partner at the same place in the other, or the fields after it show the wrong text.
enum hint_index : int16_t {
  H_TOOL_OFFSET, H_TOOL_LENGTH, H_TOOL_DIAMETER, H_TOOL_Z, H_APPROX, H_X_LENGTH, H_Y_WIDTH, H_X_ADJUST,
  H_Y_ADJUST, H_INCR_Z, H_CORNER, H_INCR_X, H_INCR_Y, H_X_DIST, H_Y_DIST, H_Z_DIST
};

const char* const field_hints[] = {
    "Enter the tool offset number to be used.",
    "Enter the approximate length of the tool to be measured. (No Sign).",
    "Enter the approximate diameter of the tool to be measured. (No sign).",
    "Enter the distance from where the diameter is to be measured to the bottom of the tool. (No sign)",
    "Enter a value larger than the approximate diameter/width of part to be probed.",
    "Enter a value larger than the approximate length of the part in the X-axis.",
    "Enter a value larger than the approximate width of the part in the Y-axis.",
    "Additional adjustment to work offset in the +/- X direction.",
    "Additional adjustment to work offset in the +/- Y direction.",
    "Incremental distance to move in the Z axis from the probe position point.",
    "Corner to be probed. 1=bottom left, 2=bottom right, 3=top right, 4=top left - default",
    "Incremental distance to move in the X-axis from the probe position point.",
    "Incremental distance to move in the Y-axis from the probe position point.",
    "Distance and direction (+/-) in the X axis to move in incremental mode.",
    "Distance and direction (+/-) in the Y axis to move in incremental mode.",
    "Distance and direction (+/-) in the Z axis to move in incremental mode.",
};

// The letter H is not taken from this entry when the call is written: append_probe_op_words puts
// the H word out itself, ahead of the field loop.
constexpr probe_field f_tool_offset{"Tool Offset #", 'H', NUMBER, H_TOOL_OFFSET};
constexpr probe_field f_tool_length{"Approx Length", 'E', LENGTH, H_TOOL_LENGTH};
constexpr probe_field f_tool_dia{"Approx Dia", 'D', LENGTH, H_TOOL_DIAMETER};
constexpr probe_field f_tool_z{"Z distance", 'K', LENGTH, H_TOOL_Z};
// Diameter and width share the letter D and one hint; the two entries differ in the label alone.
constexpr probe_field f_dia{"Approx. Dia.", 'D', LENGTH, H_APPROX};
constexpr probe_field f_width{"Approx. Width", 'D', LENGTH, H_APPROX};
constexpr probe_field f_x_adjust{"X Adjust", 'X', LENGTH, H_X_ADJUST};
constexpr probe_field f_y_adjust{"Y Adjust", 'Y', LENGTH, H_Y_ADJUST};
constexpr probe_field f_incr_z{"Incremental Z", 'K', LENGTH, H_INCR_Z};
constexpr probe_field f_x_length{"X Length", 'A', LENGTH, H_X_LENGTH};
constexpr probe_field f_y_width{"Y Width", 'B', LENGTH, H_Y_WIDTH};
constexpr probe_field f_corner{"Corner", 'V', CORNER, H_CORNER};
constexpr probe_field f_incr_x{"Incremental X", 'I', LENGTH, H_INCR_X};
constexpr probe_field f_incr_y{"Incremental Y", 'J', LENGTH, H_INCR_Y};
constexpr probe_field f_x_dist{"X Distance", 'X', LENGTH, H_X_DIST};
constexpr probe_field f_y_dist{"Y Distance", 'Y', LENGTH, H_Y_DIST};
constexpr probe_field f_z_dist{"Z distance", 'Z', LENGTH, H_Z_DIST};

// Everything that sets one operation apart from another as data: the key handling, the drawing of
// values and the building of the G65 call all read it from here. The header is the fixed start of
// the program text, to which the value words are appended.
struct probe_op_def {
  int16_t title;  // screen text
  const char* header;
  int16_t count;
  probe_field fields[5];
  int16_t instruction;  // 0 below / 1 above the surface / 2 corner / 3 surface; -1 none
};

// Indexed by operation number, so the order of rows is fixed. The field order matters too: code
// elsewhere relies on the tool offset and the corner being field 0, the tool diameter field 2, and
// the X and Y increments of the corner operations fields 2 and 3.
const probe_op_def op_defs[probe_op_count] = {
    {0, "", 0, {}, -1},
    {400, ";(PROBE - TOOL DIMENSIONS);;G65 P9377", 4, {f_tool_offset, f_tool_length, f_tool_dia, f_tool_z}, -1},
    {401, ";(PROBE - TOOL DIMENSIONS);;G65 P9378", 4, {f_tool_offset, f_tool_length, f_tool_dia, f_tool_z}, -1},
    {497, ";(PROBE - PROBE CAL);;", 0, {}, -1},
    {402, ";(PROBE - BORE);;G65 P9351", 3, {f_dia, f_x_adjust, f_y_adjust}, 0},
    {403, ";(PROBE - BOSS);;G65 P9352", 4, {f_dia, f_incr_z, f_x_adjust, f_y_adjust}, 1},
    {411, ";(PROBE - RECTANGLE POCKET);;G65 P9351", 4, {f_x_length, f_y_width, f_x_adjust, f_y_adjust}, 0},
    {412, ";(PROBE - RECTANGLE BLOCK);;G65 P9352", 5, {f_x_length, f_y_width, f_incr_z, f_x_adjust, f_y_adjust}, 1},
    {404, ";(PROBE - WEB X AXIS);;G65 P9353", 3, {f_width, f_x_adjust, f_incr_z}, 1},
    {405, ";(PROBE - POCKET X AXIS);;G65 P9354", 2, {f_width, f_x_adjust}, 0},
    {498, ";(PROBE - WEB Y AXIS);;G65 P9355", 3, {f_width, f_y_adjust, f_incr_z}, 1},
    {499, ";(PROBE - POCKET Y AXIS);;G65 P9356", 2, {f_width, f_y_adjust}, 0},
    {406, ";(PROBE - OUTSIDE CORNER FINDING);;G65 P9358", 4, {f_corner, f_incr_z, f_incr_x, f_incr_y}, 2},
    {407, ";(PROBE - INSIDE CORNER FINDING);;G65 P9357", 4, {f_corner, f_incr_z, f_incr_x, f_incr_y}, 2},
    {408, ";(PROBE - SINGLE SURFACE);;G65 P9359", 3, {f_x_dist, f_y_dist, f_z_dist}, 3},
    {0, " ", 0, {}, -1},
};

const char* const instructions[4] = {
    "Position probe near the approx. center and just below the Z axis surface. Press CYCLE START.",
    "Position probe near the approx. center and just above the Z axis surface. Press CYCLE START.",
    "Position probe near the approx. corner and just above the Z axis surface. Press CYCLE START.",
    "Position probe near the surface you want to measure. Press CYCLE START.",
};

// A setting value other than 1 counts as inch. The answer picks the scale as well: 1000 units to
// the millimetre, 10000 to the inch.
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
// True when tools are measured by diameter, false when by radius. It changes the label, the hint,
// the arrow position and the value handed to the macro in #169, which must all agree.
bool diameters() { return get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0; }
bool tool_op(int32_t op) { return op == PROBE_OP_TOOL || op == PROBE_OP_TOOL_T; }
bool corner_op(int32_t op) { return op == 12 || op == 13; }
bool work_op(int32_t op) { return op >= PROBE_OP_FIRST_WORK && op <= PROBE_OP_LAST_WORK; }
// No range check: the caller must pass 0 to 15. Use shown() first where the operation may be
// anything else.
window_rec* window_of(int32_t op) { return &probe_ops.ops[op].window; }
// The range test comes first so that window_of is not evaluated for a number outside the table; 0
// (no window) and the blank entry 15 therefore count as not shown.
bool shown(int32_t op) { return op > 0 && op < 15 && window_of(op)->shown != 0; }

int16_t spindle_tool() { return tool_in_spindle.load(); }
// The spindle tool's entry of a per-tool table, or -1 when no tool 1..200 is in the spindle.
int16_t spindle_index() {
  const int16_t t = spindle_tool();
  return t >= 1 && t <= offset_tool_count ? int16_t(t - 1) : int16_t(-1);
}
// An empty spindle or a tool number outside the tables gives TOOL_TYPE_NONE, so tool_types is not
// read with index -1.
int16_t spindle_type() {
  const int16_t i = spindle_index();
  return i < 0 ? TOOL_TYPE_NONE : tool_types[i];
}

const probe_field& field_of(int32_t op, int16_t field) { return op_defs[op].fields[field]; }

const char* label_of(int32_t op, int16_t field) {
  // Field 2 of both tool operations is the approximate diameter; in radius mode the operator
  // enters half of it, so the label changes while the address letter stays D.
  if (tool_op(op) && field == 2 && !diameters()) return "Approx Radius";
  return field_of(op, field).label;
}

void redraw_tab_of(int32_t op) {
  if (tool_op(op))
    run_tool_setup_tab(-1);
  else
    run_work_setup_tab(-1);
}

// current_op goes to 0 before the tab is redrawn, so that an enter_probe_tab call made during the
// redraw finds no open window and sets the tab up normally.
void close_window(int32_t op) {
  draw_window(window_of(op), 0);
  probe_ops.current_op = 0;
  redraw_tab_of(op);
}

void highlight_and_draw(int32_t op) {
  set_window_highlight(window_of(op), 0, 255);
  draw_window(window_of(op), -1);
}

// Opens a work operation with fresh values. show_probe_op works on current_op, so that is set
// first. The focus returns to field 0 only after show_probe_op, which may still see the previous
// operation's field; the next draw_probe_op_values notices the difference and shows the hint of
// field 0.
void open_work_op(int32_t op) {
  probe_ops.current_op = op;
  highlight_and_draw(op);
  show_probe_op(&probe_ops);
  probe_op_field_count = probe_op_fields_of(int16_t(op));
  probe_op_field = 0;
}

// A length as a value cell shows it, unit included.
void length_text(int32_t v, char* out) {
  if (metric())
    format_fixed3(v, out);
  else
    format_fixed4(v, out);
  // The caller's buffer must have room for the number plus three characters of unit;
  // draw_probe_op_values passes 40.
  std::strcat(out, metric() ? " mm" : " in");
}

// The row (text cells) of field f's frame top: the work windows' cells start
// at row 12, the tool windows' at row 15.
int16_t frame_row(int32_t op, int16_t f) { return int16_t((tool_op(op) ? 15 : 12) + 3 * f); }

// KWRITE: the input line into the focused field. False after "INVALID NUMBER".
bool store_typed_value() {
  const int32_t op = probe_ops.current_op;
  // An empty input line counts as success: WRITE then moves the focus on and leaves the value as
  // it was.
  if (input_line_length <= 0) return true;
  int32_t v = 0;
  int16_t code = 0;
  if (parse_address_value(input_line, 0, input_line_length, &v, metric() ? 'A' : 'X', &code, 1) != 0) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    return false;
  }
  // The tool offset must lie in 1 to offset_tool_count and the corner in 1 to 4. The test stands
  // before the store, so a refused entry leaves the old value in place. Other fields, lengths
  // included, have no range check here.
  if ((tool_op(op) && probe_op_field == 0 && (v < 1 || v > offset_tool_count)) ||
      (corner_op(op) && probe_op_field == 0 && (v < 1 || v > 4))) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
    return false;
  }
  probe_op_values[probe_op_field] = v;
  // Single surface: one distance only.
  if (op == PROBE_OP_LAST_WORK)
    for (int16_t k = 0; k < 3; ++k)
      if (k != probe_op_field) probe_op_values[k] = 0;
  return true;
}

// True when CYCLE START must not hand over a program: an active door hold that is not suppressed,
// a pending single block stop, a moving machine or a program already in its cycle.
bool run_refused() {
  const bool hold_suppressed = (run_mode_marks & 0x4) != 0;  // #3004 bit 0x2
  return (door_hold_active != 0 && !hold_suppressed) || single_block_stop.load() < 0 || is_machine_busy() != 0 ||
         is_program_cycle_active() != 0;
}

void draw_window_labels(int32_t op) {
  const int16_t kept = get_colour();
  set_colour(colour_plain);
  for (int16_t f = 0; f < op_defs[op].count; ++f) {
    const int16_t r = frame_row(op, f);
    draw_cell_frame(36, r, 51, int16_t(r + 1), label_of(op, f), 0);
  }
  set_colour(kept);
}

// The operation is passed in and not read from current_op, because dispatch_probe_request draws
// the window before it sets current_op.
void draw_tool_window(window_rec* win, int16_t tool_type, int32_t op) {
  static const char* const note[4] = {"Press CYCLE START", "to automatically", "set tool length", "and diameter."};
  for (int16_t k = 0; k < 4; ++k) draw_window_text(win, 160, int16_t(123 + 14 * k), note[k], 40);
  draw_tool_picture(tool_type, int16_t(win->client_x0 + 170), int16_t(win->client_y0 + 5));
  draw_window_labels(op);
}

// The arrows that mark the focused field on a tool picture (length, diameter
// or Z distance; none for the offset number), placed by the tool type.
void tool_picture_arrows(int16_t field, bool draw) {
  const window_rec* w = window_of(probe_ops.current_op);
  const int16_t x = int16_t(w->client_x0 + 170), y = int16_t(w->client_y0 + 5);
  const bool mill = spindle_type() == TOOL_TYPE_SHELL_MILL || spindle_type() == TOOL_TYPE_END_MILL;
  const int16_t kept = get_colour();
  set_colour(draw ? colour_focus : 255);
  switch (field) {
    case 1:  // the length: down the side of the tool
      (draw ? draw_arrow_down : erase_arrow_down)(int16_t(x + 95), int16_t(y + 80));
      break;
    case 2:  // the diameter (or radius with setting 40 at 0): across the tool
      (draw ? draw_arrow_right : erase_arrow_right)(int16_t(x + (diameters() ? 10 : 40)), int16_t(y + (mill ? 90 : 70)));
      (draw ? draw_arrow_left : erase_arrow_left)(int16_t(x + 80), int16_t(y + (mill ? 90 : 70)));
      break;
    case 3:  // the Z distance: up from the tool's end
      (draw ? draw_arrow_up : erase_arrow_up)(int16_t(x + 5), int16_t(y + 100));
      break;
    default: break;
  }
  set_colour(kept);
}

}  // namespace

int16_t probe_op_fields_of(int16_t op) { return op >= 1 && op < probe_op_count ? op_defs[op].count : int16_t(0); }

// Builds the windows and default texts for operations 1 to 14 and marks none as open or running.
// The values and probe_op_selected are left alone, so the work tab reopens the operation last
// chosen.
void init_probe_ops() {
  for (int16_t op = 1; op <= PROBE_OP_LAST_WORK; ++op) {
    probe_op_rec& r = probe_ops.ops[op];
    const char* title = get_screen_text(op_defs[op].title);
    if (op <= PROBE_OP_TOOL_T) {
      create_window(&r.window, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 7, 280, 178, 303, 200);
    } else if (op == PROBE_OP_CALIBRATION) {
      create_window(&r.window, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 7, 280, 178, 343, 200);
    } else {
      // Only work windows get a horizontal scroll bar: its position is the operation number, which
      // shows where LEFT and RIGHT stand in the row of operations.
      create_window(&r.window, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT | WINDOW_HSCROLL, 7, 280, 140, 343, 246);
      set_window_scroll_range(&r.window, PROBE_OP_FIRST_WORK, 15, WINDOW_HSCROLL, 0);
      set_window_scroll_position(&r.window, WINDOW_HSCROLL, op, 0);
    }
    std::snprintf(r.text, sizeof r.text, "%s", op_defs[op].header);
  }
  std::snprintf(probe_ops.ops[15].text, probe_text_size, " ");
  probe_ops.current_op = 0;
  probe_ops.running = 0;
}

// Clears the values, then fills in defaults. A value left at 0 is also left out of the G65 call,
// except for the tool offset.
void reset_probe_op_values(int16_t op) {
  for (auto& v : probe_op_values) v = 0;
  if (corner_op(op)) {
    probe_op_values[0] = 4;
    // Half an inch in the current unit: 5000 / 10000 = 0.5000 in, or 12700 / 1000 = 12.700 mm. It
    // goes to fields 2 and 3, the X and Y increments; the Z increment in field 1 stays 0 until it
    // is typed.
    const int32_t half_inch = metric() ? 12700 : 5000;
    probe_op_values[2] = half_inch;
    probe_op_values[3] = half_inch;
  } else if (tool_op(op)) {
    probe_op_values[0] = spindle_tool();
  }
}

// Expects op's text to hold just the header, as it only appends. A bore in inches with work offset
// 54 and a diameter of 12500 units gives ";(PROBE - BORE);;G65 P9351W 54.D1.2500;M30;". A drill
// with offset 5 and length 30000 ends in "G65 P9377 H5E3.0000;M30;".
void append_probe_op_words(probe_ops_rec* ops, int16_t op) {
  char* text = ops->ops[op].text;
  const size_t size = sizeof ops->ops[op].text;
  auto add = [&](const char* piece) {
    const size_t n = std::strlen(text);
    // A piece that does not fit with its closing zero is dropped whole, so the buffer is not
    // overrun and no word is cut in the middle.
    if (n + std::strlen(piece) < size) std::strcat(text, piece);
  };
  char word[40];
  if (tool_op(op)) {
    add(" ");
    // The macro learns the offset only from this word: always written.
    std::snprintf(word, sizeof word, "H%ld", long(probe_op_values[0]));
    add(word);
  } else {
    std::snprintf(word, sizeof word, "W%3d.", int(get_work_offset_number()));
    add(word);
  }
  const double scale = metric() ? 1000.0 : 10000.0;
  // Tool operations start at field 1 because the offset in field 0 has already been written as H.
  for (int16_t f = tool_op(op) ? 1 : 0; f < op_defs[op].count; ++f) {
    const int32_t v = probe_op_values[f];
    // Zero means "not given": the address is omitted, and the macro sees no argument for it
    // instead of an explicit 0.
    if (v == 0) continue;
    const probe_field& d = field_of(op, f);
    if (d.kind == CORNER)
      std::snprintf(word, sizeof word, "V%ld.", long(v > 4 ? 4 : v));
    else
      std::snprintf(word, sizeof word, metric() ? "%c%2.3f" : "%c%2.4f", d.letter, v / scale);
    add(word);
  }
  // T does not carry the tool number here but the spindle tool's entry in tool_flutes, or 0 when
  // the spindle holds no tool of the tables.
  if (op == PROBE_OP_TOOL_T) {
    const int16_t i = spindle_index();
    std::snprintf(word, sizeof word, "T%ld", long(i < 0 ? 0 : tool_flutes[i]));
    add(word);
  }
  add(";M30;");
}

// Does two jobs, told apart by the key. On CYCLE START it hands the finished text to MDI and sets
// running; on later passes, while running is set, it waits for the machine to rest and closes the
// window. A refused start changes nothing, so the window stays open with its values. The key is
// put back at the end, whatever the calls in between did to it.
void run_probe_op(probe_ops_rec* ops, int16_t op) {
  if (!shown(op)) return;
  const int16_t kept_key = conversational_key;
  if (conversational_key == KSTART) {
    if (!run_refused()) {
      // Tells the macro how to read the tool size: 2 for diameter, 1 for radius.
      if (tool_op(op)) macro_common_vars[69] = diameters() ? 2.0f : 1.0f;  // #169
      update_manual_jog_limits();
      // MDI has to be entered before the line is appended, so that the text goes into the MDI
      // program, and the program pointers are worked out again after the text has changed.
      enter_mdi_for_template_run();
      append_template_line(ops->ops[op].text);
      recompute_program_pointers();
      ops->running = -1;
      probe_op_idle_deadline = 0;
    }
  } else if (ops->running && !cycle_running && !is_machine_busy()) {
    const int32_t now = int32_t(tick_count.load());
    // The first pass at rest arms the deadline, later passes compare with it. Armed at tick 1000,
    // it is 1050 and the window closes on the first pass at tick 1051 or after. Comparing the
    // signed difference with 0 keeps the test right when the tick count wraps.
    if (probe_op_idle_deadline == 0) {
      probe_op_idle_deadline = now + rest_ticks;
    } else if (now - probe_op_idle_deadline > 0) {
      draw_window(window_of(op), 0);
      ops->running = 0;
      ops->current_op = 0;
      probe_op_idle_deadline = 0;
      redraw_tab_of(op);
    }
  }
  conversational_key = kept_key;
}

namespace {

// The fixed parts of a work operation's window: picture, instruction, labels.
void draw_work_op_face(int32_t op) {
  window_rec* w = window_of(op);
  const int16_t kept = get_colour();
  set_colour(colour_plain);
  const int16_t px = w->client_x0, py = w->client_y0;
  switch (op) {
    case 4: draw_probe_bore_picture(int16_t(px + 150), int16_t(py + 127)); break;
    case 5: draw_probe_boss_picture(int16_t(px + 150), int16_t(py + 96)); break;
    case 6: draw_probe_pocket_picture(int16_t(px + 150), int16_t(py + 110)); break;
    case 7: draw_stepped_block_picture(int16_t(px + 150), int16_t(py + 110)); break;
    case 8:
    case 10: draw_probe_web_picture(int16_t(px + 140), int16_t(py + 100)); break;
    case 9:
    case 11: draw_probe_slot_picture(int16_t(px + 140), int16_t(py + 100)); break;
    case 12:
    case 13: {
      // The pictures of the outside and inside corner differ in width, hence the different spacing
      // of the digits. Their layout, 4 and 3 above 1 and 2, is the numbering that the corner field
      // takes.
      if (op == 12)
        draw_probe_corner_picture_a(int16_t(px + 190), int16_t(py + 120));
      else
        draw_probe_corner_picture_b(int16_t(px + 190), int16_t(py + 120));
      const char* top = op == 12 ? "4      3" : "4    3";
      const char* bottom = op == 12 ? "1      2" : "1    2";
      goto_text_cell(59, 25);
      put_text(top);
      goto_text_cell(59, 26);
      put_text(bottom);
      break;
    }
    default: draw_probe_touch_picture(int16_t(px + 140), int16_t(py + 100)); break;
  }
  const int16_t kind = op_defs[op].instruction;
  // The text block is placed by screen cells, 8 by 14 pixels each: column 53, row 12, 24 columns
  // wide and 6 rows high. Subtracting the client origin turns that into window coordinates.
  if (kind >= 0) draw_window_wrapped_text(w, int16_t(8 * 53 - w->client_x0), int16_t(14 * 12 - w->client_y0), 8 * 24, 14 * 6, instructions[kind], 0);
  draw_window_labels(op);
  // Web, pocket and single surface leave the row under their last cell blank.
  if ((op >= 8 && op <= 11) || op == 14) {
    goto_text_cell(38, 25);
    put_text("                ");
  }
  set_colour(kept);
}

}  // namespace

// Draws a work operation's face and sets its defaults; other operations are ignored. As the values
// are reset here, a redraw that must keep them has to call draw_work_op_face directly. The field
// hint is shown only when the operation differs from the last one drawn.
void show_probe_op(probe_ops_rec* ops) {
  const int32_t op = ops->current_op;
  if (!work_op(op)) return;
  reset_probe_op_values(int16_t(op));
  draw_work_op_face(op);
  if (op != probe_op_last_shown) {
    probe_op_last_shown = int16_t(op);
    show_hint_window();
    show_probe_field_hint(ops, probe_op_field);
  } else if (current_page != PAGE_CONVERSATIONAL) {
    show_hint_window();
    show_activate_tabs_hint();
  }
}

void show_probe_field_hint(probe_ops_rec* ops, int16_t field) {
  const int32_t op = ops->current_op;
  // Recorded before the checks, so that a field without a hint is not tried again on each pass. It
  // also covers a stale focus: going from the rectangle block's field 4 to the three-field web
  // stores 4 and returns, and the next draw with field 0 sees a change and shows the right hint.
  probe_op_last_hint = field;
  if (op < 1 || op > PROBE_OP_LAST_WORK || field >= op_defs[op].count) return;
  show_hint_window();
  if (current_page != PAGE_CONVERSATIONAL) {
    show_activate_tabs_hint();
    return;
  }
  const probe_field& d = field_of(op, field);
  const char* hint = field_hints[d.hint];
  if (d.hint == H_TOOL_DIAMETER && !diameters())
    hint = "Enter the approximate radius of the tool to be measured. (No sign).";
  show_hint_text(hint, -1);
}

// Repaints the value cells of the open window and, when the focus has moved since the last hint,
// the hint and the arrows. Nothing is drawn while the window is hidden or recorder_state is
// non-zero.
void draw_probe_op_values(probe_ops_rec* ops, int16_t field, int16_t op) {
  if (!shown(op) || recorder_state != 0) return;
  const int16_t kept = get_colour();
  char text[40];
  for (int16_t f = 0; f < 5; ++f) {
    const int16_t row = int16_t(frame_row(op, f) + 1);
    // Tool value rows are 16, 19, 22 and 25; a fifth would fall on 28, so the loop ends there.
    // Work rows run from 13 to 25, and the unused ones are blanked.
    if (tool_op(op) && row > 25) break;
    goto_text_cell(37, row);
    if (f >= op_defs[op].count) {
      set_colour(colour_plain);
      if (!tool_op(op)) put_text("              ");
      continue;
    }
    const probe_field& d = field_of(op, f);
    if (d.kind == LENGTH)
      length_text(probe_op_values[f], text);
    else
      std::snprintf(text, sizeof text, "       %2ld    ", long(probe_op_values[f]));
    char cell[16];
    // Padded and cut to exactly 14 characters, so that a shorter value wipes out the rest of a
    // longer one before it.
    std::snprintf(cell, sizeof cell, "%-14.14s", text);
    set_colour(f == field ? colour_focus : colour_plain);
    put_text(cell);
  }
  set_colour(kept);
  // The last hint's field doubles as the mark of a focus change. Setting probe_op_last_hint to -1
  // therefore forces both the hint and the arrows on the next draw.
  if (field != probe_op_last_hint) {
    if (tool_op(op)) {
      if (probe_op_last_arrow >= 0) tool_picture_arrows(probe_op_last_arrow, false);
      tool_picture_arrows(field, true);
      probe_op_last_arrow = field;
    }
    show_probe_field_hint(ops, field);
  }
}

void draw_tool_probe_window(window_rec* win, int16_t tool_type) { draw_tool_window(win, tool_type, PROBE_OP_TOOL); }
void draw_tool_probe_window_t(window_rec* win, int16_t tool_type) { draw_tool_window(win, tool_type, PROBE_OP_TOOL_T); }

void draw_tool_diameter_probe_note(window_rec* win) {
  static const char* const note[3] = {"Press CYCLE START", "to automatically", "set tool diameter."};
  for (int16_t k = 0; k < 3; ++k) draw_window_text(win, 160, int16_t(123 + 14 * k), note[k], 40);
  draw_drill_sketch(int16_t(win->client_x0 + 170), int16_t(win->client_y0 + 5));
  draw_arrow_right(int16_t(win->client_x0 + 180), int16_t(win->client_y0 + 75));
  draw_arrow_left(int16_t(win->client_x0 + 250), int16_t(win->client_y0 + 75));
}

void draw_tool_diameter_measure_note(window_rec* win) {
  static const char* const note[2] = {"Measuring tool", "diameter automatically."};
  for (int16_t k = 0; k < 2; ++k) draw_window_text(win, 160, int16_t(123 + 14 * k), note[k], 40);
  draw_drill_sketch(int16_t(win->client_x0 + 170), int16_t(win->client_y0 + 5));
  draw_arrow_right(int16_t(win->client_x0 + 180), int16_t(win->client_y0 + 75));
  draw_arrow_left(int16_t(win->client_x0 + 250), int16_t(win->client_y0 + 75));
}

// Acts on one key and then repaints the values of whatever window is open afterwards. A key it has
// used up is set to 0; RESET, a refused WRITE and START leave conversational_key set. With key 0
// the call just refreshes the display.
void handle_probe_op_key(probe_ops_rec* ops) {
  const int16_t key = conversational_key;
  const int32_t op = ops->current_op;
  switch (key) {
    case 0:
    case KRESET: break;
    case KLEFT:
    case KRIGHT:
    case KHOME:
    case KEND: {
      conversational_key = 0;
      if (tool_op(op)) break;
      int32_t next = probe_op_selected;
      // The step stops at both ends and does not wrap: LEFT on the bore and RIGHT on the single
      // surface keep the operation, and next == op then leaves the window and its values
      // untouched.
      if (key == KLEFT) next = next > PROBE_OP_FIRST_WORK ? next - 1 : PROBE_OP_FIRST_WORK;
      if (key == KRIGHT) next = next < PROBE_OP_LAST_WORK ? next + 1 : PROBE_OP_LAST_WORK;
      if (key == KHOME) next = PROBE_OP_FIRST_WORK;
      if (key == KEND) next = PROBE_OP_LAST_WORK;
      probe_op_selected = next;
      if (next != op) {
        if (shown(op)) draw_window(window_of(op), 0);
        open_work_op(next);
      }
      break;
    }
    case KUP:
    case KDOWN:
      conversational_key = 0;
      // UP adds count - 1 instead of subtracting 1, so the remainder cannot become negative: from
      // field 0 of 4, (0 + 3) % 4 = 3.
      if (probe_op_field_count > 0)
        probe_op_field = int16_t((probe_op_field + (key == KDOWN ? 1 : probe_op_field_count - 1)) % probe_op_field_count);
      break;
    case KWRITE:
      if (op == 0) break;
      // A refused entry keeps the focus on its field so that it can be typed again; the input line
      // is cleared in both cases.
      if (store_typed_value()) {
        conversational_key = 0;
        if (probe_op_field_count > 0) probe_op_field = int16_t((probe_op_field + 1) % probe_op_field_count);
      }
      clear_input_line();
      break;
    case KSTART:
      // A second START during a run is ignored, as rewriting the text and appending it again would
      // queue the program twice.
      if (op == 0 || ops->running) break;
      // The text is rebuilt from the header for each start. Otherwise the words would be added
      // behind the M30 of the previous run.
      std::snprintf(ops->ops[op].text, sizeof ops->ops[op].text, "%s", op_defs[op].header);
      append_probe_op_words(ops, int16_t(op));
      run_probe_op(ops, int16_t(op));
      break;
    case KFUN2:
      // The same key opens and closes the window of the operation last chosen.
      if (shown(probe_op_selected)) {
        close_window(probe_op_selected);
      } else {
        open_work_op(probe_op_selected);
        probe_op_last_arrow = -1;
      }
      break;
    case KCANCEL:
      // CANCEL is consumed only when it closes a window; otherwise the key stays set for the
      // caller.
      if (shown(probe_op_selected)) {
        close_window(probe_op_selected);
        conversational_key = 0;
      }
      break;
    default: conversational_key = 0; break;
  }
  if (ops->current_op != 0) draw_probe_op_values(ops, probe_op_field, int16_t(ops->current_op));
}

int16_t enter_probe_tab() {
  if (shown(probe_ops.current_op)) return -1;
  dispatch_probe_request(0, 1);
  return 0;
}

// Paints the frame, then the fixed parts, then the values. The work face is drawn directly,
// because show_probe_op would reset what the operator typed. The calibration window returns early,
// as its values are not kept in probe_op_values.
void redraw_open_probe_window() {
  const int32_t op = probe_ops.current_op;
  if (!shown(op)) return;
  highlight_and_draw(op);
  if (op == PROBE_OP_CALIBRATION) {
    draw_work_probe_point_window(window_of(op));
    return;
  }
  if (op == PROBE_OP_TOOL)
    draw_tool_probe_window(window_of(op), spindle_type());
  else if (op == PROBE_OP_TOOL_T)
    draw_tool_probe_window_t(window_of(op), spindle_type());
  else
    draw_work_op_face(op);
  probe_op_last_arrow = -1;
  draw_probe_op_values(&probe_ops, probe_op_field, int16_t(op));
}

// Called on each pass of a tab. The first part opens or closes a window on the tab's key; the
// second serves the window that is open after that, so a window opened in this pass also gets its
// values drawn in this pass.
int16_t dispatch_probe_request(int16_t request, int16_t init) {
  if (init) {
    init_probe_ops();
    return 0;
  }
  // With the probe parameter at 0 nothing opens, and the caller is told that no probing window
  // owns the keys.
  if (par<PAR_KWZ_PROBE>() == 0) return 0;
  const int16_t key = conversational_key;
  const bool calibration = request == PROBE_REQUEST_CALIBRATION;
  // A window opens only with all axes zeroed and the machine at rest. FUN2 is the key on the TOOL
  // and WORK tabs, CYCLE START on the calibration tab. If the conditions fail, the key is left as
  // it is.
  const bool taken = all_axes_zeroed() && !is_machine_busy() &&
                     ((key == KFUN2 && !calibration) || (key == KSTART && calibration));
  if (taken) {
    for (auto& v : probe_op_values) v = 0;
    probe_op_field = 0;
    if (request == TOOL_TYPE_DRILL || request == TOOL_TYPE_TAP || request == TOOL_TYPE_CENTER_DRILL ||
        request == TOOL_TYPE_SHELL_MILL || request == TOOL_TYPE_END_MILL) {
      const int32_t op = request == TOOL_TYPE_SHELL_MILL || request == TOOL_TYPE_END_MILL ? PROBE_OP_TOOL_T : PROBE_OP_TOOL;
      if (shown(op)) {
        draw_window(window_of(op), 0);
        probe_ops.current_op = 0;
        run_tool_setup_tab(-1);
      } else {
        highlight_and_draw(op);
        if (op == PROBE_OP_TOOL)
          draw_tool_probe_window(window_of(op), request);
        else
          draw_tool_probe_window_t(window_of(op), request);
        probe_ops.current_op = op;
        probe_op_field_count = 4;
        probe_op_last_arrow = -1;
        // Forces the first draw to show the hint and place the arrows, even if the same field was
        // the last one shown.
        probe_op_last_hint = -1;
        reset_probe_op_values(int16_t(op));
      }
      clear_input_line();
      // The key must be gone before the second part runs: handle_probe_op_key would take the same
      // FUN2 as a request to open a work operation.
      conversational_key = 0;
    } else if (calibration) {
      if (shown(PROBE_OP_CALIBRATION)) {
        draw_window(window_of(PROBE_OP_CALIBRATION), 0);
        probe_ops.current_op = 0;
        run_work_probe_cal_tab(-1);
      } else {
        highlight_and_draw(PROBE_OP_CALIBRATION);
        draw_work_probe_point_window(window_of(PROBE_OP_CALIBRATION));
        probe_ops.current_op = PROBE_OP_CALIBRATION;
      }
    } else if (request == PROBE_REQUEST_WORK) {
      handle_probe_op_key(&probe_ops);
      clear_input_line();
      // Without this, the second part would see FUN2 again and close the window that was just
      // opened.
      conversational_key = 0;
    }
  }
  // Read again, since the part above may have opened or closed a window. The calibration window is
  // left out because it has its own key handler, handle_work_probe_point_key.
  const int32_t op = probe_ops.current_op;
  if (op != 0 && op != PROBE_OP_CALIBRATION) {
    // During a run only run_probe_op is called, so no key can change the values or switch windows
    // until the run has closed its window.
    if (probe_ops.running)
      run_probe_op(&probe_ops, int16_t(op));
    else
      handle_probe_op_key(&probe_ops);
  }
  return int16_t(probe_ops.current_op & 0xFFFF);
}

// Must give the same values as the definitions at the top of the file. Clearing probe_ops also
// empties the windows and the texts, so init_probe_ops has to run before a window can be opened
// again.
void reset_probing_words() {
  std::memset(&probe_ops, 0, sizeof probe_ops);
  for (auto& v : probe_op_values) v = 0;
  probe_op_field = 0;
  probe_op_field_count = 3;
  probe_op_selected = PROBE_OP_FIRST_WORK;
  probe_op_idle_deadline = 0;
  probe_op_last_shown = -1;
  probe_op_last_hint = -1;
  probe_op_last_arrow = -1;
}
