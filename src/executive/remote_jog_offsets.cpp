// The remote jog handle's offset pages (CNC thread): the tool offset page
// (touch-off with SET Z, tool changes, offsets edited with shuttle and
// handwheel) and the work offset page (offsets from the position, edited
// values, two-point edges and three-point bores), the tool change the pendant
// asks for and the value format of the fields. The offsets are written in
// place in the battery-backed tables of offsets/offset_tables.h, each write
// renewing the offsets check word. State is in remote_jog_pages.cpp.
#include <atomic>
#include <cmath>
#include <cstring>

#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/block_builders.h"
#include "executive/main_loop.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "conversational/conversational.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets_page.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

// Counted in calls of edit_pendant_value, not in milliseconds. feed_handle_count runs once per
// elapsed tick and gets there while the cursor is on an editable value, so the pause lasts about
// 800 ticks spent on such a field.
inline constexpr int16_t hold_off_calls = 800;  // edit calls a value stays at 0

static bool metric_dimensions() { return get_setting(SETTING_DIMENSIONING) == 1; }
// Asks the clamp for a number far too high and takes what comes back as the highest tool, so NEXT
// and PRIOR wrap at the same limit that clamp_pendant_tool applies elsewhere.
static int16_t most_tools() { return clamp_pendant_tool(30000); }
// The factor is applied when step 109 reads a table value for display and again when SET stores
// the edited one. Multiplying by -1 twice gives the table's own sign back, so both places must
// keep using it.
static int16_t work_sign() { return (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) ? -1 : 1; }
static bool conversational_page(int16_t device) {
  const int16_t page = pendant_devices[device].current_page;
  return page == PENDANT_PAGE_CONV_TOOL || page == PENDANT_PAGE_CONV_WORK;
}

// --- value format ---

int16_t format_pendant_value(char* out, const char* label, int32_t value, int16_t metric) {
  // The text is the label plus eight columns, so out needs room for strlen(label) + 9 bytes. The
  // blanks are laid down first and the number is then written over them from its last digit
  // leftwards.
  const int16_t length = int16_t(std::strlen(label));
  const int16_t total = int16_t(length + 8);
  std::memcpy(out, label, size_t(length));
  for (int16_t i = length; i < total; ++i) out[i] = ' ';
  out[total] = 0;
  const int32_t scale = metric ? 1000 : 10000;
  const int16_t decimals = metric ? 3 : 4;
  // Widened to 64 bits before the sign is dropped, because negating the lowest 32-bit value would
  // overflow an int32_t.
  const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
  // The number from the right: decimals, '.', the integer digits that fit.
  char number[16];
  int16_t n = 0;
  int64_t fraction = magnitude % scale;
  for (int16_t i = 0; i < decimals; ++i, fraction /= 10) number[n++] = char('0' + fraction % 10);
  number[n++] = '.';
  int64_t whole = (magnitude / scale) % (metric ? 1000 : 100);
  // A do-while, so that a value below one still gets its leading zero: 500 in inches becomes
  // 0.0500.
  do {
    number[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (value < 0) number[n++] = '-';
  // The end moves right for a longer number so that its first character keeps its column. In
  // inches with a 16-character label total is 24: 12345 gives 1.2345 in columns 16 to 21, and
  // -12345 ends one column later, with the minus sign in column 16.
  int16_t end = int16_t(total - (metric ? 3 : 2));  // one past the last digit
  if (magnitude >= 100000) ++end;  // 10.0000 in or 100.000 mm and more
  if (value < 0) ++end;
  // Copies the reversed digits back to front. The bounds test drops characters outside the text
  // instead of writing past it; a longer number may also cover the blank at the end of the label.
  for (int16_t i = 0; i < n; ++i) {
    const int16_t at = int16_t(end - 1 - i);
    if (at >= 0 && at < total) out[at] = number[i];
  }
  return total;
}

// --- shared field pieces ---

// The position line of the selected axis (tool field 7, work field 6): its
// label and value, " ------- " when not zeroed; sent when changed. 1 when sent.
int16_t send_pendant_position_line(int16_t device, int16_t y, int16_t x, int16_t inverted, int32_t* drawn) {
  pendant_device_rec& d = pendant_devices[device];
  // System 2 is the one the jogging page labels MACH. It is set before the formatting below, which
  // takes no system argument and works from this shared choice.
  pendant_position_system = 2;
  const uint8_t axis = selected_pendant_axis;
  char text[16];
  int32_t key;  // the value, or a mark for the dashes
  // The test for 10 and above also catches 0xFF, the mark for no selected axis, and has to come
  // first: the number is used below as an index into axis_zeroed.
  if (axis >= 10 || pendant_axis_state(axis) != 0) {
    std::memcpy(text, " - ------- ", 12);
    // The two kinds of dashes get different marks, so a change from no axis to an axis that is not
    // zeroed counts as a change and the line is sent again.
    key = -1111111112;
  } else {
    make_pendant_axis_label(axis, text);
    if (axis_zeroed[axis].load() == -1) {
      char value[48], unit[8];
      format_pendant_axis_position(axis, value, unit);
      std::memcpy(text + 2, value + 2, 9);
      // The formatter leaves the number it formatted in last_value. Comparing that number is
      // enough to tell whether the text changed, without keeping the old text.
      key = pendant_pages[current_pendant_device & 3].last_value;
    } else {
      std::memcpy(text + 2, " ------- ", 9);
      key = -1111111111;
    }
    text[11] = 0;
  }
  // The caller owns the remembered key, so the tool page and the work page each track their own
  // copy of this line. Setting it to PENDANT_NOT_DRAWN makes the next pass send the line.
  if (!d.full_redraw && key == *drawn) return 0;
  *drawn = key;
  send_pendant_text(device, y, x, 11, 2, 1, 0, inverted ? 0x80 : 0, text);
  return 1;
}

// The cursor column: two marks per field, the closing mark after the last.
static void send_cursor_column(int16_t device, int16_t y, int16_t x, int16_t fields, int16_t selected) {
  // Seven fields need 2 * 7 + 1 = 15 characters. No terminating zero is added, since the length
  // goes along with the text.
  char text[20];
  int16_t n = 0;
  for (int16_t f = 0; f < fields; ++f) {
    const bool on = f == selected;
    // Each mark has its inverted form with bit 0x80 set, for example 0x1B and 0x9B. Only the
    // selected field's marks carry it, so the mask passed to send_pendant_text stays 0.
    text[n++] = char(f == 0 ? (on ? 0x9C : 0x1C) : (on ? 0x9B : 0x1B));
    text[n++] = char(on ? 0x8A : 0x0A);
  }
  text[n++] = char(selected == fields - 1 ? 0x9D : 0x1D);
  send_pendant_text(device, y, x, n, 1, 1, 0, 0, text);
}

// Offset value after a change: a non-zero value that would cross 0 stops at
// exactly 0, and a value brought to 0 holds for the next 800 edit calls.
int32_t edit_pendant_value(int32_t value, int32_t change) {
  // Changes that arrive during the pause are discarded, not saved up. The one counter serves all
  // tool and work values, so moving to another value does not end a pause.
  if (pendant_edit_hold_off > 0) {
    --pendant_edit_hold_off;
    return value;
  }
  // Leaves before the test for 0 below; otherwise a value resting at 0 would start a new pause on
  // every idle call and could not be moved again.
  if (change == 0) return value;
  int32_t result = value + change;
  // With value 30 and change -50 the sum is -20, so the result is 0 and the pause starts. Starting
  // from 0 neither condition holds, and the value may leave in either direction.
  if ((value > 0 && result <= 0) || (value < 0 && result >= 0)) result = 0;
  if (result == 0) pendant_edit_hold_off = hold_off_calls;
  return result;
}

// --- work offsets ---

static int16_t work_rows() { return get_setting(SETTING_COORDINATE_SYSTEM) == 1 ? 106 : 107; }

// The work row the page shows, kept in range.
static int16_t current_work_row() {
  // A reference into the view of the work offsets page, so a correction here moves that cursor
  // too. Row 106 is valid while there are 107 rows; when SETTING_COORDINATE_SYSTEM becomes 1 there
  // are 106, and the row falls back to 0.
  int16_t& row = work_page_view.cursor_row;
  if (row < 0 || row >= work_rows()) row = 0;
  return row;
}

// Stores one axis of a work row (row 106 the G92 row) and renews the check word.
static void store_work_offset(int16_t row, int16_t axis, int32_t value) {
  // Callers may pass any selected axis or cursor row; one outside the tables is dropped without a
  // message.
  if (axis < 0 || axis >= work_offset_axis_count) return;
  // The G92 values live in an array of their own, so this row must be split off before the table's
  // range check and does not touch the copy or the check word.
  if (row == g92_offset_row) {
    g92_offset[axis] = value;
    return;
  }
  if (row < 0 || row >= work_offset_row_count) return;
  set_work_offset_axis_value(row, axis, value);
  // The copy has to follow the table at each write, and the check word comes last so that it is
  // computed with the new value in place.
  work_offset_copy[row][axis] = value;
  renew_offset_check_word();
}

// --- tool page ---

static void tool_field_text(int16_t field, char (&out)[48]) {
  // Tool numbers start at 1 while the tables start at 0, hence tool - 1 in the lookups. The number
  // must already have been clamped, which step 108 does in its sub-step 0.
  const int16_t tool = pendant_tool_number;
  const int16_t metric = metric_dimensions() ? 1 : 0;
  switch (field) {
    case 0: format_string(out, "Tool in spindle = %3d", tool_in_spindle.load()); break;
    case 1: format_string(out, "Tool offset (Hxx) = %3d", tool); break;
    case 2:
      format_pendant_value(out, metric ? "Length offset =  " : "Length offset = ",
                           tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, tool - 1), metric);
      break;
    case 3: format_pendant_value(out, "Length wear = ", tool_offset_axis_value(TOOL_LENGTH_WEAR, tool - 1), metric); break;
    case 4:
      format_pendant_value(out, "Tool diameter = ", tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, tool - 1), metric);
      break;
    case 5:
      format_pendant_value(out, "Diameter wear = ", tool_offset_axis_value(TOOL_DIAMETER_WEAR, tool - 1), metric);
      break;
    default:
      format_string(out, "Coolant position = %2d", coolant_positions[tool - 1]);
      break;
  }
}

// Gives the number behind each text of tool_field_text. Step 108 sends a field only when this
// number changes, so the two switches must keep the same field numbering.
static int32_t tool_field_value(int16_t field) {
  const int16_t t = int16_t(pendant_tool_number - 1);
  switch (field) {
    case 0: return tool_in_spindle.load();
    case 1: return pendant_tool_number;
    case 2: return tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, t);
    case 3: return tool_offset_axis_value(TOOL_LENGTH_WEAR, t);
    case 4: return tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, t);
    case 5: return tool_offset_axis_value(TOOL_DIAMETER_WEAR, t);
    default: return coolant_positions[t];
  }
}

// Step 108: the tool page's fields, one per call.
int16_t pendant_step_tool_fields(int16_t device) {
  // A send ends the call with 1, and sub_step remembers where the next pass goes on; 0 means the
  // whole page is up to date. This spreads the waits for acknowledgements over several main-loop
  // passes.
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  if (d.sub_step == 0) {
    // Turning the axis selector puts the cursor on the position line, field 7. feed_handle_count
    // edits offsets for the other fields but jogs on this one, so a newly selected axis can be
    // jogged at once.
    if (p.tool_page_axis != selected_pendant_axis) {
      p.tool_page_axis = selected_pendant_axis;
      p.tool_cursor = 7;
      d.full_redraw = 1;
    }
    // While the pick holds 9999 the page follows the tool of the conversational setup. NEXT, PRIOR
    // and an edit of the tool number replace the pick, and from then on the pendant's own choice
    // stays.
    if (is_mill && pendant_tool_pick == 9999 && conversational_page(device))
      pendant_tool_number = clamp_pendant_tool(conv_setup_tool());
    pendant_tool_number = clamp_pendant_tool(pendant_tool_number);
    // Entry 1 still holds the tool that was last sent, because it is renewed only when field 1 is
    // drawn further down.
    if (p.tool_drawn[1] != pendant_tool_number) {
      // Another tool: its coolant, length and length wear are sent again.
      p.tool_drawn[6] = p.tool_drawn[2] = p.tool_drawn[3] = PENDANT_NOT_DRAWN;
    }
  }
  while (d.sub_step < 10) {
    // Advanced before the field is handled, so both a skipped and a sent field are behind us when
    // the next pass starts.
    const int16_t field = d.sub_step++;
    if (field <= 6) {
      const int32_t value = tool_field_value(field);
      if (!d.full_redraw && p.tool_drawn[field] == value) continue;
      p.tool_drawn[field] = value;
      char text[48];
      tool_field_text(field, text);
      static constexpr int16_t field_y[7] = {115, 103, 91, 79, 67, 55, 43};
      static constexpr int16_t field_x[7] = {32, 16, 48, 64, 48, 48, 24};
      // Field 0, the tool in the spindle, cannot be edited and is never inverted; the cursor runs
      // from 1 to 7.
      const uint8_t mask = field != 0 && field == p.tool_cursor ? 0x80 : 0;
      send_pendant_line(device, field_y[field], field_x[field], text, 1, mask);
      return 1;
    }
    if (field == 7) {
      if (send_pendant_position_line(device, 31, 32, p.tool_cursor == 7, &p.tool_drawn[7])) return 1;
      continue;
    }
    if (field == 8) {
      if (!d.full_redraw && p.tool_drawn_cursor == p.tool_cursor) continue;
      p.tool_drawn_cursor = p.tool_cursor;
      // The cursor starts at 1 but the column counts its fields from 0, so tool_cursor 7 marks the
      // last of the seven.
      send_cursor_column(device, 103, 6, 7, int16_t(p.tool_cursor - 1));
      return 1;
    }
  }
  // Cleared after the last field and not earlier: a full redraw takes several passes, and each of
  // them has to see the flag.
  d.full_redraw = 0;
  return 0;
}

// Step 101 of the tool page: the five labels on every pass.
int16_t pendant_step_tool_soft_keys(int16_t device) {
  const pendant_page_state_rec& p = pendant_pages[device];
  const char* fourth = pendant_tool_number != tool_in_spindle.load() ? " M06 " : "     ";
  // On the coolant field the key offers the opposite of the pump's present state, whatever tool is
  // in the spindle.
  if (p.tool_cursor == 6) fourth = read_output(OUTPUT_COOLANT_PUMP) ? " M09 " : " M08 ";
  const bool conv = pendant_devices[device].current_page == PENDANT_PAGE_CONV_TOOL;
  const char* labels[5] = {"SET Z", "~NEXT~", "PRIOR", fourth, conv ? "     " : "\x1FWORK"};
  // The highlights are shared with the jogging and work pages, so those left by another page must
  // be removed here.
  for (uint8_t& h : pendant_highlights) h = 0;
  return pendant_send_soft_keys(device, labels);
}

// Takes a gathered button of the pendant: true (and the button cleared) when it was pressed.
static bool take_button(pendant_device_rec& d, uint16_t bit) {
  // Clearing the bit is what marks a press as handled. A button left in gathered_buttons would act
  // again on the next pass.
  if (!(d.gathered_buttons & bit)) return false;
  d.gathered_buttons = uint16_t(d.gathered_buttons & ~bit);
  return true;
}

static void move_cursor(uint8_t* cursor, int32_t* drawn, int16_t first, int16_t last, int16_t by) {
  // Both the old and the new field are marked as not drawn, since one loses its inversion and the
  // other gains it while their values stay the same. For cursor 1 and a step of -1, c becomes 0,
  // which is below first, and wraps to 7.
  drawn[*cursor] = PENDANT_NOT_DRAWN;
  int16_t c = int16_t(*cursor + by);
  if (c < first) c = last;
  if (c > last) c = first;
  *cursor = uint8_t(c);
  drawn[c] = PENDANT_NOT_DRAWN;
}

// Handles the gathered buttons in a fixed order, so one call may serve several of them. Changes go
// straight into the offsets and the shared tool number, and step 108 shows them by comparing
// values.
void handle_pendant_tool_offset_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  apply_pendant_increment_keys(device);
  if (take_button(d, PENDANT_UP)) move_cursor(&p.tool_cursor, p.tool_drawn, 1, 7, -1);
  if (take_button(d, PENDANT_DOWN)) move_cursor(&p.tool_cursor, p.tool_drawn, 1, 7, +1);
  const int16_t most = most_tools();
  if (take_button(d, PENDANT_SOFT_KEY_1)) {  // SET Z
    pendant_position_system = 2;
    const int32_t z = get_axis_display_position(0, 2, 2);
    // Device 2 stores the plain Z position in system 2. Device 1 adds the work Z, which is 0
    // unless SETTING_T_OFS_MEAS_USES_WORK is on.
    set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, pendant_tool_number - 1, device == 2 ? z : get_tool_setting_work_z() + z);
    renew_offset_check_word();
  }
  if (take_button(d, PENDANT_SOFT_KEY_2)) {  // NEXT
    // Past the highest tool the number starts again at 1. The offset page's index and the pick are
    // moved along so that they name the same tool.
    pendant_tool_number = pendant_tool_number >= most ? int16_t(1) : int16_t(pendant_tool_number + 1);
    offset_tool_index = int16_t(pendant_tool_number - 1);
    pendant_tool_pick = pendant_tool_number;
    // The lathe steps the number only; its turret is indexed by a T word.
    if constexpr (is_mill) change_tool_from_pendant(pendant_tool_number, +1);
  }
  if (take_button(d, PENDANT_SOFT_KEY_3)) {  // PRIOR
    pendant_tool_number = pendant_tool_number <= 1 ? most : int16_t(pendant_tool_number - 1);
    offset_tool_index = int16_t(pendant_tool_number - 1);
    pendant_tool_pick = pendant_tool_number;
    if constexpr (is_mill) change_tool_from_pendant(pendant_tool_number, -1);
  }
  if (take_button(d, PENDANT_SOFT_KEY_4)) {  // M08 / M09, or M06 to the pendant tool
    const int16_t spindle = tool_in_spindle.load();
    if (device == 1 && p.tool_cursor == 6) {
      // The coolant is not switched here; the key goes through the ring to the main loop like a
      // key press.
      push_pendant_key(KCOOL);
    } else if (pendant_tool_number != spindle) {
      offset_tool_index = int16_t(pendant_tool_number - 1);
      // The direction leads from the spindle's tool towards the wanted one: wanted 3 with 8 in the
      // spindle gives -1. It matters when the changer has to search for a tool it can give.
      change_tool_from_pendant(pendant_tool_number, pendant_tool_number < spindle ? int16_t(-1) : int16_t(1));
    }
  }
  // take_button stands last, so on device 1's conversational page, where the key has no label, the
  // press is not consumed here.
  if ((device == 2 || d.current_page != PENDANT_PAGE_CONV_TOOL) && take_button(d, PENDANT_SOFT_KEY_5)) {
    change_display(DISPLAY_OFFSET);
    switch_page(56);
  }
}

// --- work page ---

// Step 109: the work page's fields, one per call.
int16_t pendant_step_work_fields(int16_t device) {
  // Works in passes like the tool page: sub-step 0 is the G code line, 1 to 5 are the axes 0 to 4,
  // then the position line and the cursor column.
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  if (d.sub_step == 0) {
    if (p.work_page_axis != selected_pendant_axis) {
      p.work_page_axis = selected_pendant_axis;
      p.work_cursor = 6;
      d.full_redraw = 1;
    }
    if (pendant_work_row_pick == 9999 && conversational_page(device)) work_page_view.cursor_row = conv_setup_work_row();
    const int16_t row = current_work_row();
    pendant_work_row_pick = row;
    const bool changed = row != p.work_drawn_row;
    if (changed)
      for (int32_t& v : p.work_shown) v = PENDANT_NOT_DRAWN;  // the new row's values are taken below
    // Set before the return below, so that the next pass goes on with the first axis instead of
    // sending the name again.
    d.sub_step = 1;
    if (changed || d.full_redraw) {
      p.work_drawn_row = row;
      char name[16], text[48];
      work_offset_row_label(row, name);
      // Trailing blanks would count as part of the text and push it off centre.
      for (int16_t i = int16_t(std::strlen(name)); i > 0 && name[i - 1] == ' '; --i) name[i - 1] = 0;
      format_string(text, "G code = %s%s", name, "");
      const int16_t n = int16_t(std::strlen(text));
      // Centres on 30 columns of 8 pixels, in whole columns: 12 characters start at (30 - 12) / 2
      // * 8 = 72, and 13 characters at 64.
      send_pendant_text(device, 118, int16_t((30 - n) / 2 * 8), n, 1, 1, 0, p.work_cursor == 0 ? 0x80 : 0, text);
      return 1;
    }
  }
  const int16_t row = current_work_row();
  while (d.sub_step <= 5) {
    const int16_t axis = int16_t(d.sub_step++ - 1);
    pendant_position_system = 2;
    const int32_t stored = work_sign() * offset_to_axis_units(work_offset_value(row, axis), work_offset_factor(axis));
    // Runs before the test for a usable axis, so the remembered values follow the table for
    // skipped axes too. It also picks up a change made elsewhere, for example on the control's own
    // offsets page.
    if (stored != p.work_shown[axis]) p.work_shown[axis] = p.work_edited[axis] = stored;  // a pending edit is dropped
    if (pendant_axis_state(axis) != 0) continue;
    const int32_t shown = p.work_shown[axis], edited = p.work_edited[axis];
    if (!d.full_redraw && p.work_drawn[axis][0] == shown && p.work_drawn[axis][1] == edited) continue;
    p.work_drawn[axis][0] = shown;
    p.work_drawn[axis][1] = edited;
    char label[4], unit[8], a[48], b[48], text[32];
    const int16_t three = get_axis_unit_label(unit, axis);
    make_pendant_axis_label(axis, label);
    format_fixed4_w11(shown, a, three ? int16_t(3) : int16_t(4));
    int16_t n;
    // Without a pending edit the single value stands in columns 11 to 19. With one, the stored
    // value moves to columns 2 to 10 and the edited value takes 14 to 22, so both can be compared
    // before SET.
    if (edited == shown) {
      n = 24;
      std::memset(text, ' ', 24);
      std::memcpy(text + 9, label, 2);
      std::memcpy(text + 11, a + 2, 9);
    } else {
      n = 23;
      format_fixed4_w11(edited, b, three ? int16_t(3) : int16_t(4));
      std::memset(text, ' ', 23);
      std::memcpy(text, label, 2);
      std::memcpy(text + 2, a + 2, 9);
      std::memcpy(text + 14, b + 2, 9);
    }
    // Inverts the numbers but not the axis letter. The letter is in columns 9 and 10 of the single
    // layout and in 0 and 1 of the double one, which is why the starting column differs.
    if (p.work_cursor == axis + 1)
      for (int16_t i = 0; i < n; ++i)
        if (text[i] != ' ' && (i >= 11 || (edited != shown && i >= 2))) text[i] = char(uint8_t(text[i]) | 0x80);
    send_pendant_text(device, int16_t(106 - 12 * axis), 16, n, 1, 1, 0, 0, text);
    return 1;
  }
  if (d.sub_step == 6) {
    d.sub_step = 7;
    if (send_pendant_position_line(device, 46, 32, p.work_cursor == 6, &p.work_position_drawn)) return 1;
  }
  if (d.sub_step == 7) {
    d.sub_step = 8;
    if (d.full_redraw || p.work_drawn_cursor != p.work_cursor) {
      p.work_drawn_cursor = p.work_cursor;
      send_cursor_column(device, 118, 5, 7, p.work_cursor);
      return 1;
    }
  }
  d.full_redraw = 0;
  return 0;
}

// Decides what the first soft key does. Modes 0 to 2 come from the probe mode while the cursor is
// on the position line; 4 means an edited value waits to be stored, and 3 means there is nothing
// to set.
static int16_t work_key_mode(int16_t device) {
  const pendant_page_state_rec& p = pendant_pages[device];
  if (p.work_cursor == 6) return pendant_probe_mode;
  if (p.work_cursor >= 1 && p.work_cursor <= 5 && p.work_edited[p.work_cursor - 1] != p.work_shown[p.work_cursor - 1])
    return 4;
  return 3;
}

// Step 101 of the work page: the labels when the mode changed.
int16_t pendant_step_work_soft_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  // Taken once at the start and kept in a shared word, so that the labels sent over several passes
  // belong to one mode even if the cursor moves meanwhile.
  if (d.sub_step == 0) pendant_work_key_mode = work_key_mode(device);
  const int16_t mode = pendant_work_key_mode;
  if (!d.full_redraw && mode == p.work_mode_drawn) return 0;
  static constexpr const char* first[5] = {" SET ", "     ", "     ", "     ", " SET "};
  const bool conv = d.current_page == PENDANT_PAGE_CONV_WORK;
  const char* labels[5] = {first[mode], "     ", "     ", "     ", conv ? "     " : "~\x1FJOG~"};
  for (int i = 0; i < 5; ++i)
    pendant_highlights[i] = (mode == 1 || mode == 2) && i < 3 && pendant_point_flags[i] == -1 ? 0x80 : 0;
  const int16_t more = pendant_send_soft_keys(device, labels);
  // The mode counts as drawn when the last label is out. Noting it earlier would end the step at
  // the comparison above with labels still unsent.
  if (more == 0) p.work_mode_drawn = mode;
  return more;
}

// Records point i (0..2) at the X and Y positions in the pendant's system.
static void record_point(int16_t i) {
  // Indexes 0 and 1 are X and Y. The flag is set after both coordinates are in place; -1 means
  // recorded, and recording again overwrites the point.
  pendant_points[i][0] = float(get_axis_display_position(0, pendant_position_system, 0));
  pendant_points[i][1] = float(get_axis_display_position(0, pendant_position_system, 1));
  pendant_point_flags[i] = -1;
}

// Does nothing until points 0 and 1 are both recorded, so it may be called after either key and in
// either order.
void set_work_offset_from_edge() {
  if (pendant_point_flags[0] != -1 || pendant_point_flags[1] != -1) return;
  const float x1 = pendant_points[0][0], y1 = pendant_points[0][1];
  const float x2 = pendant_points[1][0], y2 = pendant_points[1][1];
  const float dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
  if (dx == 0.0f || dy == 0.0f) return;  // the points stay recorded
  const int16_t row = current_work_row();
  // Sets an axis when the points are more than 2.5 times further apart along it than along the
  // other. For (1000, 200) and (5000, 1200), dx is 4000 and dy 1000, the ratio is 4, and X gets
  // -(6000) / 2 = -3000. At most one of the two tests can hold.
  if (dx / dy > 2.5f) store_work_offset(row, 0, int32_t(-(x1 + x2) / 2));
  if (dy / dx > 2.5f) store_work_offset(row, 1, int32_t(-(y1 + y2) / 2));
  // Also reached when neither ratio was large enough: nothing is stored then, and both points must
  // be recorded again.
  pendant_point_flags[0] = pendant_point_flags[1] = 0;
}

// Finds the centre of the circle through three recorded points and stores it negated as the X and
// Y offsets. The early returns leave the points recorded, so a bad one can be taken again without
// repeating the others.
void set_work_offset_from_bore() {
  for (int16_t f : pendant_point_flags)
    if (f != -1) return;
  const double x[3] = {pendant_points[0][0], pendant_points[1][0], pendant_points[2][0]};
  const double y[3] = {pendant_points[0][1], pendant_points[1][1], pendant_points[2][1]};
  // 1. The points lie apart.
  bool some_dx = false, some_dy = false;
  // Goes round the pairs 0-1, 1-2 and 2-0. Two points less than 10 units apart in both X and Y are
  // refused, and over all pairs there must be some spread in each direction.
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double dx = std::fabs(x[i] - x[j]), dy = std::fabs(y[i] - y[j]);
    if (dx < 10 && dy < 10) return;
    some_dx = some_dx || dx >= 10;
    some_dy = some_dy || dy >= 10;
  }
  if (!some_dx || !some_dy) return;
  // 2. The chords are about equal.
  double chords[3], mean = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    chords[i] = std::hypot(x[i] - x[j], y[i] - y[j]);
    mean += chords[i] / 3;
  }
  // A chord may lie between about 0.83 and 1.25 times the mean, so the points have to be spread
  // fairly evenly round the bore. This also keeps the division away from 0.
  for (double c : chords)
    if (mean / c < 0.8 || mean / c > 1.2) return;
  // 3-4. Sound form: the circumcentre by the determinant formula, nothing for
  // (nearly) collinear points, instead of a slope form that divides by zero.
  const double det = 2 * (x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]));
  const double longest = chords[0] > chords[1] ? (chords[0] > chords[2] ? chords[0] : chords[2])
                                               : (chords[1] > chords[2] ? chords[1] : chords[2]);
  // The determinant grows with the square of the lengths, so its limit is scaled by the longest
  // chord squared and works alike for small and large bores.
  if (std::fabs(det) > 1e-9 * longest * longest) {
    const double s0 = x[0] * x[0] + y[0] * y[0], s1 = x[1] * x[1] + y[1] * y[1], s2 = x[2] * x[2] + y[2] * y[2];
    const double cx = (s0 * (y[1] - y[2]) + s1 * (y[2] - y[0]) + s2 * (y[0] - y[1])) / det;
    const double cy = (s0 * (x[2] - x[1]) + s1 * (x[0] - x[2]) + s2 * (x[1] - x[0])) / det;
    const int16_t row = current_work_row();
    // For (3000, 2000), (1500, 2866) and (1500, 1134) the chords are all about 1732 and the centre
    // is close to (2000, 2000), so X and Y each get about -2000.
    store_work_offset(row, 0, int32_t(-cx));
    store_work_offset(row, 1, int32_t(-cy));
  }
  // 5.
  for (int16_t& f : pendant_point_flags) f = 0;
  // Mode 5 is none that work_key_mode returns, so step 101 sees a difference and sends the soft
  // keys again, now without the highlights of the used points.
  for (pendant_page_state_rec& p : pendant_pages) p.work_mode_drawn = 5;
}

// Moves the cursor, stores offsets and records points. The cursor keys come first, so a SET
// gathered in the same call acts on the field the cursor has just reached.
void handle_pendant_work_offset_keys(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  pendant_page_state_rec& p = pendant_pages[device];
  apply_pendant_increment_keys(device);
  for (int16_t by : {int16_t(-1), int16_t(1)}) {
    if (!take_button(d, by < 0 ? PENDANT_UP : PENDANT_DOWN)) continue;
    const int16_t old = p.work_cursor;
    // Skips the fields of axes that cannot be used. With axes 3 and 4 unusable, DOWN from field 3
    // passes 4 and 5 and stops at 6. Fields 0 and 6 are accepted without a test, so the loop ends.
    int16_t c = old;
    do {
      c = int16_t(c + by);
      if (c < 0) c = 6;
      if (c > 6) c = 0;
    } while (c >= 1 && c <= 5 && pendant_axis_state(int16_t(c - 1)) != 0);
    // The old and the new field are sent again; a pending edit there is dropped.
    if (old >= 1 && old <= 5) p.work_shown[old - 1] = 88888888;
    if (c >= 1 && c <= 5) p.work_shown[c - 1] = 88888888;
    if (old == 6 || c == 6) p.work_position_drawn = PENDANT_NOT_DRAWN;
    p.work_cursor = uint8_t(c);
  }
  // Sound form: the lathe's work page shows no work-offset values (its step
  // 109 passes on), so its keys write no work offset from values nobody sees
  // (they were never taken from the table); only the way back to JOG stays.
  if (is_lathe) {
    // The presses are taken and thrown away; left gathered, they would still be waiting when
    // another page reads the same buttons.
    for (uint16_t bit : {PENDANT_SOFT_KEY_1, PENDANT_SOFT_KEY_2, PENDANT_SOFT_KEY_3, PENDANT_SOFT_KEY_4}) take_button(d, bit);
    if ((device == 2 || d.current_page != PENDANT_PAGE_CONV_WORK) && take_button(d, PENDANT_SOFT_KEY_5)) {
      change_display(DISPLAY_POSITION);
      switch_page(41);
    }
    return;
  }
  const int16_t row = current_work_row();
  if (take_button(d, PENDANT_SOFT_KEY_1)) {
    int16_t mode = work_key_mode(device);
    // Shuttle and handwheel edit the values of device 1 alone, so device 2 has no edited value to
    // store and its key does nothing in this mode.
    if (device == 2 && mode == 4) mode = 3;
    const uint8_t axis = selected_pendant_axis;
    switch (mode) {
      case 0:
        // Sound form: an axis without a value in a work row (C, U, V, W, T, or none) writes nothing.
        if (axis < work_offset_axis_count) store_work_offset(row, axis, -get_axis_display_position(0, 2, axis));
        break;
      case 1: record_point(0); set_work_offset_from_edge(); break;
      case 2: record_point(0); set_work_offset_from_bore(); break;
      // The sign undoes the one applied for display. Step 109 then reads the new table value and
      // takes it as both shown and edited, which ends the pending state.
      case 4: store_work_offset(row, int16_t(p.work_cursor - 1), work_sign() * p.work_edited[p.work_cursor - 1]); break;
      default: break;
    }
  }
  // The second point may be recorded before the first: the calculation returns until all the
  // points it needs are flagged.
  if (take_button(d, PENDANT_SOFT_KEY_2)) {
    if (pendant_probe_mode == 1) {
      record_point(1);
      set_work_offset_from_edge();
    } else if (pendant_probe_mode == 2) {
      record_point(1);
      set_work_offset_from_bore();
    }
  }
  // Unlike the fifth key, the button is taken before the mode is checked, so a press outside mode
  // 2 is used up without effect.
  if (take_button(d, PENDANT_SOFT_KEY_3) && pendant_probe_mode == 2) {
    record_point(2);
    set_work_offset_from_bore();
  }
  if (device == 2 && take_button(d, PENDANT_SOFT_KEY_4)) pendant_probe_mode = int16_t((pendant_probe_mode + 1) % 3);
  if ((device == 2 || d.current_page != PENDANT_PAGE_CONV_WORK) && take_button(d, PENDANT_SOFT_KEY_5)) {
    change_display(DISPLAY_POSITION);
    switch_page(41);
  }
}

// --- shuttle and handwheel editing (device 1) ---

void edit_pendant_offsets(int16_t page) {
  pendant_device_rec& d = pendant_devices[1];
  pendant_page_state_rec& p = pendant_pages[1];
  // Must run once per call, since it advances the counter that spaces the shuttle's ticks. Between
  // ticks it returns 0, which makes s 0 although shuttle_step keeps its last value.
  const int16_t direction = get_shuttle_step(1);
  const int32_t s = direction * shuttle_step;
  const int32_t h = d.handwheel_delta;
  // The counts are used up here; without this they would be added again on each tick until the
  // next status frame.
  d.handwheel_delta = 0;
  if (page == PENDANT_PAGE_TOOL || page == PENDANT_PAGE_CONV_TOOL) {
    const int16_t t = int16_t(pendant_tool_number - 1);
    switch (p.tool_cursor) {
      case 1: {
        // The division makes a slightly turned shuttle do nothing: s / 50 is 0 up to a step of 45
        // and becomes 1 at 64, shuttle position 8 or 32. Position 0 gives 1024 / 50 = 20 tools per
        // tick. Only the number changes; no tool change is started.
        const int32_t tool = pendant_tool_number + s / 50 + h;
        pendant_tool_number = clamp_pendant_tool(tool);
        offset_tool_index = int16_t(pendant_tool_number - 1);
        pendant_tool_pick = pendant_tool_number;
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5: {
        static constexpr int16_t columns[4] = {TOOL_LENGTH_GEOMETRY, TOOL_LENGTH_WEAR, TOOL_DIAMETER_GEOMETRY,
                                               TOOL_DIAMETER_WEAR};
        const int16_t column = columns[p.tool_cursor - 2];
        const int32_t value = tool_offset_axis_value(column, t);
        // Three handwheel counts at increment 10 add 30 units, 0.0030 in. The shuttle starts to
        // act at a step of 11, position 13 or 27. The result goes directly into the table, without
        // a SET.
        const int32_t edited = edit_pendant_value(value, s / 10 + h * pendant_jog_increment);
        if (edited != value) {
          set_tool_offset_axis_value(column, t, edited);
          renew_offset_check_word();
        }
        break;
      }
      case 6: {
        // Uses the shuttle's direction and not its step, so a tick moves the spigot position by
        // one however far the ring is turned; the ring's angle only changes how often ticks come.
        int32_t position = coolant_positions[t] + direction + h;
        const int32_t most = par<PAR_SPIGOT_POSITIONS>();
        if (position > most) position = most;
        if (position < 0) position = 0;
        if (position != coolant_positions[t]) {
          coolant_positions[t] = int16_t(position);
          renew_offset_check_word();
        }
        break;
      }
      default: break;
    }
    return;
  }
  if (is_lathe) return;  // no work-offset values on the lathe's work page
  if (p.work_cursor == 0) {
    const int16_t rows = work_rows();
    int32_t row = current_work_row() + s / 50 + h;
    // The shuttle stops at either end; the handwheel wraps to the other end.
    if (row < 0) row = h ? rows - 1 : 0;
    // With 107 rows, one handwheel count up from row 106 gives 107 and wraps to 0, while a shuttle
    // step past the end stays on 106. If both moved, the handwheel's rule applies.
    if (row >= rows) row = h ? 0 : rows - 1;
    work_page_view.cursor_row = int16_t(row);
    pendant_work_row_pick = int16_t(row);
  } else if (p.work_cursor <= 5) {
    int32_t& value = p.work_edited[p.work_cursor - 1];
    // Changes the edited copy only; the offset table stays as it is until the SET key stores the
    // value. Shuttle steps are divided by 50 here, so they are finer than on the tool page.
    value = edit_pendant_value(value, s / 50 + h * pendant_jog_increment);
  }
}

// --- SET Z and the tool change ---

int32_t get_tool_setting_work_z() {
  if (get_setting(SETTING_T_OFS_MEAS_USES_WORK) == 0) return 0;
  const int16_t row = work_offset_row_of_code(modal_codes[GROUP_WORK_OFFSET], g154_p);
  int32_t z = row >= 0 && row < work_offset_row_count ? work_offset_axis_value(row, 2) : 0;
  // Adds row 0's Z and the G92 Z to the active work offset unless SETTING_COORDINATE_SYSTEM is 1.
  // A row outside the table contributes 0, but these two are still added.
  if (get_setting(SETTING_COORDINATE_SYSTEM) != 1) z += work_offset_axis_value(0, 2) + g92_offset[2];
  return z;
}

// Walks the tool numbers from the requested one in the given direction until the pocket function
// gives a non-zero result. The tool already in the spindle counts as found without asking for a
// pocket. Returns 0 when no tool qualifies.
int16_t search_side_mount_tool(int16_t tool, int16_t direction, int16_t (*pocket)(int16_t, int16_t)) {
  const int16_t last = int16_t(number_of_tools() + 1);
  int16_t t = tool > last || tool < 1 ? int16_t(1) : tool;
  // Sound form: the search stops after NUMBER OF TOOLS + 1 steps either way.
  for (int16_t i = 0; i <= last; ++i) {
    if (t == tool_in_spindle.load() || pocket(t, 0) != 0) return t;
    // Wraps at both ends: with 20 tools last is 21, so going up from 21 leads to 1 and going down
    // from 1 leads to 21.
    t = int16_t(t + direction);
    if (t > last) t = 1;
    if (t < 1) t = last;
  }
  return 0;
}

// Checks first and acts afterwards: the running program is not reset and no manual motion is
// started until each refusal has been passed.
void change_tool_from_pendant(int16_t tool, int16_t direction) {
  auto finish = [] {  // 6.
    screen_redraw_request = -1;
    current_key = 0;
  };
  // 1.
  if (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) {
    show_message(get_message_text(MESSAGE_NOT_AVAILABLE), -1);
    finish();
    return;
  }
  // 2.
  update_manual_jog_limits();
  // The limits are brought up to date before the checks. This refusal returns without finish, so
  // the redraw request and current_key stay untouched.
  if (check_manual_action_allowed() == 0) return;
  if (refuse_if_alarm_or_busy(2) != 0 || require_axes_zeroed() != 0) {
    finish();
    return;
  }
  // 3.
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
    show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), -1);
    finish();
    return;
  }
  // 4.
  reset_program_execution();
  // The marker is -1 while the blocks are queued and goes back to 0 below, also when no tool was
  // found. The flags are set after the reset so that it cannot undo them.
  manual_motion_active = -1;
  manual_block_marker = -1;
  pendant_tool_pick = tool;
  jog_rate = 100;
  jog_speed_word = 100;
  // 5. By changer.
  if constexpr (is_mill) {
    // A result of 0 means the search found no tool the changer can give; nothing was queued then,
    // and the operator gets the message.
    if (queue_manual_tool_change(tool, direction, tc_class == 1) == 0)
      show_message(get_message_text(MESSAGE_NOT_AVAILABLE), -1);
  }
  manual_block_marker = 0;
  finish();
}

// Queues the change, the moves after it and a jog block, in the order they are to run. Returns the
// tool really asked for, which may differ from the requested one, or 0 when the search fails.
int16_t queue_manual_tool_change(int16_t tool, int16_t direction, bool park_y_and_x) {
  if constexpr (is_mill) {
    if (park_y_and_x) {
      // Y back where it was; X one count inside its negative travel end.
      const int32_t y = counts_to_units(axis_position_regs[1][0].load(), 1);
      change_tool(tool);
      queue_machine_move(0, y, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Y);
      if (!(common_switch_4() & CS4_NO_X_MOVE_NEXT_TOOL)) {
        // Travel is held in counts: 1 - 20000 = -19999, converted to units for the move block.
        const int32_t x = counts_to_units(1 - get_axis_parameter(KIND_MAX_TRAVEL, 0), 0);
        queue_machine_move(x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_X);
      }
      queue_axis_jog_block(jog_axis);
      return tool;
    }
    const int16_t type = tool_changer_type();
    if (type == 5 || type == 6 || type == 10) {
      // The first tool from the requested one on that the changer can give.
      const int16_t found = search_side_mount_tool(tool, direction, select_tool_pocket);
      if (found == 0) return 0;
      // Comes after the search has succeeded, so a request that finds no tool leaves the staging
      // as it was.
      finish_tool_staging();
      change_tool(found);
      queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
      queue_axis_jog_block(2);
      return found;
    }
    change_tool(tool);
    queue_axis_jog_block(2);
  }
  return tool;
}
