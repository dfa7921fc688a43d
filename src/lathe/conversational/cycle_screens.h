// The frame every lathe cycle screen is built on: the content callback's
// pass (return to conversational jog after a hand-off, set-up, focus keys,
// WRITE, field drawing, hint and error text), the set-up of the field slots
// and widgets with the unit conversion, the checks all screens share, the
// error text, the formatting of generated values and the hand-off of the
// generated lines into the MDI program (CYCLE START) or the recorder program
// O90000 (the record request). Each screen keeps its own variables under
// its own names and hands them to these steps in a cycle_screen_rec; what a
// screen does differently is a hook of that record. The RAPID and FEED
// screens come with it. LATHE; CNC thread, inside the display task's pass.
#pragma once
#include <cstddef>
#include <cstdint>

#include "conversational/field_slots.h"

struct input_field_rec;

// --- language texts of the lathe table shared by the cycle screens ---
inline constexpr int16_t LT_TOOL_NUMBER = 2266, LT_WORK_OFFSET = 2267, LT_TOOL_HELP = 2270,
                         LT_WORK_OFFSET_HELP = 2271;
inline constexpr int16_t LT_INVALID_TOOL = 2277, LT_INVALID_WORK_OFFSET = 2278, LT_DIAMETER_TOO_LARGE = 2279,
                         LT_DEPTH_TOO_LARGE = 2280, LT_CHECK_TOOL_OFFSETS = 2281, LT_TOOL_WIDTH_TOO_LARGE = 2282,
                         LT_FILLET_BELOW_NOSE = 2283;

// Unit kinds of the field widgets.
inline constexpr int32_t CYCLE_KIND_INCH = 1, CYCLE_KIND_MM = 4, CYCLE_KIND_COUNT = 5;
inline constexpr int16_t cycle_error_count = 13;  // flags of the largest screen
inline constexpr int32_t cycle_rest_ticks = 50;   // one second at rest before conversational jog returns

// One field of a screen as its set-up lays it out.
struct cycle_field_def {
  int16_t label;                    // language text
  int16_t help;                     // language text
  int16_t length;                   // non-zero: a length (unit kind 1 or 4 by DIMENSIONING), else a count
  int16_t col0, row0, col1, row1;   // text cells
  int16_t up, down, left, right;    // slot indexes the four cursor keys lead to
};

// One field of a grid of four text-cell rows filled column by column, 16
// cells a column: up and down walk the count slots and wrap; left and right
// lead where the screen's own layout says.
constexpr cycle_field_def cycle_grid_field(int16_t slot, int16_t count, int16_t label, int16_t help,
                                           int16_t length, int16_t left, int16_t right) {
  const int16_t col = slot / 4, row = slot % 4;
  return {label,
          help,
          length,
          int16_t(1 + 16 * col),
          int16_t(3 + 4 * row),
          int16_t(15 + 16 * col),
          int16_t(4 + 4 * row),
          int16_t((slot + count - 1) % count),
          int16_t((slot + 1) % count),
          left,
          right};
}

// A field at column c (0-2) and row r (0-4) of a grid of four text-cell rows,
// 16 cells a column, with the links its screen gives.
constexpr cycle_field_def cycle_cell_field(int16_t c, int16_t r, int16_t label, int16_t help, int16_t length,
                                           int16_t up, int16_t down, int16_t left, int16_t right) {
  return {label,
          help,
          length,
          int16_t(1 + 16 * c),
          int16_t(3 + 4 * r),
          int16_t(15 + 16 * c),
          int16_t(4 + 4 * r),
          up,
          down,
          left,
          right};
}

// One screen as the frame's steps see it: pointers to its own variables.
struct cycle_screen_rec {
  conv_field_slot_rec* slots;
  input_field_rec* widgets;
  int32_t* const* values;           // the field values, by slot
  const cycle_field_def* fields;    // by slot; the set-up may swap in unit-dependent texts
  int16_t slot_count;
  conv_field_slot_rec** current_slot;
  int16_t* sent_flag;
  int32_t* sent_tick;
  void (*set_up)();
  void (*highlight)();              // nullptr: the picture is drawn once on entry and stays
  void (*draw_picture)();
  void (*error_text)();
  // A screen's own keys, tried before the focus keys; returns the slot the
  // focus moves to, or nullptr when the key is not its own.
  conv_field_slot_rec* (*own_key)();
  // Non-zero: the entering pass leaves the hint window as it stands (the
  // focused field's help text rewrites it later in the same pass).
  int16_t keep_hint_window;
};

// --- the content callback's steps ---
// Steps 1-7 of a pass (everything but the generation); first -1 on entry
// and full redraws.
void run_cycle_screen_pass(const cycle_screen_rec* screen, int16_t first);
// Steps 1-2 of a pass, for screens that work their keys themselves: the
// return after the rest, and on entry the set-up and the picture.
void start_cycle_screen_pass(const cycle_screen_rec* screen, int16_t first);
// The return to conversational jog one second after the machine came to rest
// from a hand-off (step 1 of every pass).
void return_after_cycle_rest(int16_t* sent_flag, int32_t* sent_tick);
// Set-up steps 5-6: slots, widgets, labels, rectangles, values, unit kinds
// and commit callbacks; the focus on the first slot.
void fill_cycle_slots(const cycle_screen_rec* screen);
// A number slot's widget drawn focused or not; other slots draw nothing.
void draw_cycle_slot(const conv_field_slot_rec* slot, bool focused);
// Reset: count slots and their widgets back to empty.
void clear_cycle_slots(conv_field_slot_rec* slots, input_field_rec* widgets, int16_t count);

// --- pictures ---
// The picture box of a cycle screen (tab-area rows 16-156 from x 388 to 622)
// cleared and framed in outline, the chuck with its stock drawn at the box's
// left; leaves outline set for the picture's own lines.
void open_cycle_picture(int16_t outline);

// --- generation and hand-off ---
// Steps 1-5: the key to act on (KSTART or RECORDER_OUTPUT_KEY), or 0 when
// nothing is to happen (another key, an alarm, a program cycle standing in
// its way). The recorder's output state turns the key into the record request.
int16_t cycle_generation_key();
// Step 6's refusal: when check_result is non-zero and the key is CYCLE
// START, the key is used up (*kept, the key put back, and the pass's key
// become 0) so that only the check's message answers it. Returns check_result.
int16_t refuse_cycle_key(int16_t key, int16_t check_result, int16_t* kept);
// Steps 9-13 for lines already formatted: the busy refusal, MDI or the
// recorder program, the lines, "M30;" or "M01;" with the reselection.
// -1 when handed off, else 0.
int16_t hand_off_cycle_lines(int16_t key, const char* const* lines, int16_t count, int16_t* sent_flag,
                             int32_t* sent_tick);
// The same in two halves, for a screen whose lines come from more than one
// writer: steps 9-10 (-1 when the lines may follow, 0 when refused; the
// program to select again after recording in *remembered), then steps 12-13.
int16_t begin_cycle_hand_off(int16_t key, int32_t* remembered);
void end_cycle_hand_off(int16_t key, int32_t remembered, int16_t* sent_flag, int32_t* sent_tick);

// --- the checks all screens share (each 1 when in error, else 0) ---
int16_t check_cycle_tool(int32_t tool);                // 1 .. NUMBER OF TOOLS, and a tool of the 50-tool table
int16_t check_cycle_work_offset(int32_t work_offset);  // 54-59 or 110-129
int16_t check_cycle_tool_offsets(int32_t tool);        // X or Z geometry offset shown as zero; 0 for an invalid tool
// The error text of the first set flag of errors[0..count-1]: none_index
// (no flag set) hides the message window; an index with a language text in
// messages shows it; others show nothing.
void show_cycle_error_text(const int16_t* errors, int16_t count, int16_t none_index, const int16_t* messages);
// -1 when any of errors[0..count-1] is set, else 0.
int16_t any_cycle_error(const int16_t* errors, int16_t count);

// --- numbers of the generated lines ---
int16_t cycle_metric();                    // DIMENSIONING is 1
float cycle_length(int32_t value);         // value / 10000.0 (inch) or / 1000.0 (mm), single precision
// The lead of a thread or tap from its pitch word (0.001 mm in metric, 0.001
// threads per inch in inch): mm, or inches (0 for no threads), single precision.
float cycle_pitch(int32_t pitch, bool metric);
// A choice typed and written: only 0 or 1 is taken (the input line cleared);
// false for any other number.
bool write_cycle_choice(int16_t* choice);
const char* cycle_length_format();         // "%2.4f" or "%2.3f"
int32_t t_word_base(int32_t tool);         // tool x 100 for tool > 0, else 0
// Converts the lengths values[0..count-1] to the unit DIMENSIONING now names
// (truncating x 254 / 100 or x 100 / 254).
void convert_cycle_lengths(int32_t* const* values, int16_t count);

// Bytes a line formatted from format can need with its 0: every "%ld" a
// 32-bit integer, every "%N.Mf" a float of a 32-bit value over 1000 or more.
consteval size_t cycle_line_room(const char* format) {
  size_t n = 1;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      ++n;
      continue;
    }
    ++p;
    if (*p == '%') {
      ++n;
      continue;
    }
    while (*p && *p != 'd' && *p != 'f' && *p != 's') ++p;
    n += *p == 'd' ? 11 : 16;  // "-2147483648"; "-2147483.750" within 16
  }
  return n;
}

// The spindle angle in 0.001 degree (0 .. 359999) from the encoder count and
// SPINDLE STEPS/REV; 0 when that parameter is 0 or less.
int32_t read_spindle_angle();

// --- RAPID and FEED ---
// Content callbacks of the two tabs and their roles.
void handle_rapid_move_key(int16_t first);
void draw_rapid_move_picture();
void setup_rapid_move_fields();
void generate_rapid_move_code();
int16_t check_rapid_move_fields(int16_t recompute);
void get_rapid_move_error_text();
void convert_rapid_move_units();
void handle_feed_move_key(int16_t first);
void draw_feed_move_picture();
void highlight_feed_move_field();
void setup_feed_move_fields();
void generate_feed_move_code();
int16_t check_feed_move_fields(int16_t recompute);
void get_feed_move_error_text();
void convert_feed_move_units();

// The generated lines of RAPID and FEED, each in a buffer that holds the
// longest text its format can give.
inline constexpr char rapid_move_head_inch[] = "(RAPID); T%ld; G%ld;";  // no leading ";" in inch
inline constexpr char rapid_move_head_metric[] = ";(RAPID); T%ld; G%ld;";
inline constexpr char rapid_move_line_inch[] = "G00 X%2.4f Z%2.4f;";
inline constexpr char rapid_move_line_metric[] = "G00 X%2.3f Z%2.3f;";
struct rapid_move_lines_rec {
  char head[cycle_line_room(rapid_move_head_metric)];
  char move[cycle_line_room(rapid_move_line_inch)];
};
inline constexpr char feed_move_head[] = ";(FEED); T%ld; G%ld; G97 S%ld M03;";
inline constexpr char feed_move_line_inch[] = "G01 U%2.4f W%2.4f F%2.4f;";
inline constexpr char feed_move_line_metric[] = "G01 U%2.3f W%2.3f F%2.3f;";
struct feed_move_lines_rec {
  char head[cycle_line_room(feed_move_head)];
  char move[cycle_line_room(feed_move_line_inch)];
};
// Step 8 of the generation: the lines from the fields.
void format_rapid_move_lines(rapid_move_lines_rec* out);
void format_feed_move_lines(feed_move_lines_rec* out);

// The screens' values and focus, for the tests.
extern int32_t rapid_move_tool, rapid_move_work_offset, rapid_move_x, rapid_move_z;
extern conv_field_slot_rec rapid_move_fields[4];
extern conv_field_slot_rec* rapid_move_current_slot;
extern int16_t rapid_move_errors[5];
extern int16_t rapid_move_sent_flag;
extern int32_t rapid_move_sent_tick;
extern int16_t rapid_move_units_seen;
extern int32_t feed_move_tool, feed_move_work_offset, feed_move_delta_x, feed_move_delta_z, feed_move_feed,
    feed_move_rpm;
extern conv_field_slot_rec feed_move_fields[6];
extern conv_field_slot_rec* feed_move_current_slot;
extern int16_t feed_move_errors[7];
extern int16_t feed_move_sent_flag;
extern int32_t feed_move_sent_tick;
extern int16_t feed_move_defaults_set;
extern int16_t feed_move_units_seen;

// Put this area's RAM words back to their values at program start.
void reset_cycle_rapid_words();
void reset_cycle_feed_words();
