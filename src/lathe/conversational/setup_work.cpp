// The WORK tab of the SETUP strip: one of the 24 work offsets G54-G59, G110,
// G111 and G114-G129 with its X (on the diameter) and Z values, the arrows to
// pick it, WRITE / F1 / F2 through the common work offset entry (which holds
// a change beyond setting 142 for the operator's answer and makes a change of
// the offset in force take effect at once), and PART ZERO SET through the
// work page's Z face measure. LATHE; CNC thread.
#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "emulator/hw_hooks.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/setup_screens.h"
#include "lathe/pages/work_offsets_lathe.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets_page.h"
#include "pages/axis_positions.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

// Each call of handle_work_offset_mode handles at most one key and redraws the values only if that
// key was used here. The cursor is kept as a column and a row, from which derive_focus makes one
// focus number that picks the highlight, the hint and the value to edit. Drawing is more than
// output: it also notes which offset and axis have the focus, and write_key later sends the typed
// number to that noted target. So a change of cursor or index has to be followed by a redraw
// before the next write key.
int16_t work_offset_mode_index = 1;
int16_t work_offset_mode_column;
int16_t work_offset_mode_row;
// 0 is the selector, 1 the X value and 2 the Z value. It is derived from column and row, so change
// those and call derive_focus rather than setting it alone.
int16_t work_offset_mode_focus;
// Table row and real axis number that a write key will change, set by draw_work_offset_values
// while a value has the focus.
int16_t work_offset_mode_target_row = 1;
int16_t work_offset_mode_target_axis;
int16_t work_offset_mode_changed;
// Focus whose hint was last drawn; -1 matches no focus, so the next draw of the values shows the
// hint again.
int16_t work_offset_mode_hint_shown = -1;

namespace {

// Setup-page texts: the three hints, the title and the frames' titles.
constexpr int16_t SET_HINT_SELECTOR = 120, SET_HINT_X = 121, SET_HINT_Z = 122, SET_WORK_OFFSET_MODE = 123,
                  SET_WRK_ZERO_OFST = 124, SET_X_OFFSET = 125, SET_Z_OFFSET = 126, SET_DISABLED = 127;
constexpr int16_t colour_normal = 0, colour_focus = 7, colour_disabled = 100;
constexpr int16_t value_width = 80;  // pixels

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }
window_rec* content_window() { return &conversational_tabs[0]->window; }

bool axis_out_of_use(int16_t axis) { return axis_disabled(axis) || axis_unavailable(axis) != 0; }

// The axis as the work offset entry counts it: over the axes in use only.
int16_t shown_index_of(int16_t axis) {
  int16_t n = 0;
  for (int16_t a = 0; a < axis; ++a)
    if (!axis_out_of_use(a)) ++n;
  return n;
}

void derive_focus() {
  work_offset_mode_focus = work_offset_mode_column == 0 ? int16_t(0) : int16_t(work_offset_mode_row + 1);
}

void draw_value(window_rec* w, int16_t x, int16_t y, const char* text, int16_t colour) {
  clear_window_cells(w, x, y, int16_t(value_width / 8));
  set_window_colour(w, colour);
  draw_window_field_text(w, x, y, text, value_width, 0);
}

// The offset lock is tested before the empty input line, so a locked control shows its message
// even when nothing was typed.
void write_key(int16_t key) {
  // 1.
  if (get_setting(SETTING_OFFSET_LOCK) != 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return;
  }
  // 2.
  if (input_line_length == 0) return;
  const int16_t axis = work_offset_mode_target_axis;
  if (axis_out_of_use(axis)) return;  // " Disabled" takes no value
  // 3-10: parse, bounds, signs, the question of setting 142, both copies,
  // the total of the offset in force, the check word, the line cleared.
  work_offset_row = work_offset_mode_target_row;
  // The entry gets the compacted axis number, while the check above and the table read in
  // format_work_offset_mode_value use the real one; the two must not be mixed.
  work_offset_axis = shown_index_of(axis);
  offset_entry_key = key;
  // Cleared before the entry runs, so that an earlier entry's state does not carry over into the
  // ask_offset_change call that follows.
  offset_confirm_needed = 0;
  enter_work_offset_value(-1, key);
  ask_offset_change(key);
}

void part_zero_set() {
  work_offset_view view{};
  view.cursor_row = work_offset_mode_index;
  z_face_measure_work_offset(&view);
}

}  // namespace

// Maps the 1-based index to its G number across the two gaps: 6 gives 59, 7 gives 110, 8 gives
// 111, 9 gives 114 and 24 gives 129.
int16_t work_offset_mode_code(int16_t index) {
  if (index <= 6) return int16_t(index + 53);
  if (index <= 8) return int16_t(index + 103);
  return int16_t(index + 105);
}

// The caller's buffer must hold 32 characters, the limit used for the disabled text. The diameter
// scaling comes first and the optional sign change after it, so both affect only the text and the
// table keeps its own value.
void format_work_offset_mode_value(int16_t axis, char* out) {
  if (axis_out_of_use(axis)) {
    std::snprintf(out, 32, "%s", get_setup_page_text(SET_DISABLED));
    return;
  }
  int32_t v = work_offset_table[work_offset_mode_index][axis];
  v = scale_for_diameter(v, axis, 0);
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) v = -v;
  char unit[8];
  const bool metric = get_axis_unit_label(unit, axis) != 0;
  // Zero gets a fixed ten-character text, as wide as the ten cells that draw_value clears.
  if (v == 0)
    std::strcpy(out, metric ? "    0.    " : "   0.     ");
  else
    format_scaled_int(v, out, metric ? 4 : 5);
}

void describe_work_tab() { describe_setup_tab(get_setup_page_text(SET_WORK_OFFSET_MODE)); }

void show_work_offset_hint(int16_t focus) {
  static constexpr int16_t hints[3] = {SET_HINT_SELECTOR, SET_HINT_X, SET_HINT_Z};
  // Noted before drawing, so later redraws with the same focus leave the hint window alone.
  work_offset_mode_hint_shown = focus;
  set_window_colour(&conv_hint_window, colour_focus);
  show_hint_window();
  if (!on_page())
    show_activate_tabs_hint();
  else if (focus >= 0 && focus <= 2)
    show_hint_text(get_setup_page_text(hints[focus]), -1);
}

void draw_work_offset_frames() {
  set_background(uint8_t(on_page() ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  const uint8_t kept = set_foreground(colour_normal);
  draw_cell_frame(8, 3, 22, 7, get_setup_page_text(SET_WRK_ZERO_OFST), 0);
  set_foreground(uint8_t(axis_disabled(0) ? colour_disabled : colour_normal));
  draw_cell_frame(27, 3, 41, 4, get_setup_page_text(SET_X_OFFSET), 0);
  set_foreground(uint8_t(axis_disabled(2) ? colour_disabled : colour_normal));
  draw_cell_frame(27, 7, 41, 8, get_setup_page_text(SET_Z_OFFSET), 0);
  set_foreground(kept);
}

// Besides painting, this sets the target of the write keys. The window colour is changed several
// times on the way and put back before the hint is considered.
void draw_work_offset_values() {
  window_rec* w = content_window();
  const int16_t kept = w->colour;
  // 1.
  set_window_opaque_text(w, 1);
  // 2. The selector.
  char text[32];
  std::snprintf(text, sizeof text, "%3d", int(work_offset_mode_code(work_offset_mode_index)));
  set_window_colour(w, work_offset_mode_focus == 0 ? colour_focus : colour_normal);
  clear_window_cells(w, 90, 40, int16_t(value_width / 8));
  draw_large_window_text(w, 90, 40, text);
  // 3-4. X and Z.
  static constexpr int16_t axes[2] = {0, 2};
  static constexpr int16_t ys[2] = {28, 85};
  for (int16_t k = 0; k < 2; ++k) {
    const int16_t axis = axes[k];
    format_work_offset_mode_value(axis, text);
    int16_t colour = axis_out_of_use(axis) ? colour_disabled : colour_normal;
    // k + 1 turns the loop count into the focus number: 0 is X with focus 1, 1 is Z with focus 2.
    // The focus colour replaces the disabled one, so the cursor stays visible on an axis out of
    // use; write_key turns input away there.
    if (work_offset_mode_focus == k + 1) {
      work_offset_mode_target_row = work_offset_mode_index;
      work_offset_mode_target_axis = axis;
      colour = colour_focus;
    }
    draw_value(w, 240, ys[k], text, colour);
  }
  set_window_colour(w, kept);
  // 5.
  if (work_offset_mode_focus != work_offset_mode_hint_shown) show_work_offset_hint(work_offset_mode_focus);
}

// A key that is not used here stays in conversational_key and causes no redraw; a used one is
// cleared to 0 so that it acts once.
void handle_work_offset_keys() {
  const int16_t key = conversational_key;
  if (key == 0) return;
  hide_conv_message();
  bool handled = true;
  switch (key) {
    case KLEFT:
    // The row is left alone, so going to the selector and back returns to the same value.
    case KRIGHT: work_offset_mode_column = int16_t(work_offset_mode_column ? 0 : 1); break;
    case KUP:
    case KDOWN:
      if (work_offset_mode_column == 0) {
        // Up raises the index and it wraps at both ends: with 24 offsets, 25 becomes 1 and 0
        // becomes 24. The index therefore stays 1-based, as the table read and the G number
        // mapping expect.
        int16_t i = int16_t(work_offset_mode_index + (key == KUP ? 1 : -1));
        if (i > work_offset_mode_count) i = 1;
        if (i < 1) i = work_offset_mode_count;
        work_offset_mode_index = i;
      } else {
        work_offset_mode_row = int16_t(work_offset_mode_row ? 0 : 1);
      }
      break;
    case KWRITE:
    case KFUN1:
    case KFUN2:
      // On the selector a write key does nothing but is still consumed.
      if (work_offset_mode_column == 1) write_key(key);
      break;
    case KZSET: part_zero_set(); break;
    default: handled = false; break;
  }
  derive_focus();
  if (!handled) return;
  work_offset_mode_changed = -1;
  conversational_key = 0;
}

// A nonzero first paints everything, including frames that later calls do not redraw. The keys
// come before the redraw test, so a key's effect shows in the same call.
void handle_work_offset_mode(int16_t first) {
  // 1.
  const uint8_t kept = set_foreground(colour_focus);
  if (first) {
    if (on_page()) return_to_conversational_jog();
    show_hint_window();
    // Forgetting the last hint makes the drawing below show it again even if the focus has not
    // moved.
    work_offset_mode_hint_shown = -1;
    derive_focus();
    draw_work_offset_frames();
    draw_work_offset_values();
  }
  // 2.
  handle_work_offset_keys();
  // 3.
  if (work_offset_mode_changed) {
    draw_work_offset_values();
    work_offset_mode_changed = 0;
  }
  set_foreground(kept);
}

// The remote jog handle's work page starts from the row the screen shows.
int16_t conv_setup_work_row() { return work_offset_mode_index; }

// Returns the tab's state to its starting values without drawing anything or touching the offset
// table; the target goes back to row 1, axis 0 together with the index.
void reset_setup_work_words() {
  work_offset_mode_index = 1;
  work_offset_mode_column = 0;
  work_offset_mode_row = 0;
  work_offset_mode_focus = 0;
  work_offset_mode_target_row = 1;
  work_offset_mode_target_axis = 0;
  work_offset_mode_changed = 0;
  work_offset_mode_hint_shown = -1;
}
