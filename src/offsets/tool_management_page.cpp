// The ADVANCED TOOL MANAGEMENT page (page 51) and the tool-management
// summary pane: three sub-windows (TOOL GROUP, ALLOWED LIMITS, TOOL DATA),
// one of them active, that edit the group tables, each group's limits and
// the per-tool data of its six members; a hint line for the field under the
// cursor. The pane sums up the selected group in JOG mode. Runs on the CNC
// thread; what it edits lives in the tool-management tables.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "diagnostics/tool_load.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/text_formats.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/text_bases.h"
#include "screen/window_widget.h"

namespace {

// Arrow, WRITE, ORIGIN and F4 keys are caught by a filter that only stores the code; the next
// drawing pass acts on it and then repaints everything from the tables, so edits and drawing
// happen in one place. One page record carries the cursor, the selected group, unsaved choices and
// the last hint between passes. A write goes to the group or tool tables first, and the check word
// is renewed afterwards. The summary pane reads the page's selection, builds a snapshot each pass
// and draws only when it differs from the last one drawn.
void show_tool_management_hint();

// --- texts (setup-page texts unless named otherwise) ---
constexpr int16_t TEXT_PRESS_F4 = 203;
constexpr int16_t TEXT_GROUP_ID = 204, TEXT_GROUP_USAGE = 206, TEXT_DESCRIPTION = 207;
constexpr int16_t TEXT_FEED_TIME = 208, TEXT_TOTAL_TIME = 209, TEXT_USAGE = 210, TEXT_HOLES = 211;
constexpr int16_t TEXT_TOOL_LOAD = 212, TEXT_TL_ACTION = 213, TEXT_TL_IN_SPINDLE = 216;
constexpr int16_t TEXT_TOOL_NO = 217, TEXT_EXP = 218, TEXT_LIFE = 219;
constexpr int16_t TEXT_PREVIOUS = 220, TEXT_NEXT = 221, TEXT_ADD = 222, TEXT_DELETE = 223;
constexpr int16_t TEXT_RULE_FIRST = 224;  // 224..226
constexpr int16_t TEXT_CRNT_PKT = 228, TEXT_H_CODE = 230, TEXT_D_CODE = 231, TEXT_FLUTES = 232;
constexpr int16_t TEXT_LOAD = 233, TEXT_DATA_HOLES = 234, TEXT_DATA_FEED = 235, TEXT_DATA_TOTAL = 236;
constexpr int16_t TEXT_DATA_USAGE = 237;
constexpr int16_t TEXT_WINDOW_TITLE_FIRST = 239;  // 239..241
constexpr int16_t TEXT_RENAME = 242, TEXT_SEARCH = 243;
constexpr int16_t TEXT_GROUPS = 244;
constexpr int16_t LABEL_DEL = 31, LABEL_YES_NO = 32;
constexpr int16_t LABEL_SPINDLE = 529;           // "  Spindle" as the current pocket of the spindle tool
constexpr int16_t LABEL_LOAD_ACTION_FIRST = 450;  // 450..453
constexpr int16_t LABEL_SUMMARY_TITLE = 524;      // 524..528 the summary pane's labels
constexpr int16_t PAGE_TOOL_MANAGEMENT = 51;
constexpr int16_t PAGE_SUMMARY = 50;

// Hints (prompt texts) of the fields.
constexpr int16_t button_hints[6] = {269, 270, 271, 272, 273, 275};
// Entry 0 is a filler: on row 0 hint_number takes the text from button_hints, so only entries 1
// (rule) and 2 (description) are read from here.
constexpr int16_t group_row_hints[3] = {0, 276, 277};
// Indexed by limits_field, so the order must follow USAGE, HOLES, FEED TIME, TOTAL TIME, LOAD, TL
// ACTION as in write_limits_window, not the numeric order of the texts.
constexpr int16_t limit_hints[6] = {279, 282, 278, 281, 280, 283};
// Indexed by data_column. The 0 at column 6 means no hint; show_tool_management_hint draws a text
// only for numbers above 0.
constexpr int16_t column_hints[12] = {285, 286, 287, 293, 294, 295, 0, 292, 288, 289, 290, 291};

// --- colours and layout (client pixels) ---
constexpr int16_t COLOUR_TEXT = 0, COLOUR_PAGE = 255, COLOUR_EXPIRED = 7, COLOUR_LOW_LIFE = 207;
constexpr int16_t blink_ticks = 25;
constexpr int16_t hint_x = 5, hint_y = 280, hint_w = 615, hint_h = 60, hint_limit = 359;
constexpr int16_t member_y = 163, member_step = 15;
// The two detail rows share these x positions: columns 2..5 use entries 0..3 and columns 7..11 use
// entries 0..4. Columns 3 and 8 therefore both stand at x 265, which is why up and down move by 5
// columns.
constexpr int16_t detail_x[5] = {169, 265, 361, 457, 553};
constexpr int16_t detail_upper_y = 153, detail_lower_y = 183, detail_label_lower_y = 168;

enum : int16_t { WINDOW_GROUP = 0, WINDOW_LIMITS = 1, WINDOW_DATA = 2 };
enum : int16_t { BUTTON_PREVIOUS, BUTTON_NEXT, BUTTON_ADD, BUTTON_DELETE, BUTTON_RENAME, BUTTON_SEARCH };

// An all-zero record is not a usable start: selected_group 0 names no group. Each reset therefore
// clears the record with {} and then sets selected_group to 1 and last_hint to -1.
struct page_state_rec {
  int16_t active_window;   // WINDOW_*
  int16_t group_row;       // 0 buttons, 1 rule, 2 description
  int16_t button;          // BUTTON_*
  int16_t limits_field;    // 0 USAGE .. 5 TL ACTION
  int16_t data_column;     // 0..11
  int16_t member_row;      // 0..5
  int16_t selected_group;  // 1..count
  // Choices made with the left and right keys collect here and reach the tables only on WRITE.
  // load_edit_values overwrites them with the stored values, which drops a choice that was not
  // written.
  int16_t edit_rule, edit_load_action, edit_vib_action;
  // Holds one key between filter_tool_management_key and the next pass, 0 for none. A second key
  // that arrives before that pass replaces the first.
  int16_t pending_key;
  // The hint number now on the screen, -2 for the DELETE question, or -1 to force the hint to be
  // drawn again.
  int16_t last_hint;
  int32_t blink_deadline;
  int16_t blink_phase;
  int16_t asking_delete;   // -1 while the DELETE question is in the hint area
};
page_state_rec page;
// Set at the start of a full pass and null before the first one, so functions that can be called
// from outside a pass test it before drawing.
window_rec* page_window;
int16_t hint_display = -1;  // current_display when the hint was drawn

// The summary pane's state as filled and as last drawn.
struct summary_rec {
  int16_t group, id;
  int16_t life[group_member_count], tools[group_member_count], expired[group_member_count];
  int16_t spindle_tool;
  char description[group_description_size];
};
// Compared as raw bytes, which works because the record holds only int16_t and char members and so
// has no padding. A wider member could add padding bytes, and the comparison could then see
// differences that are not there.
summary_rec summary_now, summary_drawn;

bool groups_exist() { return tool_group_count > 0; }
// Checks the table bounds, not the number of defined groups. With no groups defined,
// selected_group 1 still passes, so callers that need a real group must also test groups_exist or
// tool_group_count.
bool selected_valid() { return page.selected_group >= 1 && page.selected_group <= tool_group_limit; }
int16_t selected_index() { return int16_t(page.selected_group - 1); }
int16_t member_tool_of(int16_t row) {
  return selected_valid() ? tool_group_members[selected_index()][row] : int16_t(0);
}
// Jumps to the opposite end instead of taking a remainder, which suits single steps: in 0..5, 5 +
// 1 gives 0 and 0 - 1 gives 5. The range must not be empty, so callers that wrap by
// tool_group_count first check that groups exist.
int16_t wrap(int16_t v, int16_t lo, int16_t hi) { return v < lo ? hi : v > hi ? lo : v; }
// Takes 32 bits so that the range is tested before the number is narrowed to int16_t. A typed
// 67536 would become 2000 if narrowed first and would pass as a group id.
bool group_code(int32_t n) { return n >= first_group_id && n <= last_group_id; }

void message(int16_t n) { show_message(get_message_text(n), 0); }
void invalid_number() { message(MESSAGE_INVALID_NUMBER); }


// Needed whenever the selection or the active window changes; otherwise the rule and TL ACTION
// fields would show, and WRITE would store, the choice made for another group.
void load_edit_values() {
  if (!selected_valid()) return;
  page.edit_rule = tool_group_rules[selected_index()];
  page.edit_load_action = group_load_action[selected_index()];
  page.edit_vib_action = group_vib_action[selected_index()];
}

// Looks only at the defined groups, so an id left in a place beyond tool_group_count does not
// count as taken. The selected group is searched too: renaming a group to its own id is answered
// with MESSAGE_GROUP_EXISTS.
bool id_in_use(int32_t n) {
  for (int16_t g = 1; g <= tool_group_count && g <= tool_group_limit; ++g)
    if (tool_group_ids[g - 1] == n) return true;
  return false;
}

// --- colours ---

void set_tool_management_colours(int16_t foreground, int32_t background, bool swap) {
  set_window_colour(page_window, swap ? int16_t(background) : foreground);
  set_window_background(page_window, swap ? foreground : background);
}
int32_t page_ground() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : page_background(PAGE_TOOL_MANAGEMENT); }
void normal_colours() { set_tool_management_colours(COLOUR_TEXT, page_ground(), false); }
void field_colours(bool under_cursor) { set_tool_management_colours(COLOUR_TEXT, page_ground(), under_cursor); }
void text(int16_t x, int16_t y, const char* s) { draw_window_text(page_window, x, y, s, 80); }
// Puts the normal colours back after drawing, so plain text that follows a highlighted field does
// not come out inverted.
void field(int16_t x, int16_t y, const char* s, bool under_cursor) {
  field_colours(under_cursor);
  text(x, y, s);
  normal_colours();
}

// --- keys ---

// The typed number read in 32 bits; -1 when the line is not a plain number.
int32_t typed_number() { return parse_input_line_digits(0); }

// The typed number is read once for all six buttons, but only ADD and RENAME use it directly.
// SEARCH reads the input line again through select_typed_tool_group. Nothing here renews the check
// word; handle_tool_management_key does that after the return.
void write_group_button() {
  const int32_t n = typed_number();
  switch (page.button) {
    case BUTTON_PREVIOUS:
    case BUTTON_NEXT:
      if (!groups_exist()) return;
      page.selected_group = wrap(int16_t(page.selected_group + (page.button == BUTTON_NEXT ? 1 : -1)), 1,
                                 tool_group_count);
      // Called here to bring edit_rule in line with the newly selected group, since the function
      // reloads it even when it finds no typed id.
      select_typed_tool_group();
      return;
    case BUTTON_ADD:
      if (n < 0 || input_line_length == 0) return message(MESSAGE_ENTER_GROUP_ID);
      if (!group_code(n)) return invalid_number();
      if (id_in_use(n)) return message(MESSAGE_GROUP_EXISTS);
      // Mended: with every place taken the table is full; nothing is replaced.
      if (tool_group_count >= tool_group_limit) return message(MESSAGE_TABLE_FULL);
      // The count goes up first, so the new group takes the place just after the last one: with 3
      // groups defined, the count becomes 4 and the id is stored at index 3. The full-table test
      // above must come before this, or the index would run past the last place.
      ++tool_group_count;
      page.selected_group = tool_group_count;
      tool_group_ids[selected_index()] = int16_t(n);
      blank_group_description(page.selected_group);
      load_edit_values();
      return;
    case BUTTON_DELETE: {
      // An id of 0 marks a free place, so there is nothing to delete and no question is asked.
      if (!selected_valid() || tool_group_ids[selected_index()] == 0) return;
      page.asking_delete = -1;
      // The hint must be drawn here by hand because the wait below holds this pass until a key
      // arrives; the normal hint drawing at the end of the pass would come too late for the
      // operator to see the question.
      if (page_window) show_tool_management_hint();
      const int16_t answer = wait_key_serviced();
      page.asking_delete = 0;
      // Only a capital Y deletes; every other key keeps the group.
      if (answer == 'Y') {
        delete_tool_group(page.selected_group);
        page.selected_group = int16_t(page.selected_group - 1);
        // After the first group is deleted the selection goes to the last one. If the count is
        // then 0, selected_group becomes 0 and selected_valid stays false until a group is added.
        if (page.selected_group < 1) page.selected_group = tool_group_count;
        load_edit_values();
      }
      // Forces a fresh hint, because the question still covers the hint area whether or not the
      // group was deleted.
      page.last_hint = -1;
      return;
    }
    case BUTTON_RENAME:
      if (n < 0 || input_line_length == 0) return message(MESSAGE_ENTER_GROUP_ID);
      if (!group_code(n)) return invalid_number();
      if (id_in_use(n)) return message(MESSAGE_GROUP_EXISTS);
      if (selected_valid()) tool_group_ids[selected_index()] = int16_t(n);
      return;
    case BUTTON_SEARCH:
      if (!groups_exist()) return;
      if (select_typed_tool_group() < 0) message(MESSAGE_ENTER_GROUP_ID);
      return;
  }
}

void write_group_window() {
  if (page.group_row == 0) {
    write_group_button();
  } else if (page.group_row == 1) {
    if (selected_valid()) tool_group_rules[selected_index()] = page.edit_rule;
  } else if (input_line_length > 0 && selected_valid()) {
    char* d = group_descriptions[selected_index()];
    // Zeroing the whole field first removes the rest of a longer old text. The copy then stops at
    // 19 characters, so the last byte stays 0 and the text is always terminated.
    std::memset(d, 0, group_description_size);
    for (int16_t i = 0; i < group_description_size - 1 && i < input_line_length && input_line[i]; ++i) d[i] = input_line[i];
  }
}

void write_limits_window() {
  // Stricter than selected_valid alone: the group must also lie within the defined count. Writing
  // a limit without such a group raises the alarm instead of changing an undefined row.
  if (!selected_valid() || page.selected_group > tool_group_count || tool_group_count == 0) {
    raise_tool_management_fault();
    return;
  }
  const int16_t g = selected_index();
  // TL ACTION is chosen with left and right, not typed, so it is stored before the input line is
  // parsed; otherwise an empty line could be refused as an invalid number.
  if (page.limits_field == 5) {
    group_load_action[g] = page.edit_load_action;
    return;
  }
  const int32_t n = typed_number();
  if (n < 0 || n > 65535) return invalid_number();  // a limit is 16 bits wide
  // The order must match limits_field 0..4 and the values array in draw_allowed_limits_window, or
  // a typed limit would land in another field than the one under the cursor.
  uint16_t* const fields[5] = {group_allowed_usage, group_allowed_holes, group_allowed_feed_time,
                               group_allowed_total_time, group_allowed_load};
  fields[page.limits_field][g] = uint16_t(n);
}

// The member row gives the tool and the column gives the table. Every column but 0 edits data that
// belongs to the tool, not to the group, so a change shows in any group that holds the same tool.
// Rows without a tool ignore writes to those columns.
void write_data_window() {
  if (!groups_exist() || !selected_valid()) return;
  const int16_t t = member_tool_of(page.member_row);
  const int32_t n = typed_number();
  const bool has_tool = t >= 1 && t <= group_tool_limit;
  switch (page.data_column) {
    case 0:
      if (n < 0 || n > group_tool_limit) return invalid_number();
      // Entering a tool also prepares its data: tool 7 gets map entry = this group, H code 7 and D
      // code 7, replacing what was there. A flute count of 0 becomes 2, while a count already set
      // is kept.
      if (n > 0) {
        tool_group_map[n - 1] = uint16_t(page.selected_group);
        group_tool_h_codes[n - 1] = group_tool_d_codes[n - 1] = uint16_t(n);
        if (tool_flutes[n - 1] == 0) {
          tool_flutes[n - 1] = 2;
          // tool_flutes is covered by the offset tables' own check word, not by the one renewed
          // after WRITE, so it is renewed here as soon as the value changes.
          renew_offset_check_word();
        }
      } else if (has_tool) {
        tool_group_map[t - 1] = 0;
      }
      // Typing 0 reaches this line too and empties the row, since 0 marks an empty place. The old
      // tool was read into t at the top, because it can no longer be found here after this store.
      tool_group_members[selected_index()][page.member_row] = int16_t(n);
      return;
    case 1:
      if (!has_tool) return;
      // An asterisk marks the tool as expired; an empty line or 0 removes the mark. Any other
      // input leaves the flag alone without a message.
      if (input_line[0] == '*') tool_expired_flags[t - 1] = 1;
      else if (input_line_length == 0 || n == 0) tool_expired_flags[t - 1] = 0;
      return;
    case 3:
      if (!has_tool) return;
      if (n < 0 || n > group_tool_limit) return invalid_number();
      // When the setting is not 0 the typed number is dropped without a message. The drawing side
      // shows the tool's own number as its H code when the setting is 1.
      if (get_setting(SETTING_H_T_CODE_AGREEMENT) == 0) group_tool_h_codes[t - 1] = uint16_t(n);
      return;
    case 4:
      if (!has_tool) return;
      if (n < 0 || n > group_tool_limit) return invalid_number();
      group_tool_d_codes[t - 1] = uint16_t(n);
      return;
    case 5:
      if (!has_tool) return;
      if (n < 1 || n > 10) return invalid_number();
      tool_flutes[t - 1] = int16_t(n);
      renew_offset_check_word();
      return;
    case 7:
    case 10:
    case 11:
      if (!has_tool) return;
      if (n < 0 || n > 32767) return invalid_number();  // the counters are 15 bits wide
      if (page.data_column == 7) group_tool_use_counts[t - 1] = int16_t(n);
      if (page.data_column == 10) tool_usage_counts[t - 1] = int16_t(n);
      if (page.data_column == 11) tool_load_max[t - 1] = uint16_t(n);
      return;
    case 8:
    case 9:
      if (!has_tool) return;
      // The typed number is multiplied by 60 * 50 = 3000 before it is stored, so typing 2 stores
      // 6000 ticks.
      if (n < 0) return invalid_number();
      (page.data_column == 8 ? tool_feed_times : tool_total_times)[t - 1] = n * 60 * 50;
      return;
    default: return;  // columns 2 and 6 hold nothing to write
  }
}

// Zeroes the field under the cursor, with no question asked. On the tool number column it clears
// the tool's counters, times, load and expired mark together but leaves the tool in the group.
// Tool numbers are checked against 1..200 first, because t - 1 indexes the tables directly.
void origin_key() {
  if (page.active_window == WINDOW_GROUP && page.group_row == 2 && selected_valid()) {
    std::memset(group_descriptions[selected_index()], 0, group_description_size);
    return;
  }
  if (page.active_window != WINDOW_DATA) return;
  const int16_t t = member_tool_of(page.member_row);
  if (t < 1 || t > group_tool_limit) return;
  switch (page.data_column) {
    case 0:
      tool_feed_times[t - 1] = tool_total_times[t - 1] = 0;
      tool_usage_counts[t - 1] = 0;
      tool_load_max[t - 1] = 0;
      coolant_positions[t - 1] = 0;
      renew_offset_check_word();
      group_tool_use_counts[t - 1] = 0;
      tool_expired_flags[t - 1] = 0;
      break;
    case 7: group_tool_use_counts[t - 1] = 0; break;
    case 8: tool_feed_times[t - 1] = 0; break;
    case 9: tool_total_times[t - 1] = 0; break;
    case 10: tool_usage_counts[t - 1] = 0; break;
    case 11: tool_load_max[t - 1] = 0; break;
    default: break;
  }
}

bool button_asks_id(int16_t b) { return b == BUTTON_ADD || b == BUTTON_RENAME || b == BUTTON_SEARCH; }

// Moves between buttons, choices or columns according to the active window. Rule and load action
// change only in the edit copies, so the tables keep their values until WRITE. Other limit fields
// and the description row ignore these keys.
void left_right(int16_t step) {
  switch (page.active_window) {
    case WINDOW_GROUP:
      if (page.group_row == 0) {
        page.button = wrap(int16_t(page.button + step), 0, 5);
        if (button_asks_id(page.button)) message(MESSAGE_ENTER_GROUP_ID);
      } else if (page.group_row == 1) {
        page.edit_rule = wrap(int16_t(page.edit_rule + step), 0, 2);
      }
      break;
    case WINDOW_LIMITS:
      if (page.limits_field == 5) page.edit_load_action = wrap(int16_t(page.edit_load_action + step), 0, 3);
      break;
    default: {
      int16_t c = wrap(int16_t(page.data_column + step), 0, 11);
      // One extra step in the same direction is enough because columns 2 and 6 are not neighbours:
      // right from 1 goes over 2 to 3, left from 7 goes over 6 to 5.
      if (c == 2 || c == 6) c = wrap(int16_t(c + step), 0, 11);  // nothing to edit there
      page.data_column = c;
      break;
    }
  }
}

void up_down(int16_t step) {
  switch (page.active_window) {
    case WINDOW_GROUP:
      page.group_row = wrap(int16_t(page.group_row + step), 0, 2);
      if (page.group_row == 0 && button_asks_id(page.button)) message(MESSAGE_ENTER_GROUP_ID);
      break;
    case WINDOW_LIMITS:
      page.limits_field = wrap(int16_t(page.limits_field + step), 0, 5);
      // Coming onto TL ACTION starts from the stored action, so a choice left unwritten earlier is
      // not offered again.
      if (page.limits_field == 5 && selected_valid()) page.edit_load_action = group_load_action[selected_index()];
      break;
    default:
      // In the tool number and EXP columns, up and down choose the member. In the detail columns
      // the member stays and only the column changes, so another tool is chosen from column 0 or
      // 1.
      if (page.data_column <= 1) {
        page.member_row = wrap(int16_t(page.member_row + step), 0, 5);
      } else {
        // The detail columns switch between their two rows.
        int16_t c = int16_t(page.data_column < 6 ? page.data_column + 5 : page.data_column - 5);
        // The plain move by 5 can land on a column that cannot be edited: from 7 it gives 2, which
        // is shifted to 3, and from 11 it gives 6, which is shifted to 5.
        if (c == 2) c = 3;
        if (c == 6) c = 5;
        page.data_column = c;
      }
      break;
  }
}

// Runs inside a full pass, before anything is drawn, so the repaint that follows shows the result
// of the key.
void handle_tool_management_key(int16_t key) {
  switch (key) {
    case KFUN4:
      page.active_window = int16_t((page.active_window + 1) % 3);
      load_edit_values();
      break;
    case KLEFT: left_right(-1); break;
    case KRIGHT: left_right(1); break;
    case KUP: up_down(-1); break;
    case KDOWN: up_down(1); break;
    case KWRITE:
      if (page.active_window == WINDOW_GROUP) write_group_window();
      else if (page.active_window == WINDOW_LIMITS) write_limits_window();
      else write_data_window();
      // The line is cleared only after the window's write function has read it, and also when the
      // input was refused, so the operator starts again with an empty line.
      clear_input_line();
      // One renewal after any kind of write covers all the group tables changed on the way.
      // Without it the stored check word would no longer match their contents.
      renew_tool_management_check_word();
      break;
    case KZORIG:
      origin_key();
      renew_tool_management_check_word();
      break;
    default: break;  // HOME, END, F2 and F3 do nothing here
  }
}

// --- hints ---

int16_t hint_number() {
  switch (page.active_window) {
    case WINDOW_GROUP: return page.group_row == 0 ? button_hints[page.button] : group_row_hints[page.group_row];
    case WINDOW_LIMITS: return limit_hints[page.limits_field];
    default: return column_hints[page.data_column];
  }
}

void clear_tool_management_hint() {
  set_window_opaque_text(page_window, 1);
  normal_colours();
  draw_window_box(page_window, hint_x, hint_y, int16_t(hint_x + hint_w), int16_t(hint_y + hint_h), 0);
  // Blanks the inside of the box in text rows: from y 282 in steps of 14 the loop covers 282, 296,
  // 310 and 324, each (615 - 4) / 8 = 76 cells wide, and stops before the lower border at 340.
  for (int16_t y = int16_t(hint_y + 2); y + 14 < hint_y + hint_h; y = int16_t(y + 14))
    clear_window_cells(page_window, int16_t(hint_x + 2), y, int16_t((hint_w - 4) / 8));
}

// A hint text with vertical tabs as line breaks, at most hint_limit characters.
void draw_tool_management_hint_text(const char* s) {
  char buffer[hint_limit + 1];
  std::strncpy(buffer, s, hint_limit);
  buffer[hint_limit] = 0;
  int16_t y = int16_t(hint_y + 2);
  char* piece = buffer;
  for (;;) {
    char* brk = std::strchr(piece, '\v');
    if (brk) *brk = 0;
    // Each call returns the height it used, so the next piece starts below it and gets only the
    // space that is left in the hint area.
    y = int16_t(y + draw_window_wrapped_text(page_window, int16_t(hint_x + 2), y, int16_t(hint_w - 4),
                                             int16_t(hint_y + hint_h - y), piece, 4));
    if (!brk) break;
    piece = brk + 1;
  }
}

void show_tool_management_hint() {
  // -2 stands for the DELETE question. It cannot be mistaken for a text number, nor for the -1
  // that forces a redraw.
  const int16_t n = page.asking_delete ? int16_t(-2) : hint_number();
  // An unchanged hint is skipped only while the same display is shown; after a change of display
  // it is drawn again, since hint_display no longer matches.
  if (n == page.last_hint && hint_display == current_display) return;
  page.last_hint = n;
  hint_display = current_display;
  clear_tool_management_hint();
  if (page.asking_delete) {
    char question[64];
    format_string(question, "%s %s", get_label_text(LABEL_DEL), get_label_text(LABEL_YES_NO));
    draw_tool_management_hint_text(question);
  } else if (n > 0 && n < text_category_size(TC_PROMPT, is_mill)) {
    // The LATHE's prompt texts end before the hint numbers: no hint there.
    draw_tool_management_hint_text(get_prompt_text(n));
  }
}

// --- drawing ---

const char* setup_text(int16_t n) { return get_setup_page_text(n); }

void draw_tool_management_window_titles() {
  char title[96];
  format_string(title, "%s%s", setup_text(int16_t(TEXT_WINDOW_TITLE_FIRST + page.active_window)),
                setup_text(TEXT_PRESS_F4));
  text(5, 5, title);
}

void draw_tool_management_windows() {
  static constexpr int16_t boxes[3][4] = {{1, 45, 288, 132}, {293, 45, 625, 132}, {1, 138, 625, 285}};
  // The boxes are placed in window pixels, above the client area's origin.
  const int16_t up = int16_t(page_window->client_y0 - page_window->y0);
  // The active window gets a second box one pixel inside the first, which makes its frame look
  // double. This and the title are what show the operator where the keys act.
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t* b = boxes[i];
    const int16_t y0 = int16_t(b[1] - up), y1 = int16_t(b[3] - up);
    draw_window_box(page_window, b[0], y0, b[2], y1, 0);
    if (i == page.active_window)
      draw_window_box(page_window, int16_t(b[0] + 1), int16_t(y0 + 1), int16_t(b[2] - 1), int16_t(y1 - 1), 0);
  }
  draw_tool_management_window_titles();
}

void draw_tool_management_labels() {
  struct label {
    int16_t n, x, y;
  };
  static constexpr label labels[] = {
      {TEXT_GROUP_ID, 3, 30},       {TEXT_GROUP_USAGE, 3, 75},     {TEXT_DESCRIPTION, 3, 90},
      {TEXT_USAGE, 295, 30},        {TEXT_HOLES, 295, 45},         {TEXT_FEED_TIME, 295, 60},
      {TEXT_TOTAL_TIME, 295, 75},   {TEXT_TOOL_LOAD, 295, 90},     {TEXT_TL_ACTION, 453, 90},
      {TEXT_TL_IN_SPINDLE, 3, 123}, {TEXT_TOOL_NO, 11, 143},       {TEXT_EXP, 67, 143},
      {TEXT_LIFE, 107, 143},        {TEXT_DATA_HOLES, 169, 168},   {TEXT_DATA_FEED, 265, 168},
      {TEXT_DATA_TOTAL, 361, 168},  {TEXT_DATA_USAGE, 457, 168},   {TEXT_LOAD, 553, 168},
      {TEXT_CRNT_PKT, 169, 138},    {TEXT_H_CODE, 265, 138},       {TEXT_D_CODE, 361, 138},
      {TEXT_FLUTES, 457, 138},      {TEXT_GROUPS, 211, 60},
  };
  for (const label& l : labels) text(l.x, l.y, setup_text(l.n));
}

void draw_tool_management_frame_lines() {
  const int16_t up = int16_t(page_window->client_y0 - page_window->y0);
  draw_window_line(page_window, 160, int16_t(138 - up), 160, int16_t(285 - up));
  draw_window_line(page_window, 161, 200, 624, 200);
}

void draw_tool_group_window() {
  const bool active = page.active_window == WINDOW_GROUP;
  char s[48];
  if (selected_valid() && groups_exist()) format_string(s, "%8d", int32_t(tool_group_ids[selected_index()]));
  else format_string(s, "%8s", "");
  text(129, 30, s);
  static constexpr int16_t buttons[6][3] = {{TEXT_PREVIOUS, 17, 45}, {TEXT_NEXT, 105, 45}, {TEXT_ADD, 161, 45},
                                            {TEXT_DELETE, 209, 45},  {TEXT_RENAME, 17, 60},  {TEXT_SEARCH, 137, 60}};
  for (int16_t b = 0; b < 6; ++b)
    field(buttons[b][1], buttons[b][2], setup_text(buttons[b][0]), active && page.group_row == 0 && page.button == b);
  format_string(s, "%3d", int32_t(tool_group_count));
  text(219, 75, s);
  const int16_t rule = selected_valid() ? tool_group_rules[selected_index()] : int16_t(0);
  const bool editing = active && page.group_row == 1;
  // With the cursor on the rule the pending choice is shown, otherwise the stored one, so leaving
  // the row without WRITE shows the old rule again. A stored value outside 0..2 is drawn as rule
  // 0, which keeps the text number within 224..226.
  const int16_t shown = editing ? page.edit_rule : rule;
  field(129, 75, setup_text(int16_t(TEXT_RULE_FIRST + (shown >= 0 && shown <= 2 ? shown : 0))), editing);
  char d[group_description_size + 1];
  // Padded with spaces to 19 characters, so a short description overwrites a longer one and the
  // cursor highlight covers the whole field.
  std::memset(d, ' ', group_description_size - 1);
  d[group_description_size - 1] = 0;
  if (selected_valid()) {
    const char* stored = group_descriptions[selected_index()];
    for (int16_t i = 0; i < group_description_size - 1 && stored[i]; ++i) d[i] = stored[i];
  }
  field(129, 90, d, active && page.group_row == 2);
}

// The highlight is a parameter and not worked out from the cursor because blink_tool_load_action
// switches it on and off while the cursor stays on the field.
void draw_tool_load_action(bool swapped) {
  const int16_t action = page.active_window == WINDOW_LIMITS && page.limits_field == 5
                             ? page.edit_load_action
                             : (selected_valid() ? group_load_action[selected_index()] : int16_t(0));
  field(558, 90, get_label_text(int16_t(LABEL_LOAD_ACTION_FIRST + (action >= 0 && action <= 3 ? action : 0))),
        swapped);
}

void draw_allowed_limits_window() {
  const bool active = page.active_window == WINDOW_LIMITS;
  const int16_t g = selected_valid() ? selected_index() : int16_t(0);
  const uint16_t values[5] = {group_allowed_usage[g], group_allowed_holes[g], group_allowed_feed_time[g],
                              group_allowed_total_time[g], group_allowed_load[g]};
  static constexpr int16_t rows[5] = {30, 45, 60, 75, 90};
  char s[16];
  for (int16_t f = 0; f < 5; ++f) {
    format_string(s, "%5u", uint32_t(values[f]));
    field(395, rows[f], s, active && page.limits_field == f);
  }
  draw_tool_load_action(active && page.limits_field == 5);
}

bool tool_expired(int16_t t) { return t >= 1 && t <= group_tool_limit && tool_expired_flags[t - 1]; }

// Expired or 0 percent comes before the low-life test. A life of 25 is still low, while 26 has the
// normal text colour.
int16_t row_colour(int16_t t, int16_t life) {
  if (tool_expired(t) || life == 0) return COLOUR_EXPIRED;
  if (life <= 25) return COLOUR_LOW_LIFE;
  return COLOUR_TEXT;
}

// Returns 0 for the tool in the spindle, which is tested first so that a pocket entry for the same
// tool does not hide it. The first matching pocket of 1..199 wins, and -1 means the tool was not
// found; the page shows that as 0.
int16_t pocket_of_tool(int16_t t) {
  if (t == tool_in_spindle.load()) return 0;
  for (int16_t p = 1; p < 200; ++p)
    if (pocket_tool_table[p] == t) return p;
  return -1;
}

// Draws the detail columns of the member under the cursor only. Without a valid tool each column
// is filled with ten blanks, so the values of the member shown before disappear.
void draw_tool_data_counters() {
  const bool active = page.active_window == WINDOW_DATA;
  const int16_t t = member_tool_of(page.member_row);
  const bool has_tool = t >= 1 && t <= group_tool_limit;
  char s[32];
  for (int16_t c = 2; c <= 11; ++c) {
    if (c == 6) continue;
    const int16_t x = detail_x[c < 6 ? c - 2 : c - 7];
    const int16_t y = c < 6 ? detail_upper_y : detail_lower_y;
    if (!has_tool) {
      format_string(s, "%10s", "");
    } else {
      switch (c) {
        case 2: {
          const int16_t type = tool_changer_type();
          // For these changer types the pocket is looked up in the pocket table. For all others
          // the tool's own number is shown as its pocket.
          if (type == 5 || type == 6 || type == 10) {
            const int16_t p = pocket_of_tool(t);
            if (p == 0) format_string(s, "%s", get_label_text(LABEL_SPINDLE));
            else format_string(s, "  %3d     ", int32_t(p < 0 ? 0 : p));
          } else {
            format_string(s, "  %3d     ", int32_t(t));
          }
          break;
        }
        case 3:
          format_string(s, "   %3d    ",
                        int32_t(get_setting(SETTING_H_T_CODE_AGREEMENT) == 1 ? t : group_tool_h_codes[t - 1]));
          break;
        case 4: format_string(s, "   %3d    ", int32_t(group_tool_d_codes[t - 1])); break;
        case 5: format_string(s, "  %3d     ", int32_t(tool_flutes[t - 1])); break;
        case 7: format_string(s, "%5u     ", uint32_t(uint16_t(group_tool_use_counts[t - 1]))); break;
        case 8: format_ticks_hms(s, uint32_t(tool_feed_times[t - 1])); break;
        case 9: format_ticks_hms(s, uint32_t(tool_total_times[t - 1])); break;
        case 10: format_string(s, "%5u ", uint32_t(uint16_t(tool_usage_counts[t - 1]))); break;
        default: format_string(s, " %4u   ", uint32_t(tool_load_max[t - 1])); break;
      }
    }
    field(x, y, s, active && page.data_column == c);
  }
}

void draw_tool_data_window() {
  const bool active = page.active_window == WINDOW_DATA;
  char s[24];
  format_string(s, "%3d", int32_t(tool_in_spindle.load()));
  text(113, 123, s);
  // Each row is drawn in three cells, number, EXP mark and life, all in the row's colour. Colours
  // are set again before each cell because only the one under the cursor is inverted; the life
  // cell is never inverted, as it cannot be edited.
  for (int16_t m = 0; m < group_member_count; ++m) {
    const int16_t t = member_tool_of(m);
    const int16_t life = selected_valid() ? get_group_life_left(selected_index(), m) : int16_t(0);
    const int16_t y = int16_t(member_y + m * member_step);
    set_tool_management_colours(t > 0 ? row_colour(t, life) : COLOUR_TEXT, page_ground(), false);
    const bool row_here = active && page.member_row == m;
    if (t > 0) format_string(s, "%3d", int32_t(t));
    else format_string(s, "   ");
    set_tool_management_colours(t > 0 ? row_colour(t, life) : COLOUR_TEXT, page_ground(),
                                row_here && page.data_column == 0);
    text(9, y, s);
    set_tool_management_colours(t > 0 ? row_colour(t, life) : COLOUR_TEXT, page_ground(),
                                row_here && page.data_column == 1);
    text(65, y, t > 0 && tool_expired(t) ? " * " : "   ");
    set_tool_management_colours(t > 0 ? row_colour(t, life) : COLOUR_TEXT, page_ground(), false);
    if (t > 0) format_string(s, "%3d%%", int32_t(life));
    else format_string(s, "    ");
    text(105, y, s);
  }
  normal_colours();
  draw_tool_data_counters();
}

void draw_tool_data_row_marker() {
  // The box starts one pixel above the row's text: for member row 2, 163 + 2 * 15 - 1 = 192, down
  // to 207.
  const int16_t y = int16_t(member_y + page.member_row * member_step - 1);
  draw_window_box(page_window, 5, y, 150, int16_t(y + 15), 0);
}

void run_tool_management_page(window_rec* w) {
  // Must be set before the key is handled, because the DELETE question is drawn through
  // page_window during the key handling.
  page_window = w;
  if (page.pending_key) handle_tool_management_key(page.pending_key);
  // Comes after the key and before the drawing, so the percentages already reflect a limit, member
  // or counter that was just changed.
  update_all_group_life();
  set_window_highlight(w, page_frame_colour(), page_ground());
  draw_window(w, -1);
  set_window_opaque_text(w, 1);
  normal_colours();
  draw_tool_management_windows();
  draw_tool_management_frame_lines();
  draw_tool_management_labels();
  draw_tool_group_window();
  draw_allowed_limits_window();
  draw_tool_data_window();
  draw_tool_data_row_marker();
  // The whole window has been redrawn and the old hint is gone, so the skip for an unchanged hint
  // must not apply.
  page.last_hint = -1;
  show_tool_management_hint();
  // Cleared at the end of the pass; if it stayed set, the same key would be carried out again on
  // every pass.
  page.pending_key = 0;
}

// While TL ACTION is active and the chosen action differs from the stored
// one, the chosen action blinks every 25 ticks.
void blink_tool_load_action(window_rec* w) {
  if (page.active_window != WINDOW_LIMITS || page.limits_field != 5 || !selected_valid()) return;
  if (page.edit_load_action == group_load_action[selected_index()]) return;
  const int32_t now = tick_count.load();
  // The deadline is set from the current tick at each change, so a late pass delays the next
  // change instead of causing several in a row.
  if (now < page.blink_deadline) return;
  page.blink_deadline = now + blink_ticks;
  // The phase is passed on as the highlight, so the field alternates between inverted and normal.
  // Once WRITE makes the stored action equal to the chosen one, the test above ends the blinking.
  page.blink_phase = int16_t(!page.blink_phase);
  page_window = w;
  set_window_opaque_text(w, 1);
  draw_tool_load_action(page.blink_phase != 0);
}

// The summary pane's state from the page's selection.
void prepare_group_summary() {
  // Starting from zero matters twice: unused bytes of the description compare equal between
  // snapshots, and the copied description is terminated without setting a 0 by hand.
  summary_now = {};
  summary_now.group = get_selected_tool_group();
  const int16_t g = summary_now.group;
  // Also checks the defined count, so a selection left pointing past the last group gives an empty
  // pane instead of old table contents.
  const bool valid = g >= 1 && g <= tool_group_limit && g <= tool_group_count;
  summary_now.id = valid ? tool_group_ids[g - 1] : int16_t(0);
  for (int16_t m = 0; m < group_member_count; ++m) {
    summary_now.life[m] = valid ? get_group_life_left(int16_t(g - 1), m) : int16_t(0);
    summary_now.tools[m] = valid ? tool_group_members[g - 1][m] : int16_t(0);
    summary_now.expired[m] = tool_expired(summary_now.tools[m]) ? int16_t(1) : int16_t(0);
  }
  summary_now.spindle_tool = tool_in_spindle.load();
  if (valid && group_descriptions[g - 1][0] != 0) {
    char padded[group_description_size];
    std::memset(padded, ' ', sizeof padded);
    padded[group_description_size - 1] = 0;
    for (int16_t i = 0; i < group_description_size - 1 && group_descriptions[g - 1][i]; ++i)
      padded[i] = group_descriptions[g - 1][i];
    // Skipping the leading spaces ends at the terminator at the latest, so a description of spaces
    // only becomes empty. With the loop below that removes trailing spaces, "  ABC " is stored as
    // "ABC".
    const char* first = padded;
    while (*first == ' ') ++first;
    for (int16_t i = 0; first[i] && i < group_description_size - 1; ++i) summary_now.description[i] = first[i];
    for (int16_t i = int16_t(std::strlen(summary_now.description)); i > 0 && summary_now.description[i - 1] == ' '; --i)
      summary_now.description[i - 1] = 0;
  }
}

void draw_group_summary(window_rec* w, bool full) {
  set_window_opaque_text(w, 1);
  const int32_t ground = page_background(PAGE_SUMMARY);
  set_window_colour(w, COLOUR_TEXT);
  set_window_background(w, ground);
  // Title, labels and underline never change, so they are drawn only with a new or redrawn window;
  // an ordinary update rewrites the values alone.
  if (full) {
    draw_window_field_text(w, 0, 4, get_label_text(LABEL_SUMMARY_TITLE), int16_t(w->client_x1 - w->client_x0), FIELD_CENTRE);
    for (int16_t i = 1; i <= 4; ++i)
      draw_window_text(w, 5, int16_t(6 + 16 * i), get_label_text(int16_t(LABEL_SUMMARY_TITLE + i)), 34);
    set_window_opaque_text(w, 0);  // the underline joins the headings above it
    draw_window_text(w, 5, 72, "_____   ___     ____", 34);
    set_window_opaque_text(w, 1);
  }
  char s[32];
  format_string(s, "%d", int32_t(summary_now.id));
  draw_window_text(w, 105, 22, summary_now.id ? s : "    ", 20);
  // The value fields are written at a fixed width, here 19 characters, so that a shorter new value
  // erases the older one without clearing the pane.
  format_string(s, "%-19s", summary_now.description);
  draw_window_text(w, 125, 38, s, 19);
  format_string(s, "%3d", int32_t(summary_now.spindle_tool));
  draw_window_text(w, 140, 54, s, 3);
  for (int16_t m = 0; m < group_member_count; ++m) {
    const int16_t t = summary_now.tools[m], life = summary_now.life[m];
    const int16_t y = int16_t(88 + 16 * m);
    // An empty place is drawn as blanks in the normal colour; otherwise its life of 0 would give
    // it the expired colour.
    const bool empty = t <= 0;
    set_window_colour(w, empty ? COLOUR_TEXT : (summary_now.expired[m] || life == 0) ? COLOUR_EXPIRED
                                              : life <= 25                           ? COLOUR_LOW_LIFE
                                                                                     : COLOUR_TEXT);
    format_string(s, "%3d", int32_t(t));
    draw_window_text(w, 5, y, empty ? "   " : s, 3);
    draw_window_text(w, 69, y, !empty && summary_now.expired[m] ? " * " : "   ", 3);
    format_string(s, "%3d%%", int32_t(life));
    draw_window_text(w, 133, y, empty ? "    " : s, 4);
  }
  set_window_colour(w, COLOUR_TEXT);
}

}  // namespace

// --- the page ---

int16_t filter_tool_management_key(int16_t key) {
  const bool taken = (key >= KLEFT && key <= KEND) || key == KZORIG || key == KWRITE || key == KFUN2 ||
                     key == KFUN3 || key == KFUN4;
  if (!taken) return key;
  page.pending_key = key;
  return 0;
}

void draw_tool_management_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // Read before create_window is called, so the decision to draw in full rests on the record's
  // state at entry.
  const bool is_new = !rec->drawn || rec->redraw;
  if (!rec->drawn) create_window(w, "ADVANCED TOOL MANAGEMENT", 3, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  // The window is created even while another page is current, but nothing is drawn. A waiting key
  // or redraw request stays set until page 51 is the current page.
  if (get_current_page() != PAGE_TOOL_MANAGEMENT) return;
  if (is_new || page.pending_key || tool_management_page_redraw) {
    // Cleared before the pass and not after it, so a request raised while the pass runs is kept
    // for the next one.
    tool_management_page_redraw = 0;
    run_tool_management_page(w);
  } else {
    blink_tool_load_action(w);
  }
}

void reset_tool_management_page() {
  const int16_t group = 1;
  page = {};
  page.selected_group = group;
  page.last_hint = -1;
  std::memset(tool_group_life_left, 0, sizeof tool_group_life_left);
  renew_tool_management_check_word();
}

// Keeps the waiting key, unlike the other resets, so a key already taken by the filter is still
// carried out, now on group 1. The stored rule and actions of that group are loaded as well.
void select_first_tool_group_view() {
  const int16_t kept_key = page.pending_key;
  page = {};
  page.pending_key = kept_key;
  page.selected_group = 1;
  page.last_hint = -1;
  load_edit_values();
}

// Returns the group index, or -1 when the line holds no group code or no group has that id; the
// selection then stays as it was. The rule is reloaded in every case, which PREVIOUS and NEXT rely
// on.
int16_t select_typed_tool_group() {
  const int32_t n = parse_input_line_digits(0);
  int16_t found = -1;
  if (group_code(n)) {
    found = find_tool_group(int16_t(n));
    if (found > 0) page.selected_group = found;
  }
  if (selected_valid()) page.edit_rule = tool_group_rules[selected_index()];
  return found;
}

int16_t get_selected_tool_group() { return page.selected_group; }
// The byte offset of the selected description within the table, 20 bytes to a group: group 3 gives
// 40.
int16_t get_selected_description_offset() { return int16_t((page.selected_group - 1) * group_description_size); }

void set_tool_management_default_colour() {
  if (page_window) set_window_colour(page_window, 255);
}

void show_joined_hint_texts(int16_t first, int16_t count) {
  if (!page_window) return;
  char joined[hint_limit + 1] = {};
  for (int16_t i = 0; i < count; ++i) {
    const size_t used = std::strlen(joined);
    // strncat adds its terminator on top of the given count, so one byte is held back: with 300
    // characters used, 360 - 1 - 300 = 59 more fit. Texts beyond that are cut off.
    std::strncat(joined, get_prompt_text(int16_t(first + i)), sizeof joined - 1 - used);
  }
  clear_tool_management_hint();
  draw_tool_management_hint_text(joined);
}

// --- the summary pane ---

void draw_group_summary_pane(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const bool is_new = !rec->drawn || rec->redraw;
  if (!rec->drawn) create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  prepare_group_summary();
  if (!is_new && !bytes_differ(&summary_now, &summary_drawn, sizeof summary_now)) return;
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, page_background(PAGE_SUMMARY));
  if (is_new) draw_window(w, -1);
  draw_group_summary(w, is_new);
  // Recorded only after drawing, so the next comparison is made against what is really on the
  // screen.
  summary_drawn = summary_now;
}

// Refreshes only the expired marks, for the tools already in the snapshot, and draws nothing
// itself.
void copy_group_expired_flags() {
  for (int16_t m = 0; m < group_member_count; ++m)
    summary_now.expired[m] = tool_expired(summary_now.tools[m]) ? int16_t(1) : int16_t(0);
}

// Also forgets the window and both summary snapshots, which the other resets leave alone, and
// touches no battery-backed table, so no check word has to be renewed.
void reset_tool_management_page_words() {
  page = {};
  page.selected_group = 1;
  page.last_hint = -1;
  page_window = nullptr;
  hint_display = -1;
  summary_now = summary_drawn = {};
}
