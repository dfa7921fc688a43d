// The ENGRAVING strip's STRAIGHT LINE and SERIAL NUMBER templates. Unlike the
// field-slot templates, each keeps its fields in a grid of two columns and
// five rows with its own cursor, entry rules and value drawing; the programs
// they write (a G47 P0 block with the text, or a G47 P1 block with a "#" per
// digit of the serial number kept in #599) go through the common hand-off
// frame into the MDI program or the recorder program. MILL; CNC thread.
#include <cmath>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/diagrams.h"
#include "conversational/pictures.h"
#include "conversational/recorder.h"
#include "conversational/template_generators.h"
#include "conversational/template_kit_mill.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Kept NUL-terminated: it is compared and drawn as a string and written into the G47 block. It is
// held apart from the number array because the text field has no slot there.
char engraving_text[engraving_text_size];
int16_t engraving_cursor_column;
int16_t engraving_cursor_row;
// Follows from the cursor's column and row and is worked out again after each key, so whoever
// moves the cursor must also update it. KWRITE stores into this field.
int16_t engraving_field;
// The DIMENSIONING value the stored lengths were last converted for; the picture functions compare
// it with the setting to see whether a conversion is due.
int16_t engraving_units_seen;
// Index of the field whose help is up; -1 means none, which makes the next pass show it.
int16_t engraving_help_shown = -1;
int32_t text_engraving_values[text_engraving_number_count];

int16_t serial_cursor_column;
int16_t serial_cursor_row;
int16_t serial_field;
int16_t serial_units_seen;
int16_t serial_help_shown = -1;
// The serial number in here mirrors macro variable #599: it is read back on entry and after a run,
// and written to the variable when typed.
int32_t serial_engraving_values[serial_engraving_field_count];

namespace {

using namespace template_kit;

// Screen texts of these screens.
constexpr int16_t SCR_ENGRAVING_CAPTION = 61, SCR_DEFAULT_TEXT = 76;
constexpr int16_t SCR_TEXT_TITLE = 152, SCR_SERIAL_TITLE = 162;
constexpr int16_t SCR_DEGREES = 176, SCR_INCH = 423, SCR_MM = 424;

constexpr int16_t colour_focus = 7, colour_normal = 0, colour_labels = 192;
// Cell counts to wipe before a value is drawn, so that a shorter value leaves nothing of a longer
// one behind.
constexpr int16_t value_cells = 14;       // a value inside its 14-cell frame
constexpr int16_t text_value_cells = 43;  // the text: 350 pixels
constexpr int16_t help_activate_tabs = -2;  // engraving_help_shown while the activate-tabs hint is up
constexpr int32_t serial_variable = 599;

// How a grid field is entered and shown.
enum grid_kind : int16_t { GRID_INTEGER, GRID_LENGTH, GRID_ANGLE, GRID_TEXT, GRID_SERIAL };

// One field of a grid: label (screen text), cell frame, value position in
// the tab window, kind, help (screen text).
struct grid_field_def {
  // The array position of a definition is its field number, so the order has to match both the
  // value indexes and the cursor arithmetic.
  int16_t label;
  int16_t col0, row0, col1, row1;
  int16_t x, y;
  int16_t kind;
  int16_t help;
};

// Fields 0 to 3 fill the left column and 4 to 7 the right one; field 8, the text, takes the fifth
// row across the full width. text_field_at depends on this order.
constexpr grid_field_def text_fields[text_engraving_field_count] = {
    {55, 1, 3, 15, 4, 12, 28, GRID_INTEGER, 194},    {33, 1, 7, 15, 8, 12, 85, GRID_INTEGER, 247},
    {41, 1, 11, 15, 12, 12, 140, GRID_LENGTH, 248},  {42, 1, 15, 15, 16, 12, 196, GRID_LENGTH, 249},
    {38, 17, 3, 31, 4, 147, 28, GRID_ANGLE, 196},    {52, 17, 7, 31, 8, 147, 85, GRID_LENGTH, 197},
    {36, 17, 11, 31, 12, 147, 140, GRID_LENGTH, 250}, {53, 17, 15, 31, 16, 147, 196, GRID_LENGTH, 198},
    {54, 1, 19, 47, 20, 12, 250, GRID_TEXT, 199},
};

// Five fields a column, 0 to 4 on the left and 5 to 9 on the right, as serial_field_at computes
// them.
constexpr grid_field_def serial_fields[serial_engraving_field_count] = {
    {55, 1, 3, 15, 4, 12, 28, GRID_INTEGER, 194},     {33, 1, 7, 15, 8, 12, 85, GRID_INTEGER, 195},
    {41, 1, 11, 15, 12, 12, 140, GRID_LENGTH, 200},   {42, 1, 15, 15, 16, 12, 196, GRID_LENGTH, 201},
    {38, 1, 19, 15, 20, 12, 250, GRID_ANGLE, 196},    {52, 17, 3, 31, 4, 147, 28, GRID_LENGTH, 197},
    {36, 17, 7, 31, 8, 147, 85, GRID_LENGTH, 250},    {53, 17, 11, 31, 12, 147, 140, GRID_LENGTH, 198},
    {57, 17, 15, 31, 16, 147, 196, GRID_INTEGER, 202}, {16, 17, 19, 31, 20, 147, 250, GRID_SERIAL, 203},
};

// The lengths and the angle of each screen, by field; the angle converts by 10.
constexpr int16_t text_lengths[] = {TE_X_START, TE_Y_START, TE_TEXT_HEIGHT, TE_R_PLANE, TE_DEPTH};
// convert_grid_units runs over exactly five entries, so both lists must keep that length.
constexpr int16_t serial_lengths[] = {SE_X_START, SE_Y_START, SE_TEXT_HEIGHT, SE_R_PLANE, SE_DEPTH};

// What each value showed last and in which colour (drawn again only on a change).
struct drawn_values {
  // Sized for the ten serial fields, which also covers the nine of the text screen. A row is as
  // long as the buffer in draw_grid_values, because whole buffers are copied.
  char text[serial_engraving_field_count][engraving_text_size + 8];
  int16_t colour[serial_engraving_field_count];
};
drawn_values text_drawn, serial_drawn;

void forget_drawn(drawn_values& d) {
  // No field is drawn in colour -1, so the comparison fails for every field and the next pass
  // draws them all.
  for (auto& t : d.text) t[0] = '\x01';
  for (int16_t& c : d.colour) c = -1;
}

// --- grid cursor ---
int16_t text_field_at(int16_t column, int16_t row) { return row == 4 ? int16_t(8) : int16_t(column * 4 + row); }
// Column 1, row 3 gives 1 * 5 + 3 = 8.
int16_t serial_field_at(int16_t column, int16_t row) { return int16_t(column * 5 + row); }

// KLEFT, KRIGHT, KUP, KDOWN on the two-column grid; true when the key was one.
bool move_grid_cursor(int16_t key, int16_t& column, int16_t& row) {
  // Left and right do the same, as there are two columns. Up and down run through one column and
  // go on in the other, from row 4 to row 0 or back. On the text screen a sideways key in row 4
  // stays on the text but decides which column an upward move enters.
  switch (key) {
    case KLEFT:
    case KRIGHT: column = int16_t(1 - column); return true;
    case KUP:
      if (row == 0) {
        column = int16_t(1 - column);
        row = 4;
      } else {
        --row;
      }
      return true;
    case KDOWN:
      if (row == 4) {
        column = int16_t(1 - column);
        row = 0;
      } else {
        ++row;
      }
      return true;
    default: return false;
  }
}

// The typed number as a length of the unit mode (letter X in inch, A in
// metric); false when it cannot be read.
bool read_typed_number(int32_t* value) {
  int16_t code = 0;
  *value = 0;
  // An empty line counts as readable and gives 0, so callers have to test input_line_length before
  // they store the value; otherwise a bare WRITE would zero the field.
  if (input_line_length == 0) return true;
  return parse_address_value(input_line, 0, input_line_length, value, metric_mode() ? 'A' : 'X', &code, 1) == 0;
}

// The number is written directly as the G code that selects the offset: G54 to G59 or G110 to
// G129.
bool work_offset_valid(int32_t v) { return (v >= 54 && v <= 59) || (v >= 110 && v <= 129); }
// 0 is accepted and means no tool; the program then consists of its title alone.
bool tool_number_valid(int32_t v) { return v >= 0 && v <= number_of_tools(); }

void say_invalid_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1); }

// #599 as the screen shows it: truncated towards zero; a value that is not
// finite or lies outside int32 shows 0 instead of an undefined conversion.
int32_t read_serial_variable() {
  float value = 0.0f;
  if (read_macro_variable(serial_variable, &value) != 0) return 0;
  // The upper bound is excluded with >= because the largest int32, 2147483647, has no exact float
  // and would round up to 2147483648.
  if (!std::isfinite(value) || value < -2147483648.0f || value >= 2147483648.0f) return 0;
  return int32_t(value);
}

// --- value drawing ---
void length_value_text(int32_t value, char* out) {
  // The stored whole number has four decimals in inch and three in metric: 12345 stands for 1.2345
  // inch or 12.345 mm. The function gets no buffer size, so out must have room for the number and
  // the unit text.
  if (value == 0)
    std::strcpy(out, metric_mode() ? "     0.000" : "    0.0000");
  else if (metric_mode())
    format_fixed3(value, out);
  else
    format_fixed4(value, out);
  std::strcat(out, get_screen_text(metric_mode() ? SCR_MM : SCR_INCH));
}

void angle_value_text(int32_t value, char* out) {
  // In inch mode an angle is kept in ten-thousandths of a degree and its last digit is dropped for
  // display: 450000 / 10 = 45000 shows as 45.000. Metric mode keeps thousandths and shows them
  // directly.
  if (value == 0)
    std::strcpy(out, "   0.000");
  else
    format_fixed3(metric_mode() ? value : value / 10, out);
  std::strcat(out, get_screen_text(SCR_DEGREES));
}

void grid_value_text(const grid_field_def& f, int32_t value, const char* text, char* out, size_t size) {
  // The size limits only the kinds formatted with format_string_n; lengths and angles have a fixed
  // short form. The default case is the text field.
  switch (f.kind) {
    case GRID_INTEGER: format_string_n(out, size, "   %2ld   ", value); break;
    case GRID_LENGTH: length_value_text(value, out); break;
    case GRID_ANGLE: angle_value_text(value, out); break;
    case GRID_SERIAL: format_string_n(out, size, "%6ld", value); break;
    default: format_string_n(out, size, "%s", text); break;
  }
}

// Runs on every pass of a screen but draws only fields whose text or colour differs from what was
// last drawn. Moving the focus therefore redraws two fields, the old one and the new one. The
// window's colour, background and text mode are saved first and put back, since the window is
// shared.
void draw_grid_values(const grid_field_def* fields, int16_t count, const int32_t* values, int16_t focused,
                      drawn_values& drawn) {
  window_rec* w = tab_window();
  const int16_t kept_colour = w->colour;
  const int32_t kept_background = w->background;
  const int32_t kept_opaque = w->opaque_text;
  set_window_background(w, on_page() ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  set_window_opaque_text(w, 1);
  for (int16_t i = 0; i < count; ++i) {
    const grid_field_def& f = fields[i];
    char text[engraving_text_size + 8];
    // The text field passes 0 because the number array has no entry for it; values[i] must not be
    // read there.
    grid_value_text(f, f.kind == GRID_TEXT ? 0 : values[i], engraving_text, text, sizeof text);
    const int16_t colour = i == focused ? colour_focus : colour_normal;
    if (std::strcmp(drawn.text[i], text) == 0 && drawn.colour[i] == colour) continue;
    std::memcpy(drawn.text[i], text, sizeof text);
    drawn.colour[i] = colour;
    // Wiped before drawing, since the new value may be shorter than the one it replaces.
    clear_window_cells(w, f.x, f.y, f.kind == GRID_TEXT ? text_value_cells : value_cells);
    set_window_colour(w, colour);
    draw_window_field_text(w, f.x, f.y, text, 0, 0);
  }
  set_window_colour(w, kept_colour);
  set_window_background(w, kept_background);
  set_window_opaque_text(w, kept_opaque);
}

// Drawn once, when a screen is entered; the values inside are redrawn separately by
// draw_grid_values.
void draw_grid_frames(const grid_field_def* fields, int16_t count) {
  const int16_t kept = get_colour();
  set_colour(7);
  for (int16_t i = 0; i < count; ++i) {
    const grid_field_def& f = fields[i];
    draw_cell_frame(f.col0, f.row0, f.col1, f.row1, get_screen_text(f.label), 0);
  }
  set_colour(kept);
}

// The help of the focused field when it changed; off the page the activate-tabs hint.
void show_grid_help(const grid_field_def* fields, int16_t field, int16_t& shown) {
  // Off the page the marker becomes -2, so the hint is put up once and not on each pass. Back on
  // the page no field number equals -2, and the help of the focused field returns.
  if (!on_page()) {
    if (shown != help_activate_tabs) show_activate_tabs_hint();
    shown = help_activate_tabs;
    return;
  }
  if (field == shown) return;
  show_hint_window();
  show_hint_text(get_screen_text(fields[field].help), -1);
  shown = field;
}

// --- the picture both screens share: the angle rose ---
void draw_angle_rose() {
  // Axes and diagonals cross at (512, 97), the circle's centre. The diagonals end 30 pixels across
  // and 30 up or down, the directions labelled 45 and -45. The area is cleared first, so labels
  // and lines have to follow it.
  const int16_t kept = get_colour();
  set_colour(23);
  draw_frame(412, 35, 612, 179, 1);
  clear_area(413, 38, 611, 176);
  window_rec* w = tab_window();
  const int16_t kept_window = w->colour;
  set_window_colour(w, colour_labels);
  static constexpr struct {
    int16_t x, y;
    const char* text;
  } labels[] = {{420, 20, "ANGLE"}, {500, 20, "90"}, {535, 30, "45"}, {530, 108, "-45"},
                {440, 68, "180"},   {554, 68, "0"},  {500, 120, "270"}};
  for (const auto& l : labels) draw_window_field_text(w, l.x, l.y, l.text, 0, 0);
  set_window_colour(w, kept_window);
  set_colour(23);
  draw_circle(512, 97, 30);
  set_colour(7);
  draw_line(472, 97, 552, 97);
  draw_line(512, 57, 512, 137);
  draw_line(512, 97, 542, 67);
  draw_line(512, 97, 542, 127);
  set_colour(kept);
}

void convert_grid_units(int32_t* values, const int16_t* lengths, int16_t angle) {
  // The setting has already changed when this runs, so metric_mode() names the target. It may run
  // only once per change; a second call would convert converted values again. Integer fields are
  // not touched.
  const bool to_metric = metric_mode();
  for (int16_t i = 0; i < 5; ++i) {
    int32_t& v = values[lengths[i]];
    v = to_metric ? inch_to_metric_units(v) : metric_to_inch_units(v);
  }
  // Keeps the angle at the scale of the unit mode: 45 degrees is 450000 in inch and 45000 in
  // metric. Going to metric truncates the last digit, so 5 becomes 0 and does not come back.
  values[angle] = to_metric ? values[angle] / 10 : values[angle] * 10;
}

// --- the program of either screen ---
struct engraving_words {
  // The words of the G47 block, in program units rather than stored whole numbers.
  float x, y, angle, height, r_plane, depth, feed, e_feed;
};

// The two screens keep their fields at different indexes, so the caller passes the index of each
// value. The tool must be at least 1, as its feed is read at tool - 1.
engraving_words engraving_values(const int32_t* v, int16_t x, int16_t y, int16_t angle, int16_t height, int16_t r,
                                 int16_t depth, int32_t tool) {
  const float s = unit_scale();
  engraving_words e{};
  e.x = float(v[x]) / s;
  e.y = float(v[y]) / s;
  // The angle can use the length scale because it changes by 10 together with the unit mode:
  // 450000 / 10000 and 45000 / 1000 both give 45.
  e.angle = float(v[angle]) / s;
  e.height = float(v[height]) / s;
  e.r_plane = float(v[r]) / s;
  // Written after the fixed minus of "Z-": its magnitude, so a depth typed
  // negative still gives one minus.
  e.depth = std::fabs(float(v[depth]) / s);
  e.feed = float(tool_feed_rates[tool - 1]) / s;
  // The E word gets a third of the feed: a feed of 30 gives E10.0000.
  e.e_feed = e.feed / 3.0f;
  return e;
}

// A tool of 0 passes both tests and returns 0; the format functions then leave out everything that
// would read a tool table.
int16_t check_engraving_tool(int32_t tool) {
  update_manual_jog_limits();
  if (tool > 0 && check_tool_type(tool, TOOL_CHECK_MILLING) != 0) return -1;
  if (tool > 0 && check_tool_cutting_data(tool, TOOL_CHECK_MILLING) != 0) return -1;
  return 0;
}

int16_t check_text_engraving() { return check_engraving_tool(text_engraving_values[TE_TOOL]); }
int16_t check_serial_engraving() { return check_engraving_tool(serial_engraving_values[SE_TOOL]); }

// The title is written in any case, the machining lines only with a tool. The cutter is placed
// over the start point at the R plane before the G47 block, which repeats the same X and Y.
int16_t format_text_engraving(char (*lines)[template_line_size], int16_t max_lines) {
  const int32_t* v = text_engraving_values;
  const int32_t tool = v[TE_TOOL], wrk = v[TE_WORK_OFFSET];
  line_sink sink{lines, max_lines, 0, false};
  put_line(sink, "%s", get_screen_text(SCR_TEXT_TITLE));
  if (tool > 0) {
    const engraving_words e =
        engraving_values(v, TE_X_START, TE_Y_START, TE_ANGLE, TE_TEXT_HEIGHT, TE_R_PLANE, TE_DEPTH, tool);
    put_line(sink, "; T%ld M06;G00 G90 G98 G%ld X%2.4f Y%2.4f;", tool, wrk, e.x, e.y);
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[tool - 1], tool, e.r_plane);
    // The text stands between parentheses in the block, which is why the key handler refuses
    // parentheses in it.
    put_line(sink, "G47 P0 X%2.4f Y%2.4f I%2.4f J%2.4f R%2.4f Z-%2.4f F%2.4f E%2.4f (%s);", e.x, e.y, e.angle,
             e.height, e.r_plane, e.depth, e.feed, e.e_feed, engraving_text);
    put_line(sink, "G00 G80 Z%2.4f M09;", e.r_plane);
    put_line(sink, "M05; G28 G91 Z0;");
    put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  }
  return finish(sink);
}

int16_t format_serial_engraving(char (*lines)[template_line_size], int16_t max_lines) {
  const int32_t* v = serial_engraving_values;
  const int32_t tool = v[SE_TOOL], wrk = v[SE_WORK_OFFSET];
  // 2. one "#" a digit, at least one, within the mask's buffer
  char mask[serial_mask_size + 1];
  // Entry allows 1 to 10 digits, but the value is bounded again here because the memset and the
  // terminator write into a fixed buffer. A value of 4 gives "####".
  int32_t digits = v[SE_DIGITS];
  if (digits < 1) digits = 1;
  if (digits > serial_mask_size) digits = serial_mask_size;
  std::memset(mask, '#', size_t(digits));
  mask[digits] = 0;
  line_sink sink{lines, max_lines, 0, false};
  put_line(sink, "%s", get_screen_text(SCR_SERIAL_TITLE));
  if (tool > 0) {
    const engraving_words e =
        engraving_values(v, SE_X_START, SE_Y_START, SE_ANGLE, SE_TEXT_HEIGHT, SE_R_PLANE, SE_DEPTH, tool);
    // Coolant is switched on and off in metric mode only.
    const bool metric = metric_mode();
    put_line(sink, "; T%ld M06;G00 G90 G98 G%ld X%2.4f Y%2.4f;", tool, wrk, e.x, e.y);
    put_line(sink, metric ? "S%ld M03; G43 H%ld Z%2.4f M08;" : "S%ld M03; G43 H%ld Z%2.4f;",
             tool_spindle_speeds[tool - 1], tool, e.r_plane);
    // The block has only the mask; the number itself is not in the program but comes from #599
    // when the block runs.
    put_line(sink, "G47 P1 (%s) X%2.4f Y%2.4f I%2.4f J%2.4f R%2.4f Z-%2.4f F%2.4f E%2.4f;", mask, e.x, e.y, e.angle,
             e.height, e.r_plane, e.depth, e.feed, e.e_feed);
    put_line(sink, metric ? "G00 G80 Z%2.4f M09;" : "G00 G80 Z%2.4f;", e.r_plane);
    put_line(sink, "M05; G28 G91 Z0;");
    put_line(sink, "G00 G90 G%ld X0 Y0;M01", wrk);
  }
  return finish(sink);
}

void engraving_tab_hint() {
  if (on_page())
    show_tab_navigation_hint();
  else
    show_activate_tabs_hint();
}

}  // namespace

// Both screens hand their lines over through the common frame; they have no
// field slots.
template_screen_rec text_engraving_template{nullptr, 0, nullptr, nullptr, check_text_engraving,
                                            format_text_engraving, 0, 0};
template_screen_rec serial_engraving_template{nullptr, 0, nullptr, nullptr, check_serial_engraving,
                                              format_serial_engraving, 0, 0};

// --- STRAIGHT LINE ---
void reset_engraving_text() {
  // The default comes from the language texts, which may be wide. The engraving text is plain
  // char, so units of 128 and above become '?'. Both branches stop at engraving_text_size - 1 to
  // leave room for the terminator.
  const char* text = get_screen_text(SCR_DEFAULT_TEXT);
  size_t n = 0;
  if (is_wide_text(text)) {
    const int32_t length = get_wide_text_length(text);
    for (int32_t i = 0; i < length && n < engraving_text_size - 1; ++i) {
      // The units are counted from 1 here, so unit 0 of the wide text is not copied.
      const char16_t unit = get_text_unit(text, size_t(i + 1));
      engraving_text[n++] = unit < 128 ? char(unit) : '?';
    }
  } else {
    n = strnlen(text, engraving_text_size - 1);
    std::memcpy(engraving_text, text, n);
  }
  engraving_text[n] = 0;
}

void convert_text_engraving_units() { convert_grid_units(text_engraving_values, text_lengths, TE_ANGLE); }

// Drawing the picture is also where a change of DIMENSIONING reaches the stored values. The new
// mode is remembered right after the conversion, so that the next drawing does not convert again.
// On entry this must run before the values are drawn.
void draw_text_engraving_picture() {
  draw_angle_rose();
  const int16_t mode = int16_t(get_setting(SETTING_DIMENSIONING));
  if (mode != engraving_units_seen) {
    convert_text_engraving_units();
    engraving_units_seen = mode;
  }
}

// Takes the cursor keys and WRITE and clears them from conversational_key; other keys stay there
// for the code that runs later in the pass. A key of any kind takes down the last message.
void handle_text_engraving_key() {
  const int16_t key = conversational_key;
  if (key) hide_conv_message();
  if (move_grid_cursor(key, engraving_cursor_column, engraving_cursor_row)) {
    conversational_key = 0;
  } else if (key == KWRITE) {
    bool refused = false;
    if (engraving_field == TE_TEXT) {
      // The text is written inside the G47 block's parentheses, which a
      // parenthesis of its own would end early.
      if (input_line_length > 0 && (std::memchr(input_line, '(', size_t(input_line_length)) ||
                                    std::memchr(input_line, ')', size_t(input_line_length)))) {
        show_conv_message("Text cannot hold ( or )!", 0);
        refused = true;
      } else if (input_line_length > 0) {
        // A longer line is cut at engraving_text_max. An empty line keeps the old text and still
        // moves the cursor on.
        const size_t n = size_t(input_line_length) < engraving_text_max ? size_t(input_line_length)
                                                                         : size_t(engraving_text_max);
        std::memcpy(engraving_text, input_line, n);
        engraving_text[n] = 0;
      }
    } else {
      int32_t value = 0;
      if (!read_typed_number(&value)) {
        // the input line, the key and the cursor stay
        say_invalid_number();
        engraving_field = text_field_at(engraving_cursor_column, engraving_cursor_row);
        return;
      }
      // WRITE on an empty line changes nothing and just steps to the next field. Only the tool and
      // the work offset have a range; the lengths and the angle are stored as typed.
      if (input_line_length > 0) {
        if (engraving_field == TE_TOOL)
          refused = !tool_number_valid(value);
        else if (engraving_field == TE_WORK_OFFSET)
          refused = !work_offset_valid(value);
        if (refused)
          say_invalid_number();
        else
          text_engraving_values[engraving_field] = value;
      }
    }
    // A refused value keeps the cursor on its field but loses the typed line, unlike an unreadable
    // one above, where the line stays for correction.
    if (!refused) move_grid_cursor(KDOWN, engraving_cursor_column, engraving_cursor_row);
    clear_input_line();
    conversational_key = 0;
  }
  engraving_field = text_field_at(engraving_cursor_column, engraving_cursor_row);
}

void draw_text_engraving_values() {
  draw_grid_values(text_fields, text_engraving_field_count, text_engraving_values, engraving_field, text_drawn);
  show_grid_help(text_fields, engraving_field, engraving_help_shown);
}

void generate_text_engraving_program() { run_template_handoff(&text_engraving_template); }

// One pass of the screen, with first set on entry. The order matters: the key is handled before
// the values are drawn, so the new value and focus show in the same pass, and the hand-off comes
// last, when this pass's entry is already stored.
void run_text_engraving_screen(int16_t first) {
  return_when_at_rest(&text_engraving_template);
  if (first) {
    if (on_page()) return_to_conversational_jog();
    draw_grid_frames(text_fields, text_engraving_field_count);
    // Converts the values as well if the units have changed, so it has to precede the first
    // drawing of the values.
    draw_text_engraving_picture();
    show_hint_window();
    // Forgetting the help and the drawn values forces both to appear again over the freshly drawn
    // screen.
    engraving_help_shown = -1;
    forget_drawn(text_drawn);
  }
  handle_text_engraving_key();
  if (recorder_state == 0) draw_text_engraving_values();
  // The prompt is held back on the pass where KFUN4 is still in conversational_key, just ahead of
  // the hand-off.
  if (all_axes_zeroed() && conversational_key != KFUN4) show_run_prompt();
  generate_text_engraving_program();
}

// Through the picture, a preview also converts the stored values when the units have changed.
void preview_text_engraving_tab() {
  show_hint_window();
  engraving_tab_hint();
  draw_text_engraving_picture();
}

void preview_engraving_tab() { show_caption_preview(get_screen_text(SCR_ENGRAVING_CAPTION)); }

// --- SERIAL NUMBER ---
void convert_serial_engraving_units() { convert_grid_units(serial_engraving_values, serial_lengths, SE_ANGLE); }

// Works like its text counterpart but with its own units marker, since each screen converts its
// own values at its own time.
void draw_serial_engraving_picture() {
  draw_angle_rose();
  const int16_t mode = int16_t(get_setting(SETTING_DIMENSIONING));
  if (mode != serial_units_seen) {
    convert_serial_engraving_units();
    serial_units_seen = mode;
  }
}

void handle_serial_engraving_key() {
  const int16_t key = conversational_key;
  if (key) hide_conv_message();
  if (move_grid_cursor(key, serial_cursor_column, serial_cursor_row)) {
    conversational_key = 0;
  } else if (key == KWRITE) {
    int32_t value = 0;
    // An unreadable line leaves the key and the line in place and returns before anything is
    // stored or moved.
    if (!read_typed_number(&value)) {
      say_invalid_number();
      serial_field = serial_field_at(serial_cursor_column, serial_cursor_row);
      return;
    }
    bool refused = false;
    if (input_line_length > 0) {
      // Three fields have a range: 25 is refused as a work offset and 11 as a digit count.
      // Lengths, the angle and the serial number go through unchecked.
      switch (serial_field) {
        case SE_TOOL: refused = !tool_number_valid(value); break;
        case SE_WORK_OFFSET: refused = !work_offset_valid(value); break;
        case SE_DIGITS: refused = value < 1 || value > 10; break;
        default: break;
      }
      if (refused) {
        say_invalid_number();
      } else {
        serial_engraving_values[serial_field] = value;
        // The typed serial number has to reach #599 as well: the program carries only the mask,
        // and this screen reads the number back from the variable.
        if (serial_field == SE_SERIAL_NUMBER) write_macro_variable(serial_variable, float(value));
      }
    }
    if (!refused) move_grid_cursor(KDOWN, serial_cursor_column, serial_cursor_row);
    clear_input_line();
    conversational_key = 0;
  }
  serial_field = serial_field_at(serial_cursor_column, serial_cursor_row);
}

void show_serial_engraving_help() { show_grid_help(serial_fields, serial_field, serial_help_shown); }

void generate_serial_engraving_program() { run_template_handoff(&serial_engraving_template); }

void run_serial_engraving_screen(int16_t first) {
  // (a) the engraving cycle may have counted #599 on
  if (return_when_at_rest(&serial_engraving_template) != 0)
    serial_engraving_values[SE_SERIAL_NUMBER] = read_serial_variable();
  if (first) {
    if (on_page()) return_to_conversational_jog();
    draw_grid_frames(serial_fields, serial_engraving_field_count);
    // (b)
    serial_engraving_values[SE_SERIAL_NUMBER] = read_serial_variable();
    draw_serial_engraving_picture();
    show_hint_window();
    serial_help_shown = -1;
    forget_drawn(serial_drawn);
  }
  handle_serial_engraving_key();
  // Values and help are left alone while recorder_state is not 0; keys and the hand-off still run.
  if (recorder_state == 0) {
    draw_grid_values(serial_fields, serial_engraving_field_count, serial_engraving_values, serial_field,
                     serial_drawn);
    show_serial_engraving_help();
  }
  if (all_axes_zeroed() && conversational_key != KFUN4) show_run_prompt();
  generate_serial_engraving_program();
}

void preview_serial_engraving_tab() {
  hide_conv_message();
  engraving_tab_hint();
  draw_serial_engraving_picture();
}

// Empties the text and does not load the default; that is left to reset_engraving_text.
void reset_engraving_template_words() {
  std::memset(engraving_text, 0, sizeof engraving_text);
  engraving_cursor_column = 0;
  engraving_cursor_row = 0;
  engraving_field = 0;
  engraving_units_seen = 0;
  engraving_help_shown = -1;
  for (int32_t& v : text_engraving_values) v = 0;
  // 0 is not a valid work offset, so the field starts at G54 while the other numbers start at 0.
  text_engraving_values[TE_WORK_OFFSET] = 54;
  serial_cursor_column = 0;
  serial_cursor_row = 0;
  serial_field = 0;
  serial_units_seen = 0;
  serial_help_shown = -1;
  for (int32_t& v : serial_engraving_values) v = 0;
  serial_engraving_values[SE_WORK_OFFSET] = 54;
  // Four digits, so an untouched screen writes the mask "####".
  serial_engraving_values[SE_DIGITS] = 4;
  // The drawn values must be forgotten along with the stored ones, or a field could be taken as
  // already on the screen.
  forget_drawn(text_drawn);
  forget_drawn(serial_drawn);
  for (template_screen_rec* t : {&text_engraving_template, &serial_engraving_template}) {
    t->run_pending = 0;
    t->start_tick = 0;
  }
}
