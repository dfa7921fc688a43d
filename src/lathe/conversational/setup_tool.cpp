// The TOOL tab of the SETUP strip: the offsets of one turret tool (X and Z
// geometry and wear, nose radius and its wear, taper, tip), the turret keys
// that step the displayed tool, X DIA MESUR and Z FACE MESUR that record the
// geometry from the machine position (with the diameter typed afterwards),
// NEXT TOOL with the tool presetter's interlocks, and typed values through
// the common tool offset entry. The measure formula, the value texts and the
// NEXT TOOL warning are the tool geometry page's (lathe/pages/
// tool_offset_pages.h). LATHE; CNC thread.
#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/setup_screens.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

int16_t tool_offset_mode_tool = 1;
int16_t tool_offset_mode_column = 1;
int16_t tool_offset_mode_row;
int16_t tool_offset_mode_changed;
int16_t diameter_entry_pending;
int16_t tool_offset_mode_help_kind;

namespace {

// Status texts of the screen.
constexpr int16_t ST_TOOL_OFFSETS_MODE = 181, ST_TOOL_FRAME = 453, ST_HELP_TOOL = 473, ST_FIRST_LABEL = 482;
constexpr int16_t colour_normal = 0, colour_focus = 7, colour_key = 192;
constexpr int16_t value_width = 80;  // pixels
constexpr int16_t legend_row = 10;   // text cells: the tab area's top row 1 plus 9

struct tool_field {
  int16_t col0, row0, col1, row1;  // the label's frame, text cells
  int16_t x, y;                    // the value, client pixels
  int16_t entry;                   // column code of enter_tool_offset_value
};
// By column (1, 2) and row (0..3).
constexpr tool_field fields[2][4] = {
    {{42, 3, 56, 4, 370, 28, LATHE_X_GEOMETRY},
     {42, 7, 56, 8, 370, 85, LATHE_X_WEAR},
     {42, 11, 56, 12, 370, 140, LATHE_Z_GEOMETRY},
     {42, 15, 56, 16, 370, 196, LATHE_Z_WEAR}},
    {{61, 3, 75, 4, 520, 28, LATHE_RADIUS_GEOMETRY},
     {61, 7, 75, 8, 520, 85, LATHE_RADIUS_WEAR},
     {61, 11, 75, 12, 520, 140, LATHE_TAPER},
     {61, 15, 75, 16, 520, 196, LATHE_TIP}},
};

// What each value box showed last and in which colour (0 the tool, 1-8 the
// fields by column and row); a box is drawn again only when either changed.
char drawn_texts[9][16];
int16_t drawn_colours[9];

void forget_drawn_values() {
  for (auto& t : drawn_texts) t[0] = '\x01';
}

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }
window_rec* content_window() { return &conversational_tabs[0]->window; }
bool changer_disabled() { return (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) != 0; }
void message(int16_t n) { show_message(get_message_text(n), 0); }
bool x_offset_focused() { return tool_offset_mode_column == 1 && tool_offset_mode_row == 0; }

// The help kind of the focused field: 2..9 in the table's order.
int16_t focused_kind() { return int16_t(2 + 4 * (tool_offset_mode_column - 1) + tool_offset_mode_row); }

int16_t wrapped_tool(int16_t tool) {
  const int16_t limit = tool_offset_mode_tool_limit();
  if (tool > limit) return 1;
  if (tool < 1) return limit;
  return tool;
}

// Text at a text cell of the page, in a colour.
void cell_text(int16_t col, int16_t row, const char* text, int16_t colour) {
  window_rec* w = content_window();
  set_window_colour(w, colour);
  draw_window_field_text(w, int16_t(8 * col - w->client_x0), int16_t(14 * row - w->client_y0), text, 0, 0);
}

void draw_legend() {
  const int16_t kept = content_window()->colour;
  cell_text(2, legend_row, "Press ", colour_normal);
  cell_text(8, legend_row, "TURRET FWD ", colour_key);
  cell_text(18, legend_row, " or ", colour_normal);
  cell_text(22, legend_row, "TURRET REV ", colour_key);
  if (changer_disabled()) {
    cell_text(2, legend_row + 1, "to change the active tool.", colour_normal);
  } else {
    cell_text(2, legend_row + 1, "to change the displayed tool. ", colour_normal);
    cell_text(2, legend_row + 2, "Press ", colour_normal);
    cell_text(8, legend_row + 2, "NEXT TOOL ", colour_key);
    cell_text(18, legend_row + 2, "to change the tool.", colour_normal);
  }
  set_window_colour(content_window(), kept);
}

// The whole screen but the mode change: labels, legend, values.
void draw_screen() {
  forget_drawn_values();
  show_hint_window();
  draw_tool_offset_labels();
  draw_legend();
  tool_offset_mode_changed = -1;
  draw_tool_offset_values();
}

void record_measure(int16_t axis);

// X DIA MESUR (axis 0) and Z FACE MESUR (axis 2) on the displayed tool; the
// screen is drawn again when that tool is in position, refused or not.
void measure_key(int16_t axis) {
  tool_offset_mode_column = 1;
  tool_offset_mode_row = axis == 0 ? int16_t(0) : int16_t(2);
  tool_offset_mode_changed = -1;
  if (tool_offset_mode_tool != current_tool || tool_offset_mode_tool < 1) return;
  if (get_setting(SETTING_OFFSET_LOCK) != 0) {
    message(MESSAGE_FUNCTION_LOCKED);
  } else if (get_operating_mode() != MODE_CONV_JOG) {
    message(MESSAGE_WRONG_MODE);
  } else {
    record_measure(axis);
  }
  draw_screen();
}

// The measured geometry of the displayed tool; X then awaits the diameter.
void record_measure(int16_t axis) {
  const int16_t t = int16_t(tool_offset_mode_tool - 1);
  if (axis == 0) {
    tool_offset_table[TOOL_X_GEOMETRY][t] = measured_tool_geometry(0);
    tool_offset_table[TOOL_X_WEAR][t] = 0;
    renew_offset_check_word();
    diameter_entry_pending = -1;
    prefill_measured_diameter();
  } else {
    tool_offset_table[TOOL_Z_GEOMETRY][t] = measured_tool_geometry(2);
    tool_offset_table[TOOL_Z_WEAR][t] = 0;
    renew_offset_check_word();
  }
}

// NEXT TOOL's interlocks and the index; 0 when it stopped.
void next_tool_steps() {
  if (changer_disabled()) {
    tool_offset_mode_tool = wrapped_tool(int16_t(tool_offset_mode_tool + 1));
    current_tool = tool_offset_mode_tool;
    return;
  }
  if (check_manual_action_allowed() == 0) return;
  if (refuse_if_alarm_or_busy(MODE_CONV_JOG) != 0 || require_axes_zeroed() != 0) return;
  // The clearance warning stands until a tool change starts.
  if (refuse_next_tool_if_not_clear() != 0) return;
  next_tool_warned = 0;
  reset_program_execution();
  index_turret_to_tool(tool_offset_mode_tool);
  const int16_t axis = last_jog_letter == 'Z' ? int16_t(2) : int16_t(0);
  update_jog_handle_scale(axis, 100);
  queue_axis_jog_block(axis);
}

void entry_key(int16_t key) {
  if (tool_offset_mode_tool < 1) return;
  const int16_t t = int16_t(tool_offset_mode_tool - 1);
  const bool asking_key = key == KWRITE || key == KFUN1 || key == KFUN2;
  if (asking_key) offset_entry_key = key;
  offset_confirm_needed = 0;
  if (x_offset_focused() && diameter_entry_pending) {
    tool_offset_table[TOOL_X_WEAR][t] = 0;
    const int32_t result = enter_tool_offset_value(t, LATHE_X_GEOMETRY, -1);
    if (result != OFFSET_ENTRY_INVALID) {
      last_measured_diameter = result;
      diameter_entry_pending = 0;
    }
    renew_offset_check_word();
  } else {
    enter_tool_offset_value(t, fields[tool_offset_mode_column - 1][tool_offset_mode_row].entry, 0);
  }
  if (asking_key) ask_offset_change(key);
  else hide_conv_message();
}

}  // namespace

int16_t tool_offset_mode_tool_limit() {
  // The displayed tool indexes the 50-tool table: NUMBER OF TOOLS is held
  // to 1..50, so neither a larger count nor 0 leads outside it.
  const int16_t n = number_of_tools();
  if (n < 1) return 1;
  return n > tool_offset_count ? tool_offset_count : n;
}

void format_tool_offset_mode_value(int16_t column, int16_t row, char* out) {
  const int16_t tool = tool_offset_mode_tool;
  if (tool < 1 || tool > tool_offset_count || column < 1 || column > 2 || row < 0 || row > 3) {
    out[0] = 0;
    return;
  }
  const int16_t t = int16_t(tool - 1);
  int32_t v = 0;
  switch (fields[column - 1][row].entry) {
    case LATHE_X_GEOMETRY: v = scale_for_diameter(tool_offset_table[TOOL_X_GEOMETRY][t], 0, 0); break;
    case LATHE_X_WEAR: v = scale_for_diameter(tool_offset_table[TOOL_X_WEAR][t], 0, 0); break;
    case LATHE_Z_GEOMETRY: v = tool_offset_table[TOOL_Z_GEOMETRY][t]; break;
    case LATHE_Z_WEAR: v = tool_offset_table[TOOL_Z_WEAR][t]; break;
    case LATHE_RADIUS_GEOMETRY: v = tool_offset_table[TOOL_RADIUS_GEOMETRY][t]; break;
    case LATHE_RADIUS_WEAR: v = tool_offset_table[TOOL_RADIUS_WEAR][t]; break;
    case LATHE_TAPER: v = tool_offset_table[TOOL_TAPER][t]; break;
    default:
      std::snprintf(out, 16, "   %1d ", int(tool_tips[t]));
      return;
  }
  format_lathe_tool_value(v, out);
}

void describe_setup_tab(const char* title) {
  show_hint_window();
  show_tab_title(title);
}

void describe_tool_tab() { describe_setup_tab(get_status_text(ST_TOOL_OFFSETS_MODE)); }

void show_tool_offset_help(int16_t kind) {
  tool_offset_mode_help_kind = kind;
  show_hint_window();
  if (!on_page()) {
    show_activate_tabs_hint();
    return;
  }
  if (kind >= 1 && kind <= 9) show_hint_text(get_status_text(int16_t(ST_HELP_TOOL + kind - 1)), -1);
}

void draw_tool_offset_labels() {
  const uint8_t kept = set_foreground(colour_normal);
  draw_cell_frame(8, 3, 22, 7, get_status_text(ST_TOOL_FRAME), 0);
  window_rec* w = content_window();
  set_window_opaque_text(w, 1);
  set_window_colour(w, colour_normal);
  draw_large_window_text(w, 300, 45, "X");
  draw_large_window_text(w, 300, 125, "Z");
  draw_large_window_text(w, 465, 45, "R");
  for (int16_t c = 0; c < 2; ++c)
    for (int16_t r = 0; r < 4; ++r) {
      const tool_field& f = fields[c][r];
      draw_cell_frame(f.col0, f.row0, f.col1, f.row1, get_status_text(int16_t(ST_FIRST_LABEL + 4 * c + r)), 0);
    }
  set_foreground(kept);
}

void draw_tool_offset_values() {
  window_rec* w = content_window();
  const int16_t kept = w->colour;
  set_window_opaque_text(w, 1);
  const bool blink_on = (tick_count.load() & 0x10) != 0;
  // 1. The displayed tool.
  const int16_t limit = tool_offset_mode_tool_limit();
  char text[32];
  if (all_axes_zeroed()) {
    if (tool_offset_mode_tool < 1) tool_offset_mode_tool = 1;
    if (tool_offset_mode_tool > limit) tool_offset_mode_tool = limit;
    std::snprintf(text, sizeof text, "%3d", int(tool_offset_mode_tool));
  } else {
    tool_offset_mode_tool = 0;
    std::strcpy(text, "  0");
  }
  if (changer_disabled()) current_tool = tool_offset_mode_tool;
  const int16_t tool_colour = tool_offset_mode_tool != current_tool && blink_on ? colour_focus : colour_normal;
  if (std::strcmp(drawn_texts[0], text) != 0 || drawn_colours[0] != tool_colour) {
    std::snprintf(drawn_texts[0], sizeof drawn_texts[0], "%s", text);
    drawn_colours[0] = tool_colour;
    set_window_colour(w, tool_colour);
    clear_window_cells(w, 90, 40, int16_t(value_width / 8));
    draw_large_window_text(w, 90, 40, text);
  }
  // 2. The eight values.
  for (int16_t c = 1; c <= 2; ++c)
    for (int16_t r = 0; r < 4; ++r) {
      const tool_field& f = fields[c - 1][r];
      format_tool_offset_mode_value(c, r, text);
      // 3. A diameter to enter blinks in the X wear box.
      if (c == 1 && r == 1 && diameter_entry_pending && x_offset_focused()) {
        std::snprintf(text, 7, "%s", get_message_text(LMESSAGE_ENTER_DIAM));
        if (!blink_on) std::strcpy(text, "      ");
      }
      const bool focused = c == tool_offset_mode_column && r == tool_offset_mode_row;
      const int16_t colour = focused ? colour_focus : colour_normal;
      const int16_t slot = int16_t(1 + 4 * (c - 1) + r);
      if (std::strcmp(drawn_texts[slot], text) == 0 && drawn_colours[slot] == colour) continue;
      std::snprintf(drawn_texts[slot], sizeof drawn_texts[slot], "%s", text);
      drawn_colours[slot] = colour;
      clear_window_cells(w, f.x, f.y, int16_t(value_width / 8));
      set_window_colour(w, colour);
      draw_window_field_text(w, f.x, f.y, text, value_width, 0);
    }
  set_window_colour(w, kept);
  if (tool_offset_mode_changed) {
    show_tool_offset_help(focused_kind());
    tool_offset_mode_changed = 0;
  }
}

void handle_tool_offset_keys() {
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  switch (key) {
    case KLEFT:
    case KRIGHT:
      tool_offset_mode_column = int16_t(tool_offset_mode_column == 1 ? 2 : 1);
      tool_offset_mode_changed = -1;
      break;
    case KUP:
      if (--tool_offset_mode_row < 0) {
        tool_offset_mode_row = 3;
        tool_offset_mode_column = int16_t(tool_offset_mode_column == 1 ? 2 : 1);
      }
      tool_offset_mode_changed = -1;
      break;
    case KDOWN:
      if (++tool_offset_mode_row > 3) {
        tool_offset_mode_row = 0;
        tool_offset_mode_column = int16_t(tool_offset_mode_column == 1 ? 2 : 1);
      }
      tool_offset_mode_changed = -1;
      break;
    case KTOOLF:
    case KTOOLR:
      tool_offset_mode_tool = wrapped_tool(int16_t(tool_offset_mode_tool + (key == KTOOLF ? 1 : -1)));
      if (changer_disabled()) current_tool = tool_offset_mode_tool;
      tool_offset_mode_changed = -1;
      break;
    case KTLR:
      // The page clears the key: it is the machine's X/Z handle key too.
      tool_offset_mode_row = tool_offset_mode_column == 1 && tool_offset_mode_row == 0 ? int16_t(2) : int16_t(0);
      tool_offset_mode_column = 1;
      tool_offset_mode_changed = -1;
      return;
    case KTLM: measure_key(0); break;
    case KZSET: measure_key(2); break;
    case KXTL:
      leave_manual_axis_mode();
      next_tool_steps();
      draw_screen();
      break;
    case KWRITE:
    case KFUN1:
    case KFUN2: entry_key(key); break;
    default: return;
  }
  conversational_key = 0;
}

void handle_tool_offset_mode(int16_t first) {
  // 1.
  set_background(uint8_t(on_page() ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  const uint8_t kept = set_foreground(colour_normal);
  // 2.
  if (first) {
    if (on_page()) return_to_conversational_jog();
    draw_screen();
  }
  // 3.
  handle_tool_offset_keys();
  draw_tool_offset_values();
  set_foreground(kept);
}

// The remote jog handle's offset page starts from the tool the screen shows.
int16_t conv_setup_tool() { return tool_offset_mode_tool; }

void reset_setup_tool_words() {
  tool_offset_mode_tool = 1;
  tool_offset_mode_column = 1;
  tool_offset_mode_row = 0;
  tool_offset_mode_changed = 0;
  diameter_entry_pending = 0;
  tool_offset_mode_help_kind = 0;
  for (auto& t : drawn_texts) std::memset(t, 0, sizeof t);
  std::memset(drawn_colours, 0, sizeof drawn_colours);
}
