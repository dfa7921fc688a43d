// The TOOL LIFE page (each tool's feed time, total time, uses and usage
// alarm value), the TOOL LOAD frame around the diagnostics' per-tool load
// table, the current-tool pane (tool, load, life and a picture of its type),
// the spindle tool's life from its uses, and the memory clear of the per-tool
// counters. Runs on the CNC thread; the counters are battery-backed.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/tool_load.h"
#include "emulator/resources.h"
#include "executive/control_utilities.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/text_formats.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "offsets/offset_pages.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "screen/display_formats.h"
#include "screen/draw_primitives.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Shows and edits the per-tool counters and paints the small current-tool panes. A key goes
// through a filter that stores it in a one-key slot and swallows it; the next drawing pass takes
// it out, applies it to the selection or the counters and redraws the page. While a popup is open
// the pass hands the stored key to the popup instead, and the page is painted again once the popup
// has closed. The TOOL LOAD page follows the same path with its own slot and leaves its table to
// the diagnostics. The panes take no keys: each pass builds a snapshot of tool, type, load and
// life and repaints when it differs from the one last drawn.
int16_t tool_life_tool;
int16_t tool_life_column;
int16_t tool_life_key;
int16_t tool_life_help_request;

namespace {

constexpr int16_t PAGE_TOOL_LOAD = 67, PAGE_TOOL_LIFE = 68, PAGE_TOOL_MANAGEMENT = 51;
constexpr int16_t LABEL_TOOL_LIFE = is_mill ? 186 : 180;  // then FEED TIME, TOTAL TIME, USAGE, ALARM
constexpr int16_t LABEL_SIMULATED_TOOL = is_mill ? 520 : 502, LABEL_ACTIVE_TOOL = is_mill ? 521 : 503;
constexpr int16_t LABEL_TYPE_NOT_SET = 523;
constexpr int16_t HEADING_TOOL_TYPE_FIRST = 1;  // heading 1 + type: "1-DRILL" .. "5-SPOT DRILL" name the types 1..5
constexpr int16_t HEADING_TOOL_LIFE_HELP = 50;
constexpr int16_t KEY_HELP_ZERO_SELECTION = 25, KEY_HELP_ALARM_VALUE = 26;
constexpr int16_t HELP_LINE_ZERO_SELECTION = 16, HELP_LINE_ALARM_VALUE = 17;
constexpr int16_t COLOUR_TEXT = 0;

// Shared by the filters of both pages. The first test takes the whole code range from KLEFT to
// KHOME, so it depends on the order of the key codes. A key taken here without a case in
// run_tool_life_keys, such as KCANCEL, just causes a redraw on TOOL LIFE, but an open popup still
// receives it.
bool tool_life_key_taken(int16_t key) {
  return (key >= KLEFT && key <= KHOME) || key == KHELP || key == KZORIG || key == KWRITE || key == KCANCEL;
}

// --- TOOL LIFE ---

int16_t clamp_column(int16_t c) { return c < 1 ? int16_t(1) : c > 4 ? int16_t(4) : c; }

// The caller keeps t within 1..200, since t - 1 indexes the tables directly. The default case is
// the ALARM column, as the column is clamped to 1..4 after each key.
void zero_tool_life_value(int16_t t) {
  switch (tool_life_column) {
    case 1: tool_feed_times[t - 1] = 0; break;
    case 2: tool_total_times[t - 1] = 0; break;
    case 3: tool_usage_counts[t - 1] = 0; break;
    default: tool_usage_limits[t - 1] = 0; break;
  }
}

// The cases may push the selection out of range; the two lines after the switch bring it back
// before anything is drawn.
void run_tool_life_keys(int16_t key) {
  switch (key) {
    case KLEFT:
      tool_life_column = int16_t(tool_life_column - 1);
      current_key = 0;
      break;
    case KRIGHT: tool_life_column = int16_t(tool_life_column + 1); break;
    case KUP:
    case KDOWN:
      // With a number typed, both arrows jump to that tool instead of stepping. 0 is accepted and
      // selects the whole column, and the line is emptied even when the number was refused.
      if (input_line_length > 0) {
        const int32_t n = get_input_line_number();
        if (n >= 0 && n <= get_max_tool_number()) tool_life_tool = int16_t(n);
        else show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
        clear_input_line();
      } else {
        tool_life_tool = int16_t(tool_life_tool + (key == KUP ? -1 : 1));
      }
      break;
    case KHOME:
      tool_life_tool = 1;
      tool_life_column = 1;
      break;
    case KHELP: tool_life_help_request = -1; break;
    case KZORIG:
      // Tool 0 stands for the whole column, so the column's value is zeroed for each tool. The
      // tables hold 200 tools, which caps the loop even if the highest tool number is larger. With
      // tool 5 and column 3 selected, just tool_usage_counts[4] is zeroed.
      if (tool_life_tool < 1) {
        for (int16_t t = 1; t <= get_max_tool_number() && t <= 200; ++t) zero_tool_life_value(t);
      } else if (tool_life_tool <= 200) {
        zero_tool_life_value(tool_life_tool);
      }
      break;
    case KWRITE:
      // An alarm value needs the ALARM column, a typed number and one selected tool. In any other
      // state the key changes nothing and the typed line stays.
      if (tool_life_column == 4 && input_line_length > 0 && tool_life_tool > 0 && tool_life_tool <= 200) {
        const int32_t n = parse_input_line_digits(0);
        // The alarm value is 15 bits wide; a wider number is refused.
        if (n < 0 || n > 32767) show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
        else tool_usage_limits[tool_life_tool - 1] = int16_t(n);
        clear_input_line();
      }
      break;
    default: break;
  }
  tool_life_tool = validate_tool_number(tool_life_tool);
  // KLEFT from column 1 gives 0 and returns to 1; KRIGHT from column 4 gives 5 and returns to 4.
  // There is no wrap-around.
  tool_life_column = clamp_column(tool_life_column);
}

void draw_tool_life_list() {
  set_colour(7);
  print_text_field(get_label_text(LABEL_TOOL_LIFE), 10, 15, 2, 0, 0);
  static constexpr int16_t heading_cols[4] = {24, 36, 48, 56};
  // A highlighted heading shows that tool 0, the whole column, is selected. Column c takes the
  // label c places after the page title, on a mill 187 to 190.
  for (int16_t c = 1; c <= 4; ++c)
    print_text_field(get_label_text(int16_t(LABEL_TOOL_LIFE + c)), 10, heading_cols[c - 1], 3,
                     tool_life_tool == 0 && tool_life_column == c ? 1 : 0, 0);
  const int16_t rows = get_screen_metric(4);
  // The floor of 1 keeps the division below from dividing by zero on a screen of nine rows or
  // fewer.
  const int16_t per_page = int16_t(rows - 9 > 0 ? rows - 9 : 1);
  // The list moves by whole pages. With 20 rows per page, tool 25 gives 1 + 24 / 20 * 20 = 21, so
  // tools 21 to 40 are shown; tool 0 shows the first page.
  const int16_t first = int16_t(tool_life_tool > 0 ? 1 + (tool_life_tool - 1) / per_page * per_page : 1);
  const int16_t last = get_max_tool_number();
  char s[24];
  for (int16_t i = 0; i < per_page; ++i) {
    const int16_t t = int16_t(first + i), row = int16_t(4 + i);
    // Rows past the last tool are written as blanks, and the test also keeps t - 1 inside the
    // 200-entry tables.
    if (t > last || t > 200) {
      print_text_field("", 64, 2, row, 0, 0);
      continue;
    }
    // Zero on the rows of other tools, so at most one value cell in the list is highlighted.
    const int16_t selected = t == tool_life_tool ? tool_life_column : int16_t(0);
    format_string(s, "%3d ", int32_t(t));
    // The highlight on the number marks the tool in the spindle, independent of the selection.
    print_text_field(s, 4, 2, row, t == tool_in_spindle.load() ? 1 : 0, 0);
    format_ticks_hms(s, uint32_t(tool_feed_times[t - 1]));
    print_text_field(s, 11, 22, row, selected == 1 ? 1 : 0, 0);
    format_ticks_hms(s, uint32_t(tool_total_times[t - 1]));
    print_text_field(s, 11, 34, row, selected == 2 ? 1 : 0, 0);
    // The mask keeps the 15 value bits: a stored 0x8005 prints as 5, not as a negative or a huge
    // number.
    format_string(s, "%5u", uint32_t(tool_usage_counts[t - 1] & 0x7FFF));
    print_text_field(s, 5, 48, row, selected == 3 ? 1 : 0, 0);
    format_string(s, "%5u", uint32_t(tool_usage_limits[t - 1] & 0x7FFF));
    print_text_field(s, 5, 56, row, selected == 4 ? 1 : 0, 0);
  }
}

// The popup's choice is stored as if the key had been pressed, so it runs through
// run_tool_life_keys like a key from the keyboard.
int16_t take_tool_life_help_choice(int16_t key) {
  tool_life_key = key;
  return 0;
}

void run_tool_life_page(int16_t key) {
  // Keys run first so that the list shows their result, and the popup opens last so that it lies
  // over the finished page. The request is cleared before opening, so one KHELP opens one popup.
  run_tool_life_keys(key);
  draw_tool_life_list();
  if (tool_life_help_request == -1) {
    tool_life_help_request = 0;
    open_popup(fill_tool_life_help, take_tool_life_help_choice, -1, 0);
  }
}

// --- the current-tool pane ---

struct tool_pane_rec {
  // Set to -1 on each pass, while a zeroed record holds 0. That difference alone forces the first
  // paint after a reset, even if the other fields match.
  int16_t initialised;
  int16_t tool, type;
  const char* title;
  int16_t load, life;
};
// The two records are compared byte by byte, so the title counts as changed when its pointer
// changes, not its text.
struct tool_pane_pair {
  tool_pane_rec now, drawn;
};
// Each size keeps its own snapshot; with a shared one, painting one pane would hide the change
// from the other.
tool_pane_pair tool_panes[2];  // the small and the large pane

constexpr int tool_type_pictures[6] = {-1, PICTURE_TOOL_DRILL, PICTURE_TOOL_TAP, PICTURE_TOOL_SHELL_MILL,
                                       PICTURE_TOOL_END_MILL, PICTURE_TOOL_SPOT_DRILL};

// Reads the file size from bytes 2 to 5 of the BMP header, low byte first: 0x36, 0x10, 0, 0 gives
// 0x1036, or 4150. The top byte is made unsigned before its shift, which could otherwise run into
// the sign bit.
uint32_t bmp_size(const uint8_t* image) {
  return image ? uint32_t(image[2] | image[3] << 8 | image[4] << 16 | uint32_t(image[5]) << 24) : 0;
}
// Takes the low 16 bits of the header's width field. No image gives 0, so the centring sum still
// works.
int16_t bmp_width(const uint8_t* image) { return image ? int16_t(image[18] | image[19] << 8) : 0; }

// The LATHE pane: the tool at the cutting position, in GRAPHICS the tool
// the simulated program's last T word put there; a tool outside the type
// table has no type (-1).
void update_lathe_tool_info(tool_pane_rec* r) {
  const bool graphics = current_display == DISPLAY_GRAPHICS;
  const int16_t spindle = graphics ? simulated_tool : tool_in_spindle.load();
  r->tool = spindle < 0 || spindle > number_of_tools() ? int16_t(0) : spindle;
  // Taken from the unchecked number, so tool 0 gets -1 here, where the mill gives 0 for a number
  // outside the table.
  r->type = spindle >= 1 && spindle <= 200 ? tool_types[spindle - 1] : int16_t(-1);
  r->title = get_label_text(graphics ? LABEL_SIMULATED_TOOL : LABEL_ACTIVE_TOOL);
  r->load = r->tool >= 1 && r->tool <= 200 ? int16_t(tool_load_max[r->tool - 1] & 0x7FFF) : int16_t(0);
  int16_t limit = 0, life = 100;
  get_tool_life_percent(&limit, &life);
  r->life = life;
}

void update_current_tool_info(tool_pane_rec* r) {
  if constexpr (is_lathe) {
    update_lathe_tool_info(r);
    return;
  }
  const bool graphics = current_display == DISPLAY_GRAPHICS;
  int16_t tool = graphics ? simulated_tool : tool_in_spindle.load();
  // A number outside the machine's tools becomes 0, which shows TOOL 0 with load 0 and no picture
  // area.
  if (tool < 0 || tool > number_of_tools()) tool = 0;
  r->tool = tool;
  const int16_t spindle = tool_in_spindle.load();
  r->type = spindle >= 1 && spindle <= 200 ? tool_types[spindle - 1] : int16_t(0);
  r->title = get_label_text(graphics ? LABEL_SIMULATED_TOOL : LABEL_ACTIVE_TOOL);
  r->load = tool >= 1 && tool <= 200 ? int16_t(tool_load_max[tool - 1] & 0x7FFF) : int16_t(0);
  int16_t limit = 0, life = 100;
  // Reads the spindle tool itself, so in GRAPHICS the life remains that of the tool in the spindle
  // while number and load follow the simulated tool.
  get_tool_life_percent(&limit, &life);
  r->life = life;
}

// The LATHE pane draws no picture and no type name: the title centred in
// the larger font, a typeless tool's area below row 56 cleared, and the
// three value lines each over its own cleared cells.
void draw_lathe_tool_details(window_rec* w, const tool_pane_rec* r) {
  const int16_t width = int16_t(w->client_x1 - w->client_x0 + 1);
  // Kept so that the window's own colour can be put back after the text is drawn.
  const int16_t colour = w->colour;
  set_window_colour(w, COLOUR_TEXT);
  const font_query_rec title_font = {17, 10, 1, {0, 0, 0}, 0};
  draw_window_centred_text(w, 2, r->title, &title_font);
  if (r->tool > 0 && r->type == -1 && w->y0 + 56 <= w->client_y1)
    clear_area(w->client_x0, int16_t(w->y0 + 56), w->client_x1, w->client_y1);
  char s[32];
  format_string(s, "TOOL %d", int32_t(r->tool));
  draw_window_field_text(w, 5, 21, s, int16_t(width - 9), 0);
  // On a mere change of value the lathe pane's background is not repainted, so old characters must
  // be wiped first: "TOOL LIFE 7%" is two characters shorter than "TOOL LIFE 100%" and would leave
  // its tail standing.
  clear_window_cells(w, 0, 37, 14);
  format_string(s, "TOOL LOAD %d", int32_t(r->load));
  draw_window_field_text(w, 5, 37, s, 14, 0);
  clear_window_cells(w, 5, 53, 15);
  format_string(s, "TOOL LIFE %d%%", int32_t(r->life));
  draw_window_field_text(w, 5, 53, s, 15, 0);
  set_window_colour(w, colour);
}

void draw_current_tool_details(window_rec* w, const tool_pane_rec* r) {
  if constexpr (is_lathe) {
    draw_lathe_tool_details(w, r);
    return;
  }
  const int16_t width = int16_t(w->client_x1 - w->client_x0 + 1);
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_TEXT);
  draw_window_title(w, r->title);
  if (r->tool > 0) {
    // This range check keeps both the picture index and the heading number inside the five known
    // types.
    if (r->type >= 1 && r->type <= 5) {
      const uint8_t* image = bitmap_pictures[tool_type_pictures[r->type]];
      // Centres the picture: a 100-dot picture in a 160-dot pane starts at (160 - 4 - 100) / 2 =
      // 28. One wider than the pane gives a negative start and is moved to 0.
      int16_t x = int16_t((width - 4 - bmp_width(image)) / 2);
      if (x < 0) x = 0;
      // The + 2 steps over the number and dash of the heading, so "1-DRILL" is shown as "DRILL".
      // The headings have to keep a one-digit prefix.
      draw_window_field_text(w, 0, 68, get_heading_text(int16_t(HEADING_TOOL_TYPE_FIRST + r->type)) + 2,
                             int16_t(width - 4), FIELD_CENTRE);
      if (image) draw_window_image(w, image, bmp_size(image), x, 78, 254);
    } else if (r->type == 0) {
      draw_window_box(w, 5, 70, int16_t(width - 5), 160, -1);
      draw_window_field_text(w, 5, 100, get_label_text(LABEL_TYPE_NOT_SET), int16_t(width - 9), 0);
    } else {
      // A type outside 0..5 gets the empty box, without picture or text.
      draw_window_box(w, 5, 70, int16_t(width - 5), 160, -1);
    }
  }
  char s[32];
  format_string(s, "TOOL %d", int32_t(r->tool));
  draw_window_field_text(w, 5, 21, s, int16_t(width - 9), 0);
  format_string(s, "TOOL LOAD %d", int32_t(r->load));
  draw_window_field_text(w, 5, 37, s, int16_t(width - 9), 0);
  format_string(s, "TOOL LIFE %d%%", int32_t(r->life));
  draw_window_field_text(w, 5, 53, s, int16_t(width - 9), 0);
}

}  // namespace

// --- the spindle tool's life ---

void get_tool_life_percent(int16_t* limit, int16_t* percent) {
  const int16_t t = tool_in_spindle.load();
  int32_t in_force = 0;
  // A group call puts the group's limit in force in place of the tool's own. If the code no longer
  // names a group, the limit is 0 and the life reads 100.
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= first_group_id &&
      active_tool_group_code <= last_group_id) {
    const int16_t g = find_tool_group(active_tool_group_code);
    in_force = g > 0 ? group_allowed_usage[g - 1] : 0;
  } else if (t >= 1 && t <= 199) {
    in_force = tool_usage_limits[t - 1];
  }
  *limit = int16_t(in_force > 32767 ? 32767 : in_force);
  int32_t life = 100;
  // Works in tenths of a percent and cuts off: 30 uses of 40 give 30000 / 40 = 750, then 75, so 25
  // percent is left. A single use of 1000 still reads 100. The largest product, 32767 * 1000, fits
  // in 32 bits, and uses beyond the limit turn negative and are raised to 0.
  if (in_force > 0 && t >= 1 && t <= 199) life = 100 - int32_t(tool_usage_counts[t - 1] & 0x7FFF) * 1000 / in_force / 10;
  *percent = int16_t(life < 0 ? 0 : life);
}

// --- memory clear and page selections ---

void reset_tool_life_load_selections() {
  tool_life_tool = 1;
  tool_life_column = 1;
  tool_load_row = 1;
}

void clear_tool_life_tables() {
  // Besides the four life counters this clears the highest load and vibration kept for each tool,
  // which the diagnostics own.
  for (int16_t t = 0; t < 200; ++t) {
    tool_usage_counts[t] = tool_usage_limits[t] = 0;
    tool_feed_times[t] = tool_total_times[t] = 0;
    tool_load_max[t] = 0;
    tool_vibration_max[t] = 0;
  }
}

void clear_tool_group_counters() {
  std::memset(tool_group_life_left, 0, sizeof tool_group_life_left);
  // The flag tool_holes_recorded is left alone; if it is set, the next walk finds no holes and
  // changes nothing.
  for (auto& w : pending_tool_holes) w.store(0);
}

// --- TOOL LIFE ---

int16_t filter_tool_life_key(int16_t key) {
  // Returns a foreign key unchanged for others to handle, and 0 for one it has taken. There is one
  // slot, so a second key before the next drawing pass replaces the first.
  if (!tool_life_key_taken(key)) return key;
  tool_life_key = key;
  return 0;
}

void set_tool_life_pending_key(int16_t key) { tool_life_key = key; }

void fill_tool_life_help(popup_items_rec* popup) {
  popup->title = get_heading_text(HEADING_TOOL_LIFE_HELP);
  // The third value is the key passed on when the item is chosen, so it must be one that
  // run_tool_life_keys handles. The count below has to match the items filled.
  popup->items[0] = {get_key_help_text(KEY_HELP_ZERO_SELECTION), get_help_line_text(HELP_LINE_ZERO_SELECTION), KZORIG};
  popup->items[1] = {get_key_help_text(KEY_HELP_ALARM_VALUE), get_help_line_text(HELP_LINE_ALARM_VALUE), KWRITE};
  popup->count = 2;
  popup->x = 200;
  popup->y = 50;
  popup->width = 380;
  popup->help_area = 1;
  popup->help_rows = 3;
}

namespace {
int16_t tool_life_popup_open;  // -1 while the help popup of TOOL LIFE is open
int16_t tool_load_popup_open;  // the same for TOOL LOAD
}  // namespace

void draw_tool_life_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const bool is_new = !rec->drawn || rec->redraw;
  if (!rec->drawn) create_window(w, "TOOL LIFE", 3, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  // Leaves before the key slot is touched, so a stored key waits until the page is current.
  if (get_current_page() != PAGE_TOOL_LIFE) return;
  if (get_popup_depth() > 0) {
    tool_life_popup_open = -1;
    if (tool_life_key) {
      const int16_t key = tool_life_key;
      // Cleared before the call, so that a choice which take_tool_life_help_choice stores during
      // it is not wiped afterwards.
      tool_life_key = 0;
      handle_popup_key(key);
    }
    // With the popup still open the page must not paint over it. If the key closed it, the pass
    // goes on and runs the chosen key at once.
    if (get_popup_depth() > 0) return;
  }
  // True for one pass after the popup has gone, which repaints the area it covered even without a
  // key.
  const bool popup_closed = tool_life_popup_open != 0;
  tool_life_popup_open = 0;
  if (!is_new && !tool_life_key && !popup_closed) return;
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_TOOL_LIFE));
  draw_window(w, -1);
  const int16_t key = tool_life_key;
  // Emptied before the page runs, so each key acts once; a pass that merely redraws hands on 0.
  tool_life_key = 0;
  run_tool_life_page(key);
}

// --- TOOL LOAD frame ---

int16_t filter_tool_load_key(int16_t key) {
  if (!tool_life_key_taken(key)) return key;
  tool_load_key = key;
  return 0;
}

// Same order of steps as draw_tool_life_page, with tool_load_key and its own popup flag, so the
// two pages do not disturb each other.
void draw_tool_load_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const bool is_new = !rec->drawn || rec->redraw;
  if (!rec->drawn) create_window(w, "TOOL LOAD", 3, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (get_current_page() != PAGE_TOOL_LOAD) return;
  if (get_popup_depth() > 0) {
    tool_load_popup_open = -1;
    if (tool_load_key) {
      const int16_t key = tool_load_key;
      tool_load_key = 0;
      handle_popup_key(key);
    }
    if (get_popup_depth() > 0) return;
  }
  const bool popup_closed = tool_load_popup_open != 0;
  tool_load_popup_open = 0;
  if (!is_new && !tool_load_key && !popup_closed) return;
  set_window_highlight(w, page_frame_colour(), page_background(PAGE_TOOL_LOAD));
  draw_window(w, -1);
  const int16_t key = tool_load_key;
  tool_load_key = 0;
  draw_tool_load_table(key);
}

// --- the current-tool pane ---

void draw_current_tool_pane(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // The pane's width picks the snapshot: more than 160 uses the large one.
  tool_pane_pair& pane = tool_panes[desc_width(rec->desc) > 160 ? 1 : 0];
  pane.now.initialised = -1;
  update_current_tool_info(&pane.now);
  const bool is_new = !rec->drawn || rec->redraw;
  if (!is_new && !bytes_differ(&pane.now, &pane.drawn, sizeof pane.now)) return;
  if constexpr (is_lathe) {
    // No page test; the frame and background only on a full redraw.
    if (!rec->drawn) {
      create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
      set_window_opaque_text(w, 1);
    }
    if (is_new) {
      set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? int16_t(112) : int16_t(0),
                           get_setting(SETTING_BACKGROUND_COLOR));
      draw_window(w, -1);
    }
    draw_current_tool_details(w, &pane.now);
    pane.drawn = pane.now;
    return;
  }
  if (!rec->drawn) create_window(w, "", 1, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  const int page_now = get_current_page();
  // Leaves without copying the snapshot, so a change seen on these pages stays pending and is
  // painted when another page comes up.
  if (page_now == PAGE_TOOL_MANAGEMENT || page_now == PAGE_POCKET_TOOL_TABLE) return;
  set_window_highlight(w, page_frame_colour(), page_background(rec->page_id));
  draw_window(w, -1);
  draw_current_tool_details(w, &pane.now);
  pane.drawn = pane.now;
}

void reset_tool_life_words() {
  // The selection starts at 1, not at the zero of static storage, which would mean the whole
  // column.
  tool_life_tool = 1;
  tool_life_column = 1;
  tool_life_key = 0;
  tool_life_help_request = 0;
  tool_life_popup_open = 0;
  tool_load_popup_open = 0;
  // Zeroed snapshots differ from the next pass's record, so both panes repaint.
  std::memset(tool_panes, 0, sizeof tool_panes);
}
