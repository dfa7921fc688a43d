// The bar feeder's variables page (page 72; CNC thread, the screen pass): one
// layout per feeder type, the servo page ("BAR FEEDER 960") for types 0 and
// 1, the short page ("BAR FEEDER 740") for type 2, nothing for any other
// type. The page keeps a snapshot of what it shows, refreshed every 5 ticks,
// and redraws a row only when its text or its cursor mark changed. The
// operator edits #3100-#3113 with the cursor keys and WRITE, resets the
// counters with ORIGIN and sends, receives, saves and loads the macro
// variables. The page writes the battery-backed cells directly.
#include <cstdint>
#include <cstring>
#include <span>

#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/bar_feeder_pages.h"
#include "program/tokenizer.h"
#include "screen/display_formats.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/disk_transfer.h"
#include "transfer/table_texts.h"

int16_t bar_feeder_page_cursor;
bar_page_parsed_rec bar_page_parsed;

namespace {

// --- layout: text cells of the window ---
constexpr int16_t cell_width = 8, row_pitch = 14;
constexpr int16_t COLOUR_TEXT = 0, COLOUR_VALUE = 7, COLOUR_CURSOR_VALUE = 6, COLOUR_HELP = 23;
constexpr int16_t number_col = 4, label_col = 10, label_cells = 26, value_cells = 11;
constexpr int16_t servo_value_col = 36, short_value_col = 38;
constexpr int16_t help_col = 50, help_first_row = 15, help_rows = 7, help_cells = 28;
constexpr int16_t max_rows = 22, text_size = 48;
constexpr int16_t air_row = 21;

constexpr const char* SERVO_TITLE = "BAR FEEDER 960";
constexpr const char* SHORT_TITLE = "BAR FEEDER 740";
constexpr const char* SERVO_HEADING = "ZELK SERVO BAR SYSTEM VARIABLES:";
constexpr const char* SHORT_HEADING = "BAR 740 COMMANDS";

// What a row shows and what WRITE takes there.
enum class shows : int16_t { length, count, seconds, yes_no, parts_left, time_left, x_stop, z_stop, switches };
enum class takes : int16_t {
  nothing,        // not selectable
  length_locked,  // a length above 0; MACRO VAR LOCK refuses
  length,         // a length above 0
  any_length,     // any typed length, negative too
  count,          // a whole number >= 0
  time_locked,    // a time >= 0 in thousandths; MACRO VAR LOCK refuses
  yes_no_locked,  // LEFT and RIGHT switch it between 0 and 1; MACRO VAR LOCK refuses
};

struct page_row {
  int16_t row;
  int16_t number;  // the variable, 0 for a computed row
  const char* label;
  shows kind;
  takes rule;
};

constexpr page_row servo_rows[] = {
    {5, 3100, "PART LENGTH + CUTOFF:", shows::length, takes::length_locked},
    {6, 3101, "INITIAL PUSH LENGTH:", shows::length, takes::length_locked},
    {7, 3102, "MIN CLAMPING LENGTH:", shows::length, takes::length_locked},
    {9, 3103, "MAX # PARTS:", shows::count, takes::count},
    {10, 3104, "MAX # BARS:", shows::count, takes::count},
    {11, 3105, "MAX LENGTH TO RUN:", shows::length, takes::length},
    {13, 3106, "CURRENT # PARTS RUN:", shows::count, takes::count},
    {14, 3107, "CURRENT # BARS RUN:", shows::count, takes::count},
    {15, 3108, "CURRENT LENGTH RUN:", shows::length, takes::length},
    {17, 3109, "LENGTH OF LONGEST BAR:", shows::length, takes::length},
    {19, 3110, "CURRENT BAR LENGTH:", shows::length, takes::nothing},
    {20, 3113, "MIN RETRACT POSITION:", shows::length, takes::any_length},
};

constexpr page_row short_rows[] = {
    {4, 3100, "PART LENGTH + CUTOFF:", shows::length, takes::length_locked},
    {5, 3102, "MIN BAR LENGTH:", shows::length, takes::length_locked},
    {6, 3105, "STOP CLEARANCE:", shows::length, takes::length_locked},
    {8, 3103, "# PARTS THIS JOB:", shows::count, takes::count},
    {9, 3106, "#PARTS COMPLETED THIS JOB:", shows::count, takes::count},
    {10, 3104, "#PARTS COMPLETED THIS BAR:", shows::count, takes::count},
    {11, 0, "#PARTS REMAINING THIS BAR:", shows::parts_left, takes::nothing},
    {12, 0, "TIME REMAINING THIS BAR:", shows::time_left, takes::nothing},
    {13, 3109, "LENGTH OF BARSTOCK:", shows::length, takes::length},
    {14, 3110, "REMAINING BAR LENGTH:", shows::length, takes::length},
    {16, 3111, "X-AXIS STOP POSITION:", shows::x_stop, takes::nothing},
    {17, 3112, "Z-AXIS STOP POSITION:", shows::z_stop, takes::nothing},
    {18, 3107, "AIR PRECHARGE TIME:", shows::seconds, takes::time_locked},
    {19, 3108, "AIR MODE CONSTANT:", shows::yes_no, takes::yes_no_locked},
    {20, 0, "EOB SWITCH:", shows::switches, takes::nothing},  // and AIR STATUS on row 21
};

// The short page's help for the cursor row, at most 7 lines.
struct help_entry {
  int16_t row;
  const char* lines[help_rows];
};
constexpr help_entry short_help[] = {
    {4, {"Finish part length plus", "cut off tool width."}},
    {5, {"The length of bar", "remaining in the machine", "when the program will", "stop."}},
    {6, {"The Z axis distance", "between the bar face", "and bar stop position", "when bar feed is commanded."}},
    {8, {"This is the total number", "of parts to complete a", "job. The program will", "stop when this number",
         "is reached."}},
    {9, {"Displays the number of", "parts completed for the", "current job. Changing", "bars will not reset this",
         "number."}},
    {10, {"The number of parts", "completed from the loaded", "bar. Must press ORIGIN", "to reset when you load",
          "a new bar."}},
    {13, {"The length of bar loaded", "into the machine."}},
    {14, {"The estimated length of", "bar remaining after", "each part is completed."}},
    {16, {"The X/Z axis position", "of the bar stop when", "a bar feed is commanded."}},
    {17, {"The X/Z axis position", "of the bar stop when", "a bar feed is commanded."}},
    {18, {"Pause time between bar", "feed air actuation and", "collet unclamp(G105 only)"}},
    {19, {"Yes, keeps air pressure", "applied while part is", "being machined. No,", "turns air pressure off",
          "while part is being", "machined."}},
};

constexpr int32_t min_stop_clearance = 500;  // 0.0500 in

// The values the page shows. Short page: #3100, #3102, #3105, #3103, #3106,
// #3104, J, K, #3109, #3110, #3111, #3112, #3107, #3108, input 31, output 38
// and the part time; servo page: #3100-#3110 and #3113.
struct page_snapshot_rec {
  int32_t type;  // the feeder type: a change shows the other page
  int32_t values[17];
};
page_snapshot_rec page_snapshot, page_polled;

// What is on the screen: each row's text and cursor mark, the help row.
char shown_text[max_rows][text_size];
int16_t shown_cursor;  // the cursor row drawn last, 0 none
int16_t shown_help;    // the cursor row whose help is drawn, 0 none

bool is_short() { return bar_feeder_type() == 2; }
bool type_shown() { return bar_feeder_type() >= 0 && bar_feeder_type() <= 2; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool locked() { return get_setting(SETTING_MACRO_VAR_LOCK) != 0; }
bool list_mode() { return get_operating_mode() == MODE_LIST_PROG; }

std::span<const page_row> rows_of_page() {
  if (is_short()) return short_rows;
  return servo_rows;
}

void say(int16_t message) { show_message(get_message_text(message), 0); }

int32_t x_axis_stop(int32_t cell) { return scale_for_diameter(cell, 0, 0) / 10; }

void take_snapshot() {
  page_snapshot_rec& s = page_snapshot;
  std::memset(&s, 0, sizeof s);
  s.type = bar_feeder_type();
  if (is_short()) {
    const int32_t numbers[6] = {3100, 3102, 3105, 3103, 3106, 3104};
    for (int i = 0; i < 6; ++i) s.values[i] = get_bar_cell(numbers[i]);
    s.values[6] = bar_feed_request.part_length;
    s.values[7] = bar_feed_request.min_clamp;
    const int32_t more[6] = {3109, 3110, 3111, 3112, 3107, 3108};
    for (int i = 0; i < 6; ++i) s.values[8 + i] = get_bar_cell(more[i]);
    s.values[14] = read_input(LINPUT_BAR_END_OF_BAR);
    s.values[15] = read_output(LOUTPUT_BAR_FEEDER_PUSH);
    s.values[16] = short_bar_part_time(0, 0);
  } else {
    for (int i = 0; i < 11; ++i) s.values[i] = get_bar_cell(3100 + i);
    s.values[11] = get_bar_cell(3113);
  }
}

// --- value printers: the text of a value, padded or aligned to the field ---

void length_text(char* out, int32_t value) {
  if (metric()) format_string_n(out, text_size, "%.3f mm", double(value) * 25.4 / 10000.0);
  else format_string_n(out, text_size, "%.4f in", double(value) / 10000.0);
}

void count_text(char* out, int32_t value) {
  format_string_n(out, text_size, "%ld", value);
  align_text_right(out, value_cells);
}

void seconds_text(char* out, int32_t thousandths) {
  format_string_n(out, text_size, "%.3f sec", double(thousandths) / 1000.0);
}

int32_t parts_left(const page_snapshot_rec& s) {
  const int32_t j = s.values[6], k = s.values[7], remaining = s.values[9];
  if (j == 0 || remaining == 0) return 0;
  const int32_t parts = (remaining - k) / j;
  return parts < 0 ? 0 : parts;
}

void time_left_text(char* out, const page_snapshot_rec& s) {
  const int32_t part_ticks = s.values[16], parts = parts_left(s);
  if (part_ticks <= 0 || parts <= 0) {
    format_string_n(out, text_size, "%s", "????");
    return;
  }
  const int64_t seconds = (int64_t(part_ticks) * parts + 25) / 50;
  format_string_n(out, text_size, "%3ld:%1ld%1ld", int32_t(seconds / 60), int32_t(seconds % 60 / 10),
                  int32_t(seconds % 10));
}

// The value text of a row from the snapshot.
void value_text(const page_row& r, char* out) {
  const page_snapshot_rec& s = page_snapshot;
  int32_t cell = 0;
  if (is_short()) {
    switch (r.number) {
      case 3100: cell = s.values[0]; break;
      case 3102: cell = s.values[1]; break;
      case 3105: cell = s.values[2]; break;
      case 3103: cell = s.values[3]; break;
      case 3106: cell = s.values[4]; break;
      case 3104: cell = s.values[5]; break;
      case 3109: cell = s.values[8]; break;
      case 3110: cell = s.values[9]; break;
      case 3111: cell = s.values[10]; break;
      case 3112: cell = s.values[11]; break;
      case 3107: cell = s.values[12]; break;
      case 3108: cell = s.values[13]; break;
      default: break;
    }
  } else {
    cell = r.number == 3113 ? s.values[11] : s.values[r.number - 3100];
  }
  switch (r.kind) {
    case shows::length: length_text(out, cell); break;
    case shows::count: count_text(out, cell); break;
    case shows::seconds: seconds_text(out, cell); break;
    case shows::yes_no: format_string_n(out, text_size, "%s", cell != 0 ? "YES" : "NO "); break;
    case shows::parts_left: count_text(out, parts_left(s)); break;
    case shows::time_left: time_left_text(out, s); break;
    case shows::x_stop: length_text(out, x_axis_stop(cell)); break;
    case shows::z_stop: length_text(out, cell / 10); break;
    case shows::switches: format_string_n(out, text_size, "%s", s.values[14] ? "1" : "0"); break;
  }
}

// --- drawing in text cells of the window ---

int16_t cell_y(int16_t row) { return int16_t((row - 1) * row_pitch); }

void put_cells(window_rec* w, int16_t col, int16_t row, const char* text, int16_t cells, int16_t flags,
               int16_t colour) {
  set_window_colour(w, colour);
  draw_window_field_text(w, int16_t(col * cell_width), cell_y(row), text, int16_t(cells * cell_width), flags);
}

void draw_labels(window_rec* w) {
  set_window_colour(w, COLOUR_TEXT);
  draw_window_field_text(w, 0, cell_y(1), is_short() ? SHORT_TITLE : SERVO_TITLE,
                         int16_t(w->client_x1 - w->client_x0), FIELD_CENTRE);
  if (is_short()) put_cells(w, 2, 2, SHORT_HEADING, 17, 0, COLOUR_TEXT);
  else put_cells(w, 2, 3, SERVO_HEADING, 40, 0, COLOUR_TEXT);
  char number[8];
  for (const page_row& r : rows_of_page()) {
    if (r.number != 0 && r.kind != shows::switches) {
      format_string(number, "%ld", r.number);
      put_cells(w, number_col, r.row, number, 5, 0, COLOUR_TEXT);
    }
    put_cells(w, label_col, r.row, r.label, label_cells, is_short() ? FIELD_RIGHT : int16_t(0), COLOUR_TEXT);
  }
}

void draw_help(window_rec* w) {
  for (int16_t i = 0; i < help_rows; ++i)
    put_cells(w, help_col, int16_t(help_first_row + i), "", help_cells, 0, COLOUR_HELP);
  for (const help_entry& h : short_help) {
    if (h.row != bar_feeder_page_cursor) continue;
    for (int16_t i = 0; i < help_rows && h.lines[i]; ++i)
      put_cells(w, help_col, int16_t(help_first_row + i), h.lines[i], help_cells, 0, COLOUR_HELP);
  }
  shown_help = bar_feeder_page_cursor;
}

const page_row* find_row(int16_t row) {
  for (const page_row& r : rows_of_page())
    if (r.row == row) return &r;
  return nullptr;
}

bool selectable(const page_row& r) { return r.rule != takes::nothing; }

// The cursor on a selectable row of this page (the first one after a type change).
void settle_cursor() {
  const page_row* r = find_row(bar_feeder_page_cursor);
  if (r && selectable(*r)) return;
  bar_feeder_page_cursor = rows_of_page().front().row;
}

void move_cursor(int16_t step) {
  const std::span<const page_row> rows = rows_of_page();
  const int16_t count = int16_t(rows.size());
  int16_t at = 0;
  for (int16_t i = 0; i < count; ++i)
    if (rows[i].row == bar_feeder_page_cursor) at = i;
  for (int16_t n = 0; n < count; ++n) {
    at = int16_t((at + step + count) % count);
    if (selectable(rows[at])) break;
  }
  bar_feeder_page_cursor = rows[at].row;
}

// --- WRITE ---

void store_length(const page_row& r, int32_t value) {
  if (is_short() && r.number == 3105 && value < min_stop_clearance) value = min_stop_clearance;
  set_bar_cell(r.number, value);
  if (is_short() && r.number == 3100) bar_feed_request.part_length = value;
  if (is_short() && r.number == 3102) bar_feed_request.min_clamp = value;
}

void write_row(const page_row& r) {
  bar_page_parsed_rec typed = bar_page_parsed;
  clear_bar_page_parsed();
  show_message("", 0);
  switch (r.rule) {
    case takes::nothing: return;
    case takes::length_locked:
      if (locked()) return say(MESSAGE_FUNCTION_LOCKED);
      [[fallthrough]];
    case takes::length:
      if (typed.length_flag == 0) return;
      if (typed.length_flag < 0 || typed.length <= 0) return say(MESSAGE_INVALID_NUMBER);
      return store_length(r, typed.length);
    case takes::any_length:
      if (typed.length_flag == 0) return;
      if (typed.length_flag < 0) return say(MESSAGE_INVALID_NUMBER);
      return store_length(r, typed.length);
    case takes::count:
      clear_input_line();
      if (typed.line_empty) return;
      if (typed.whole < 0) return say(MESSAGE_INVALID_NUMBER);
      return set_bar_cell(r.number, typed.whole);
    case takes::yes_no_locked: return;  // LEFT and RIGHT change it
    case takes::time_locked:
      if (locked()) return say(MESSAGE_FUNCTION_LOCKED);
      if (typed.line_empty) return;
      if (typed.time < 0) return say(MESSAGE_INVALID_NUMBER);
      return set_bar_cell(r.number, typed.time);
  }
}

// ORIGIN: a new bar on the short feeder, the run counters on the servo feeder.
void reset_counters() {
  if (is_short()) {
    set_bar_cell(3110, get_bar_cell(3109));
    set_bar_cell(3104, 0);
    return;
  }
  set_bar_cell(3106, 0);
  set_bar_cell(3107, 0);
  set_bar_cell(3108, 0);
}

bool all_digits(const char* text, int16_t length) {
  if (length < 1) return false;
  for (int16_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

// --- input parsers ---

int32_t parse_input_digits() {
  if (input_line_length > 8 || !all_digits(input_line, input_line_length)) return -1;
  int32_t v = 0;
  for (int16_t i = 0; i < input_line_length; ++i) v = v * 10 + (input_line[i] - '0');
  return v;
}

// Digits with at most one point and at most 3 digits after it, in at most
// max_chars characters: thousandths with a point ("1.5" 1500), the digits as
// they are without one; -1 for anything else.
static int32_t parse_thousandths(int16_t max_chars) {
  const int16_t n = input_line_length;
  if (n < 1 || n > max_chars) return -1;
  int32_t whole = 0, fraction = 0;
  int16_t decimals = -1;
  for (int16_t i = 0; i < n; ++i) {
    const char c = input_line[i];
    if (c == '.') {
      if (decimals >= 0) return -1;
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (decimals < 0) whole = whole * 10 + (c - '0');
      else if (++decimals > 3) return -1;
      else fraction = fraction * 10 + (c - '0');
    } else {
      return -1;
    }
  }
  if (decimals < 0) return whole;
  for (int16_t d = decimals; d < 3; ++d) fraction *= 10;
  // Eight characters with a point reach 9999999000: refused, not wrapped.
  const int64_t thousandths = int64_t(whole) * 1000 + fraction;
  return thousandths > INT32_MAX ? -1 : int32_t(thousandths);
}

int32_t parse_input_thousandths() { return parse_thousandths(7); }
int32_t parse_input_seconds() { return parse_thousandths(8); }

int16_t parse_input_length(int16_t decimals, int32_t* out) {
  *out = 0;
  if (input_line_length == 0) return 0;
  int32_t value = 0;
  int16_t code = 0;
  const bool mm = metric();
  // Typed entries: an inch value comes with 4 decimals, a metric one with 3.
  if (parse_address_value(input_line, 0, input_line_length, &value, mm ? 'A' : 'X', &code, 1) != 0) return -1;
  int64_t v = value;
  if (mm) v *= 10;
  for (int16_t d = decimals; d < 4; ++d) v /= 10;
  if (mm) v = v * 10 / 254;  // 0.0001 mm to 0.0001 in
  *out = int32_t(v);
  return 1;
}

void clear_bar_page_parsed() {
  bar_page_parsed.length_flag = 0;
  bar_page_parsed.length = 0;
  bar_page_parsed.whole = -1;
  bar_page_parsed.time = -1;
  bar_page_parsed.digits = -1;
  bar_page_parsed.line_empty = 1;
}

void capture_bar_feeder_values() {
  bar_page_parsed.length_flag = parse_input_length(4, &bar_page_parsed.length);
  bar_page_parsed.whole = get_input_line_number();
  if (input_line_length > 5) bar_page_parsed.whole = -1;
  bar_page_parsed.time = parse_input_thousandths();
  bar_page_parsed.digits = parse_input_digits();
  bar_page_parsed.line_empty = input_line_length == 0 ? int16_t(1) : int16_t(0);
}

int16_t poll_bar_feeder_page() {
  if (!type_shown()) return 0;
  take_snapshot();
  const bool changed = std::memcmp(&page_snapshot, &page_polled, sizeof page_snapshot) != 0;
  page_polled = page_snapshot;
  return changed ? int16_t(1) : int16_t(0);
}

void handle_bar_feeder_input(int16_t key) {
  const int16_t type = bar_feeder_type();
  if (type < 0 || type > 2) return;
  settle_cursor();
  switch (key) {
    case KDOWN: move_cursor(1); break;
    case KUP: move_cursor(-1); break;
    case KHOME: bar_feeder_page_cursor = rows_of_page().front().row; break;
    case KWRITE:
      if (const page_row* r = find_row(bar_feeder_page_cursor)) write_row(*r);
      break;
    case KZORIG: reset_counters(); break;
    case KLEFT:
    case KRIGHT:
      // AIR MODE CONSTANT: YES keeps the air on while the part is cut.
      if (const page_row* r = find_row(bar_feeder_page_cursor); r && r->rule == takes::yes_no_locked) {
        if (locked()) say(MESSAGE_FUNCTION_LOCKED);
        else set_bar_cell(r->number, get_bar_cell(r->number) != 0 ? 0 : 1);
      }
      break;
    case KSEND:
      if (list_mode()) send_macro_variables_rs232();
      else say(MESSAGE_WRONG_MODE);
      break;
    case KRECV:
      if (locked()) say(MESSAGE_FUNCTION_LOCKED);
      else if (list_mode()) receive_macro_variables(1);
      else say(MESSAGE_WRONG_MODE);
      break;
    case KFUN2:
      if (list_mode()) save_table_to_disk(3);
      break;
    case KFUN3:
      if (locked()) say(MESSAGE_FUNCTION_LOCKED);
      else if (list_mode()) load_table_from_disk(3);
      break;
    default: break;
  }
  clear_bar_page_parsed();
  clear_input_line();
  take_snapshot();
}

void draw_bar_feeder_values(window_rec* w, int16_t kind, int16_t full) {
  (void)kind;  // the fitted type decides, as the kind does
  if (!type_shown()) return;
  settle_cursor();
  set_window_opaque_text(w, 1);
  if (full) {
    std::memset(shown_text, 0, sizeof shown_text);
    shown_cursor = 0;
    shown_help = 0;
    take_snapshot();
    draw_labels(w);
  }
  char text[text_size];
  for (const page_row& r : rows_of_page()) {
    value_text(r, text);
    const bool cursor = r.row == bar_feeder_page_cursor;
    const bool mark_changed = (r.row == shown_cursor) != cursor;
    if (!mark_changed && std::strcmp(text, shown_text[r.row]) == 0) continue;
    const int16_t col = is_short() ? short_value_col : servo_value_col;
    // The cursor row's value is drawn inverse in its colour: colours 6 and 7
    // are two nearly equal reds in this palette.
    if (cursor) put_cells(w, col, r.row, text, value_cells, FIELD_INVERT, COLOUR_CURSOR_VALUE);
    else put_cells(w, col, r.row, text, value_cells, 0, COLOUR_VALUE);
    std::strcpy(shown_text[r.row], text);
  }
  // The air status line under the EOB switch (the help column lies beside row 20).
  if (is_short()) {
    const char* air = page_snapshot.values[15] ? "AIR STATUS:  ON " : "AIR STATUS:  OFF";
    if (std::strcmp(air, shown_text[air_row]) != 0) {
      put_cells(w, label_col, air_row, air, label_cells, FIELD_RIGHT, COLOUR_TEXT);
      std::strcpy(shown_text[air_row], air);
    }
  }
  shown_cursor = bar_feeder_page_cursor;
  if (is_short() && shown_help != bar_feeder_page_cursor) draw_help(w);
  set_window_colour(w, COLOUR_TEXT);
}

void reset_bar_feeder_pages_words() {
  bar_feeder_page_cursor = 0;
  bar_page_parsed = {};
  clear_bar_page_parsed();
  page_snapshot = {};
  page_polled = {};
  for (auto& row : shown_text) std::memset(row, 0, sizeof row);
  shown_cursor = 0;
  shown_help = 0;
}
