// The TOOL tab of the conversational SETUP strip (MILL): one tool's data in
// twelve cells (type with its picture, material, diameter, point angle,
// flutes, spindle speed, feed, thread, length and wear offsets, coolant
// spigot), edited through the offset value editor; the choosers of the type
// and the material; browsing the tools with ATC FWD / ATC REV; the tool
// change from the tab (NEXT TOOL, a typed tool); TOOL OFFSET MEASUR; the tool
// picked on the remote jog handle. CNC thread inside the display task.
#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/probing.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

int16_t tool_setup_tool = 1;
int16_t tool_setup_edit_type;
int16_t tool_setup_edit_material;
int16_t tool_setup_column;
int16_t tool_setup_row;
int16_t tool_setup_field;
int16_t tool_setup_shown_type = -1;
int16_t tool_setup_last_hint = -1;
int16_t tool_setup_after_next_tool;

namespace {

constexpr int16_t colour_normal = 0, colour_focus = 7, colour_dim = 100;
constexpr int16_t picture_x = 203, picture_y = 110;

struct field_def {
  int16_t col0, row0, col1, row1;  // the cell, text cells
  int16_t x, y;                    // the value, pixels of the tab window
  int16_t entry;                   // the value editor's column, -1 own
};

// Fields 0..11 (the "Tool Displayed" cell is drawn on its own).
constexpr field_def fields[12] = {
    {23, 7, 39, 16, 190, 200, -1},  {23, 19, 39, 20, 190, 250, -1},
    {42, 3, 56, 4, 340, 28, ENTRY_ACTUAL_DIAMETER}, {42, 7, 56, 8, 340, 85, ENTRY_POINT_ANGLE},
    {42, 11, 56, 12, 340, 140, ENTRY_FLUTES},       {42, 15, 56, 16, 340, 196, ENTRY_SPINDLE_SPEED},
    {42, 19, 56, 20, 340, 250, ENTRY_FEED},         {61, 3, 75, 4, 490, 28, ENTRY_CODE8_VALUE},
    {61, 7, 75, 8, 490, 85, ENTRY_LENGTH_GEOMETRY}, {61, 11, 75, 12, 490, 140, ENTRY_LENGTH_WEAR},
    {61, 15, 75, 16, 490, 196, ENTRY_DIAMETER_WEAR}, {61, 19, 75, 20, 490, 250, ENTRY_COOLANT_POSITION},
};
constexpr int16_t value_cells = 15;  // cells of a value (the width of a field cell)

// What each value showed last and in which colour; a value is drawn again
// only when either changed (or after the tab was drawn in full). Slots 1..11
// are the fields' values; slot 0 (the type field is a picture) holds the
// second line of the work-material notice, slot 12 the shown tool.
char drawn_values[13][24];
int16_t drawn_colours[13];
int16_t drawn_blink = -1;
int16_t drawn_notice = -1;
int16_t drawn_frame = -1;
int16_t drawn_on_page = -1;

window_rec* tab_window() { return &conversational_tabs[0]->window; }
bool on_page() { return current_page == PAGE_CONVERSATIONAL; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

int16_t tool_count() {
  const int16_t n = number_of_tools();
  return n < 1 ? int16_t(1) : n > offset_tool_count ? offset_tool_count : n;
}
bool tool_valid(int32_t tool) { return tool >= 1 && tool <= tool_count(); }
int16_t index() { return int16_t(tool_setup_tool - 1); }
int16_t stored_type() { return tool_types[index()]; }
int16_t stored_material() { return tool_material_table[index()]; }
bool spigot() { return (common_switch_1() & CS1_COOLANT_SPIGOT) != 0; }
bool keyboard_changes_locked() { return (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) != 0; }
bool changer_disabled() { return (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) != 0; }
bool computed_material(int16_t m) { return m == TOOL_MATERIAL_CARBIDE || m == TOOL_MATERIAL_HSS; }
bool work_selected() { return work_material >= 0 && work_material < WORK_MATERIAL_NONE; }
// The spindle tool as the tab sees it: tool 1 while the machine is not zeroed.
int16_t tab_spindle_tool() { return all_axes_zeroed() ? tool_in_spindle.load() : int16_t(1); }

// The shown tool back into 1..number of tools (a spindle tool of 0 shows tool 1).
void keep_tool_in_range() {
  if (!tool_valid(tool_setup_tool)) tool_setup_tool = 1;
}

void take_tool(int16_t tool) {
  tool_setup_tool = tool;
  keep_tool_in_range();
  tool_setup_edit_type = stored_type();
  tool_setup_edit_material = stored_material();
}

void derive_field() {
  tool_setup_field = tool_setup_column == 0 ? tool_setup_row : int16_t(2 + 5 * (tool_setup_column - 1) + tool_setup_row);
}

void invalidate_values() {
  for (auto& v : drawn_values) v[0] = '\x01';
  drawn_blink = -1;
  drawn_notice = -1;
  drawn_frame = -1;
  drawn_on_page = -1;
}

const char* field_label(int16_t field) {
  static const char* const labels[12] = {"Tool Type",   "Tool Material", "Tool Diameter", "Point",
                                         "Flutes",      "Spindle RPM",   "Feedrate",      "TPI",
                                         "Z Length",    "Z Wear",        "Tool Wear",     "Coolant Pos"};
  if (field == 7 && metric()) return "Pitch";
  return labels[field];
}

bool label_dimmed(int16_t field) {
  const int16_t type = stored_type();
  const bool user = stored_material() == TOOL_MATERIAL_USER;
  switch (field) {
    case 5: return !user;
    case 6: return !user || type == TOOL_TYPE_TAP;
    case 7: return type != TOOL_TYPE_TAP;
    case 11: return !spigot();
    default: return false;
  }
}

const char* hint_of(int16_t field) {
  const bool automatic = computed_material(stored_material()) && work_selected();
  switch (field) {
    case 0: return "Use < and > to change the tool type. Press ENTER to select.";
    case 1: return "Use < and > to change the tool material. Press ENTER to select.";
    case 2: return "Enter the actual diameter of the tool. Pressing ENTER to record the value.";
    case 3: return "Enter the included angle of the tool.  Enter 0 or 180 to cancel. Press ENTER to record the value.";
    case 4: return "Enter the number of flutes the tool has. Press ENTER to record the value.";
    case 5:
      return automatic ? "Automatically calculated." : "Enter the spindle RPM for the tool. Pressing ENTER to record the value.";
    case 6:
      return automatic ? "Automatically calculated." : "Enter the feedrate for the tool. Pressing ENTER to record the value.";
    case 7:
      return metric() ? "Enter the Threads per MM for the tap tool. Pressing ENTER to record the value."
                      : "Enter the Threads per Inch for the tap tool. Pressing ENTER to record the value.";
    case 8: return "Press TOOL OFFSET MEASUR to record current position or ";
    case 9: return "Enter the amount of wear to the tool length. Press ENTER to record the value.";
    case 10: return "Enter the amount of wear to the tool's diameter. Press ENTER to record the value.";
    default: return "Enter the Coolant Spigot position. Pressing ENTER to record the value.";
  }
}

// A length as the tab shows it (zero too: "    0.0000" / "     0.000").
void length_digits(int32_t value, char* out) {
  if (metric())
    format_fixed3(value, out);
  else
    format_fixed4(value, out);
}
void length_text(int32_t value, const char* unit, char* out) {
  length_digits(value, out);
  std::strcat(out, unit);
}

void value_text(int16_t field, char* out) {
  const int16_t i = index();
  const int16_t type = stored_type();
  const char* unit = metric() ? " mm" : " in";
  out[0] = 0;
  switch (field) {
    case 1: {
      static const char* const names[3] = {"Carbide", "High Speed Steel", "User"};
      const int16_t m = tool_setup_field == 1 ? tool_setup_edit_material : stored_material();
      if (type == TOOL_TYPE_TAP)
        std::strcpy(out, "N/A");
      else if (m >= 0 && m <= 2)
        std::strcpy(out, names[m]);
      break;
    }
    case 2: length_text(tool_offset_table[TOOL_DIAMETER_GEOMETRY][i], unit, out); break;
    case 3:
      if (type == TOOL_TYPE_DRILL || type == TOOL_TYPE_CENTER_DRILL) {
        const int32_t a = tool_point_angles[i];
        if (a == 0 || a == 180)
          std::strcpy(out, "     OFF      ");
        else
          std::snprintf(out, 48, "  %3ld  deg", long(a));
      } else {
        std::strcpy(out, "  N/A  ");
      }
      break;
    case 4: std::snprintf(out, 48, "   %2d   ", int(tool_flutes[i])); break;
    case 5: std::snprintf(out, 48, "   %2ld   ", long(tool_spindle_speeds[i])); break;
    case 6:
      if (type == TOOL_TYPE_TAP)
        std::strcpy(out, "  Calculated ");
      else
        length_text(tool_feed_rates[i], metric() ? " mmpm" : " ipm", out);
      break;
    case 7:
      if (type == TOOL_TYPE_TAP)
        length_digits(tool_code8_values[i], out);
      else
        std::strcpy(out, "N/A");
      break;
    case 8: length_text(tool_offset_table[TOOL_LENGTH_GEOMETRY][i], unit, out); break;
    case 9: length_text(tool_offset_table[TOOL_LENGTH_WEAR][i], unit, out); break;
    case 10: length_text(tool_offset_table[TOOL_DIAMETER_WEAR][i], unit, out); break;
    case 11:
      if (spigot())
        std::snprintf(out, 48, "   %2d   ", int(coolant_positions[i]));
      else
        std::strcpy(out, "N/A");
      break;
    default: break;
  }
}

// A value in its colour, padded to the cell so a shorter one covers a longer.
void draw_value(int16_t slot, int16_t x, int16_t y, const char* text, int16_t colour) {
  if (std::strcmp(drawn_values[slot], text) == 0 && drawn_colours[slot] == colour) return;
  // A text longer than the cell ("High Speed Steel") is written over with
  // blanks when a shorter one replaces it, so nothing of it stays.
  const size_t before = strnlen(drawn_values[slot], sizeof drawn_values[slot]);
  char padded[sizeof drawn_values[slot]];
  std::snprintf(padded, sizeof padded, "%-*s", int(before > size_t(value_cells) ? before : 0), text);
  std::snprintf(drawn_values[slot], sizeof drawn_values[slot], "%s", text);
  drawn_colours[slot] = colour;
  window_rec* w = tab_window();
  clear_window_cells(w, x, y, value_cells);
  const int16_t kept = w->colour;
  set_window_colour(w, colour);
  draw_window_field_text(w, x, y, padded, 0, 0);
  set_window_colour(w, kept);
}

void draw_tool_picture_of(int16_t type) {
  const int16_t kept = get_colour();
  set_colour(23);
  clear_area(185, 110, 317, 225);
  set_colour(7);
  draw_tool_picture(type, picture_x, picture_y);
  window_rec* w = tab_window();
  // The name under the picture, inside the picture area (which is in the
  // viewport's pixels, the window text in its client's).
  static const char* const names[6][2] = {{"TOOL TYPE", "NOT SET"}, {"DRILL ", ""},     {" TAP  ", ""},
                                          {"SHELL", "MILL "},       {"END   ", "MILL "}, {"CENTER", "DRILL "}};
  if (type >= 0 && type <= 5) {
    const int16_t kx = int16_t(236 - w->client_x0), ky = int16_t((type == 0 ? 150 : 196) - w->client_y0);
    draw_window_field_text(w, kx, ky, names[type][0], 0, 0);
    draw_window_field_text(w, kx, int16_t(ky + 14), names[type][1], 0, 0);
  }
  set_colour(kept);
}

void show_field_hint() {
  tool_setup_last_hint = tool_setup_field;
  show_hint_window();
  if (on_page())
    show_hint_text(hint_of(tool_setup_field), -1);
  else
    show_activate_tabs_hint();
}

// --- the tool change from the tab ---

void change_tool_from_setup_impl(int16_t tool, int16_t update_tab) {
  // 1.
  update_manual_jog_limits();
  if (check_manual_action_allowed() == 0) return;
  // 2.
  if (refuse_if_alarm_or_busy(7) != 0 || require_axes_zeroed() != 0) {
    conversational_key = 0;
    return;
  }
  if (changer_disabled()) {
    show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
    conversational_key = 0;
    return;
  }
  // 3. The blocks queued now are machine-coordinate blocks of a manual action.
  reset_program_execution();
  manual_action_active = -1;
  manual_block_marker = -1;
  jog_rate = 100;
  jog_speed_word = 100;
  // 4-6. A QV series parks Y and X after the change; a side-mount changer
  // takes the first tool from the requested one upwards that it can give.
  queue_manual_tool_change(tool, 1, (common_switch_2() & CS2_QV_SERIES_CNC) != 0);
  // 7. The action's end: the executor's manual-move words and the tool key's
  // own word go back, so a later M06 of a program is no manual action.
  manual_block_marker = 0;
  manual_action_active = 0;
  if (update_tab) {
    if (tool_valid(tool)) take_tool(tool);
    draw_tool_setup_labels();
  }
  conversational_key = 0;
}

// --- keys ---

void move_focus(int16_t key) {
  const int16_t before = tool_setup_field;
  if (key == KUP) {
    if (tool_setup_field == 2) {
      tool_setup_column = 0;
      tool_setup_row = 1;
    } else if (--tool_setup_row < 0) {
      tool_setup_row = 4;
      tool_setup_column = tool_setup_column == 0 ? int16_t(2) : int16_t(tool_setup_column - 1);
    }
  } else {
    if (tool_setup_field == 1) {
      tool_setup_column = 1;
      tool_setup_row = 0;
    } else if (++tool_setup_row > 4) {
      tool_setup_row = 0;
      tool_setup_column = tool_setup_column == 2 ? int16_t(0) : int16_t(tool_setup_column + 1);
    }
  }
  if (tool_setup_column == 0 && tool_setup_row > 1) tool_setup_row = 1;
  derive_field();
  // Coming onto a chooser starts from the stored value.
  if (tool_setup_field == 0 && before != 0) tool_setup_edit_type = stored_type();
  if (tool_setup_field == 1 && before != 1) tool_setup_edit_material = stored_material();
}

void write_key(int16_t key) {
  if (get_setting(SETTING_OFFSET_LOCK) != 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return;
  }
  const int16_t i = index();
  if (tool_setup_field == 0) {
    const int16_t type = tool_setup_edit_type;
    tool_types[i] = type;
    if (type == TOOL_TYPE_TAP) {
      tool_material_table[i] = TOOL_MATERIAL_USER;
      tool_point_angles[i] = 0;
      tool_feed_rates[i] = 0;
    }
    renew_offset_check_word();
    const int16_t kept = get_colour();
    set_colour(23);
    clear_area(185, 110, 317, 225);
    set_colour(kept);
    tool_setup_shown_type = -1;
    draw_tool_setup_labels();
  } else if (tool_setup_field == 1) {
    tool_material_table[i] = tool_setup_edit_material;
    draw_tool_setup_labels();
  } else {
    offset_tool_index = i;
    offset_entry_column = fields[tool_setup_field].entry;
    offset_entry_key = key;
    enter_tool_data_value();
    ask_offset_change(key);
  }
  if (stored_material() != TOOL_MATERIAL_USER) compute_tool_speeds_and_feeds(i);
}

void next_tool_key() {
  if (keyboard_changes_locked()) {
    show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
    return;
  }
  update_manual_jog_limits();
  tool_setup_after_next_tool = 1;
  if (changer_disabled()) {
    take_tool(int16_t(tool_setup_tool >= tool_count() ? 1 : tool_setup_tool + 1));
    goto_text_cell(20, 15);
    put_text("  ");
    return;
  }
  const int16_t spindle = tab_spindle_tool();
  int16_t tool = tool_setup_tool;
  // The next tool after the spindle's, the first after the last.
  if (tool == spindle) tool = spindle >= tool_count() ? int16_t(1) : int16_t(spindle + 1);
  change_tool_from_setup(tool);
}

void atc_key(int16_t step) {
  const int16_t typed = parse_tool_entry();
  if (typed < 0) return;  // parse_tool_entry showed why
  if (typed > 0) {
    clear_input_line();
    change_tool_from_setup(typed);
    return;
  }
  int16_t tool = int16_t(tool_setup_tool + step);
  if (tool > tool_count()) tool = 1;
  if (tool < 1) tool = tool_count();
  take_tool(tool);
  tool_setup_after_next_tool = 0;
  draw_tool_setup_labels();
}

void handle_tool_setup_key() {
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  switch (key) {
    case KLEFT:
    case KRIGHT: {
      const int16_t step = key == KRIGHT ? 1 : -1;
      if (tool_setup_field == 0) {
        tool_setup_edit_type = int16_t((tool_setup_edit_type + step + 6) % 6);
        tool_setup_after_next_tool = 0;
      } else if (tool_setup_field == 1) {
        tool_setup_edit_material = int16_t((tool_setup_edit_material + step + 3) % 3);
      }
      break;
    }
    case KUP:
    case KDOWN: move_focus(key); break;
    case KTOOLF: atc_key(1); break;
    case KTOOLR: atc_key(-1); break;
    case KWRITE:
    case KFUN1:
    case KFUN2: write_key(key); break;
    case KTLM:
      if (get_setting(SETTING_OFFSET_LOCK) != 0) {
        show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
        break;
      }
      if (tool_setup_tool == tab_spindle_tool()) {
        offset_tool_index = index();
        offset_entry_column = ENTRY_LENGTH_GEOMETRY;
        measure_tool_length();
      }
      break;
    case KXTL: next_tool_key(); break;
    default: break;
  }
  conversational_key = 0;
}

void take_pendant_tool_selection() {
  const int16_t picked = pendant_tool_pick;
  pendant_tool_pick = 9999;
  if (picked == 9999 || !tool_valid(picked)) return;
  take_tool(picked);
  draw_tool_setup_labels();
}

void draw_tool_setup_values() {
  // 1. Without the changer the operator changes tools by hand: the shown
  // tool is the spindle's. Before zeroing the tab shows tool 1 as the
  // spindle's (the machine's own word is left as it is).
  if (changer_disabled() && tool_valid(tool_setup_tool)) tool_in_spindle.store(tool_setup_tool);
  if (!all_axes_zeroed()) tool_setup_tool = 1;
  keep_tool_in_range();
  const int16_t spindle = tab_spindle_tool();
  window_rec* w = tab_window();
  char text[48];
  // 2. The shown tool blinks while it is not the spindle's.
  std::snprintf(text, sizeof text, "%3d", int(tool_setup_tool));
  const int16_t blink = (tick_count.load() & 0x10) ? colour_focus : colour_normal;
  draw_value(12, 190, 28, text, tool_setup_tool == spindle ? colour_normal : blink);
  // 3. The picture follows the chooser while the type field is focused.
  const int16_t type = tool_setup_field == 0 ? tool_setup_edit_type : stored_type();
  if (type != tool_setup_shown_type) {
    tool_setup_shown_type = type;
    draw_tool_picture_of(type);
    drawn_frame = -1;  // the clearing took the frame too
  }
  const int16_t frame_colour = tool_setup_field == 0 ? int16_t(13) : int16_t(7);
  if (frame_colour != drawn_frame) {
    drawn_frame = frame_colour;
    draw_thick_frame(185, 110, 133, 116, 2, frame_colour);
  }
  const int16_t chosen_differs = tool_setup_edit_type != stored_type() && !tool_setup_after_next_tool;
  const int16_t write_colour = chosen_differs ? blink : int16_t(-1);
  if (write_colour != drawn_blink) {
    drawn_blink = write_colour;
    const int16_t kept = w->colour;
    set_window_colour(w, chosen_differs ? write_colour : colour_normal);
    static const char* const words[3] = {"WRITE", "TO ", "SET"};
    for (int16_t k = 0; k < 3; ++k) {
      clear_window_cells(w, 188, int16_t(141 + 14 * k), 5);
      if (chosen_differs) draw_window_field_text(w, 188, int16_t(141 + 14 * k), words[k], 0, 0);
    }
    set_window_colour(w, kept);
  }
  // 4.-5.
  const bool notice = !work_selected() && computed_material(stored_material()) && stored_type() != TOOL_TYPE_TAP &&
                      tool_setup_field != 1;
  if (int16_t(notice) != drawn_notice) {
    drawn_notice = int16_t(notice);
    clear_window_cells(w, 190, 270, value_cells);
    drawn_values[0][0] = '\x01';
    drawn_values[1][0] = '\x01';
  }
  for (int16_t f = 1; f < 12; ++f) {
    int16_t colour = f == tool_setup_field ? colour_focus : colour_normal;
    if (f != tool_setup_field && label_dimmed(f)) colour = colour_dim;
    if (f == 1 && notice) {
      draw_value(1, fields[1].x, fields[1].y, "Work material", colour);
      draw_value(0, 190, 270, "not selected.", colour);
      continue;
    }
    value_text(f, text);
    draw_value(f, fields[f].x, fields[f].y, text, colour);
  }
  if (tool_setup_field >= 2) {
    offset_tool_index = index();
    offset_entry_column = fields[tool_setup_field].entry;
  }
  // 6. Also when the page was left or came back.
  if (tool_setup_field != tool_setup_last_hint || int16_t(on_page()) != drawn_on_page) {
    drawn_on_page = int16_t(on_page());
    show_field_hint();
  }
}

}  // namespace

void draw_tool_picture(int16_t type, int16_t x, int16_t y) {
  switch (type) {
    case TOOL_TYPE_DRILL: draw_drill_sketch(x, y); break;
    case TOOL_TYPE_TAP: draw_tap_sketch(x, y); break;
    case TOOL_TYPE_SHELL_MILL: draw_shell_mill_sketch(x, y); break;
    case TOOL_TYPE_END_MILL: draw_end_mill_sketch(x, y); break;
    case TOOL_TYPE_CENTER_DRILL: draw_center_drill_sketch(x, y); break;
    default: break;  // no tool type: the words only
  }
}

void draw_tool_setup_labels() {
  const int16_t kept = get_colour();
  window_rec* w = tab_window();
  set_colour(7);
  for (int16_t f = 0; f < 12; ++f) {
    const field_def& d = fields[f];
    const char* label = field_label(f);
    if (!label_dimmed(f)) {
      draw_cell_frame(d.col0, d.row0, d.col1, d.row1, label, 0);
      continue;
    }
    // A dimmed label: the frame keeps its gap, the words go in the dim colour.
    char blanks[16];
    const size_t n = std::strlen(label) < sizeof blanks ? std::strlen(label) : sizeof blanks - 1;
    std::memset(blanks, ' ', n);
    blanks[n] = 0;
    draw_cell_frame(d.col0, d.row0, d.col1, d.row1, blanks, 0);
    const int16_t kept_window = w->colour;
    set_window_colour(w, colour_dim);
    draw_window_field_text(w, int16_t(8 * (d.col0 + 2) - 2 - w->client_x0), int16_t(14 * d.row0 - 7 - w->client_y0), label,
                           0, 0);
    set_window_colour(w, kept_window);
  }
  draw_cell_frame(23, 3, 39, 4, "Tool Displayed", 0);
  static const char* const browse[4] = {"Press ATC FWD  ", "or ATC REV to  ", "change the tool", "displayed."};
  for (int16_t k = 0; k < 4; ++k) draw_window_field_text(w, 25, int16_t(28 + 14 * k), browse[k], 0, 0);
  if (!keyboard_changes_locked()) {
    static const char* const next[3] = {"Press NEXT TOOL", "to change the  ", "tool in spindle"};
    for (int16_t k = 0; k < 3; ++k) draw_window_field_text(w, 25, int16_t(140 + 14 * k), next[k], 0, 0);
  }
  set_colour(kept);
}

void run_tool_setup_tab(int16_t first) {
  if (first) {
    const int16_t window_open = enter_probe_tab();
    take_tool(tool_in_spindle.load());
    tool_setup_after_next_tool = 0;
    derive_field();
    if (on_page()) return_to_conversational_jog();
    show_hint_window();
    tool_setup_last_hint = -1;
    tool_setup_shown_type = -1;
    invalidate_values();
    draw_tool_setup_labels();
    if (par<PAR_KWZ_PROBE>() != 0 && all_axes_zeroed()) {
      window_rec* w = tab_window();
      // Below the NEXT TOOL lines: the rows of the tab's top hold the ATC lines.
      static const char* const probe[3] = {"Press F2 to set", "tool dimensions", "using probe."};
      for (int16_t k = 0; k < 3; ++k) draw_window_field_text(w, 25, int16_t(196 + 14 * k), probe[k], 0, 0);
    }
    if (stored_material() != TOOL_MATERIAL_USER) compute_tool_speeds_and_feeds(index());
    if (window_open) redraw_open_probe_window();
    return;
  }
  const int16_t spindle = tool_in_spindle.load();
  const int16_t spindle_type = spindle >= 1 && spindle <= offset_tool_count ? tool_types[spindle - 1] : int16_t(0);
  if (dispatch_probe_request(spindle_type, 0) != 0) return;
  keep_tool_in_range();
  take_pendant_tool_selection();
  handle_tool_setup_key();
  draw_tool_setup_values();
}

void change_tool_from_setup(int16_t tool) { change_tool_from_setup_impl(tool, 1); }
void change_tool_from_setup_steps(int16_t tool, int16_t update_tab) { change_tool_from_setup_impl(tool, update_tab); }

// The remote jog handle's pages read the tool the tab shows.
int16_t conv_setup_tool() { return tool_setup_tool; }

void reset_tool_setup_words() {
  tool_setup_tool = 1;
  tool_setup_edit_type = 0;
  tool_setup_edit_material = 0;
  tool_setup_column = 0;
  tool_setup_row = 0;
  tool_setup_field = 0;
  tool_setup_shown_type = -1;
  tool_setup_last_hint = -1;
  tool_setup_after_next_tool = 0;
  // What the tab last drew: nothing, so the next pass draws every part.
  for (auto& v : drawn_values) v[0] = '\x01';
  std::memset(drawn_colours, 0, sizeof drawn_colours);
  drawn_blink = -1;
  drawn_notice = -1;
  drawn_frame = -1;
  drawn_on_page = -1;
}
