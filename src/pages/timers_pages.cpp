// OPERATION TIMERS & SETUP and the TIMERS & COUNTERS pane: snapshots of the
// timers, counters and labelled macro values, drawn again only where a value,
// the selection or the window changed.
#include "pages/timers_pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/control_utilities.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/text_formats.h"
#include "interpreter/macro_variables.h"
#include "interpreter/run_state.h"
#include "pages/help_calc_page.h"
#include "pages/operator_pages.h"
#include "screen/display_formats.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Runs a page on which timers, counters and labelled macro values are selected, cleared and
// renamed, and a small pane that displays some of them. Live values are copied to a snapshot,
// drawing reads that snapshot, and the copy of what was drawn shows the next pass what has
// changed. Keys are not carried out on arrival: the filter parks one in a shared variable, and the
// page's draw pass acts on it or hands it to the open popup. The pane has its own pair of
// snapshots, renewed by tick count.
timers_snapshot_rec timers_snapshot;
timers_snapshot_rec timers_snapshot_shown;
// -1 matches no entry, so the first pass draws the selected entry as newly selected.
int16_t timers_selection_shown = -1;
// Holds one key between the filter or the help popup and the next draw pass; 0 means none.
int16_t timers_pending_key;
// Non-zero makes the next pass draw every entry; it goes back to 0 once that has been done.
int16_t timers_full_redraw;
timers_pane_snapshot_rec timers_pane_snapshot;
timers_pane_snapshot_rec timers_pane_shown;
int32_t timers_pane_next_tick;

namespace {

// Heading texts; the LATHE block numbers these headings 28 lower.
constexpr int16_t HEADING_OPERATION_TIMERS = is_mill ? 53 : 25;
constexpr int16_t HEADING_TIMERS_COUNTERS = is_mill ? 54 : 26;
constexpr int16_t HEADING_POWER_ON_TIME = is_mill ? 62 : 34;
constexpr int16_t HEADING_M30_COUNTER_1 = is_mill ? 63 : 35;
constexpr int16_t HEADING_M30_COUNTER_2 = is_mill ? 64 : 36;
constexpr int16_t HEADING_INVALID_MACRO = is_mill ? 65 : 37;
constexpr int16_t HEADING_MACRO_LABEL_1 = is_mill ? 66 : 38;
constexpr int16_t HEADING_MACRO_LABEL_2 = is_mill ? 67 : 39;
constexpr int16_t HEADING_REMAINING = is_mill ? 68 : 40;
constexpr int16_t HEADING_CYCLE_START_TIME = is_mill ? 69 : 41;
constexpr int16_t HEADING_FEED_CUTTING_TIME = is_mill ? 70 : 42;
constexpr int16_t HEADING_THIS_CYCLE = is_mill ? 71 : 43;
constexpr int16_t HEADING_LAST_CYCLE = is_mill ? 72 : 44;
constexpr int16_t KEY_HELP_ZERO_ENTRY = 17;
constexpr int16_t KEY_HELP_MACRO_LABEL = 18;
constexpr int16_t KEY_HELP_LABEL_VARIABLE = 19;
constexpr int16_t HELP_LINE_ZERO_ENTRY = 1;
constexpr int16_t HELP_LINE_MACRO_LABEL = 2;
constexpr int16_t HELP_LINE_LABEL_VARIABLE = 3;

constexpr int16_t COLOUR_TEXT = 0;
constexpr int16_t COLOUR_SELECTED_GROUND = 63;
constexpr int16_t COLOUR_GROUND = 255;
constexpr int16_t ATTRIBUTE_HIGHLIGHT = 6;  // the highlight box: ground 63
constexpr int16_t ATTRIBUTE_PLAIN = 7;      // its erasure: ground 255
constexpr int16_t label_cells = 13;         // the longest label the input line gives
constexpr int16_t pane_snapshot_ticks = 25;

// One selectable entry: its label, where label and value stand, its box.
struct timers_entry_rec {
  // Positions count from the corner of the window's client area; draw_entry_box adds that corner
  // for its boxes.
  int16_t label_x, y, value_x;
  int16_t x1, y1, x2, y2;
};
// The order of the entries is relied on elsewhere: 0 to 2 index the timers, 3 and 4 less 3 the
// counters. For the labels 5 and 7 are the texts, 6 and 8 the variable numbers, and (i - 5) / 2 or
// (i - 6) / 2 gives the label 0 or 1.
constexpr timers_entry_rec timers_entries[timers_entry_count] = {
    {47, 50, 188, 24, 46, 296, 71},     // 0 POWER ON TIME
    {47, 92, 188, 24, 88, 296, 113},    // 1 CYCLE START TIME
    {47, 134, 188, 24, 130, 296, 155},  // 2 FEED CUTTING TIME
    {47, 173, 202, 24, 169, 296, 194},  // 3 M30 COUNTER #1
    {47, 201, 202, 24, 197, 296, 222},  // 4 M30 COUNTER #2
    {47, 238, 254, 24, 234, 186, 259},  // 5 text of label 1 (its value at 254)
    {190, 238, 254, 189, 234, 252, 259},  // 6 variable number of label 1
    {47, 260, 254, 24, 256, 186, 281},  // 7 text of label 2
    {190, 260, 254, 189, 256, 252, 281},  // 8 variable number of label 2
};

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
// Cutting the ticks to half seconds keeps the page from redrawing a timer on every tick. If a
// second had 200 ticks, 250 ticks would give 2, and time_text would turn that into 200 ticks
// again.
int32_t half_seconds(int32_t ticks) { return ticks / (ticks_per_second / 2); }
char* time_text(char* out, int32_t half) { return format_ticks_hms(out, uint32_t(half * (ticks_per_second / 2))); }
font_query_rec title_font(int32_t width) { return {17, width, 1, {0, 0, 0}, 0}; }
char* label_text(int16_t which) { return which == 0 ? macro_label_1 : macro_label_2; }
// Returns a reference, so the same function serves for reading the variable number and for storing
// a new one.
int32_t& label_variable(int16_t which) { return which == 0 ? macro_label_1_var : macro_label_2_var; }

void copy_label(char* label, const char* text) {
  // strncpy fills the rest of the label with zeros, which lets labels be compared as bytes, but it
  // leaves a text that is too long without an end; the next line supplies it.
  std::strncpy(label, text, bbu::macro_label_size - 1);
  label[bbu::macro_label_size - 1] = 0;
}

void set_entry_ground(window_rec* w, bool selected) {
  set_window_colour(w, COLOUR_TEXT);
  set_window_background(w, selected ? COLOUR_SELECTED_GROUND : COLOUR_GROUND);
}

// The highlight arrives: a framed box on the selected ground; it leaves: the box erased.
void draw_entry_box(window_rec* w, int16_t i, bool selected) {
  const timers_entry_rec& e = timers_entries[i];
  const int16_t cx = w->client_x0, cy = w->client_y0;
  if (selected) {
    // The frame is drawn one pixel inside the rectangle, while erasing fills the full rectangle
    // and so removes the frame too. Both paint over the text, which must be drawn afterwards.
    set_colour(ATTRIBUTE_HIGHLIGHT);
    draw_box_with_rows(int16_t(cx + e.x1 + 1), int16_t(cy + e.y1 + 1), int16_t(cx + e.x2 - 1), int16_t(cy + e.y2 - 2), 1);
  } else {
    set_colour(ATTRIBUTE_PLAIN);
    fill_box_rows(int16_t(cx + e.x1), int16_t(cy + e.y1), int16_t(cx + e.x2), int16_t(cy + e.y2));
  }
}

void draw_label_value(window_rec* w, int16_t y, float value) {
  char text[label_value_size];
  // An exact comparison is right here, because read_label_variable returns this very constant as
  // its mark.
  if (value == timers_invalid_value) {
    std::snprintf(text, sizeof text, "%s", get_heading_text(HEADING_INVALID_MACRO));
  } else {
    std::snprintf(text, sizeof text, "%10.6f", double(value));
    // A long number loses its last decimals: 1234567.5 prints as 1234567.500000, 14 characters,
    // and is cut to 1234567.50000.
    text[label_cells] = 0;  // 13 characters
  }
  // The value stands to the right of the boxes, from 254 on, so it keeps the plain ground even
  // when its entry is selected.
  set_entry_ground(w, false);
  clear_window_cells(w, 254, y, label_cells);
  draw_window_text(w, 254, y, text, label_cells);
}

void draw_timers_entry_text(window_rec* w, int16_t i, bool selected) {
  const timers_entry_rec& e = timers_entries[i];
  const timers_snapshot_rec& s = timers_snapshot;
  char text[32];
  set_entry_ground(w, selected);
  switch (i) {
    case 0: case 1: case 2: {
      constexpr int16_t titles[3] = {HEADING_POWER_ON_TIME, HEADING_CYCLE_START_TIME, HEADING_FEED_CUTTING_TIME};
      draw_window_text(w, e.label_x, e.y, get_heading_text(titles[i]), 20);
      draw_window_text(w, e.value_x, e.y, time_text(text, s.timers[i]), 12);
      break;
    }
    case 3: case 4:
      draw_window_text(w, e.label_x, e.y, get_heading_text(i == 3 ? HEADING_M30_COUNTER_1 : HEADING_M30_COUNTER_2), 20);
      format_counter(s.counters[i - 3], text);
      draw_window_text(w, e.value_x, e.y, text, 7);
      break;
    case 5: case 7:
      // A shorter label would otherwise leave the end of the former one on the screen.
      clear_window_cells(w, e.label_x, e.y, label_cells);
      draw_window_text(w, e.label_x, e.y, s.labels[(i - 5) / 2], label_cells);
      break;
    default:
      std::snprintf(text, sizeof text, "%6lu", static_cast<unsigned long>(uint32_t(s.variables[(i - 6) / 2])));
      draw_window_text(w, e.label_x, e.y, text, 6);
      // The macro value has no entry of its own and is drawn with the variable number it belongs
      // to.
      draw_label_value(w, e.y, s.values[(i - 6) / 2]);
      break;
  }
}

void draw_cycle_times(window_rec* w) {
  char text[32];
  set_entry_ground(w, false);
  draw_window_text(w, 397, 238, get_heading_text(HEADING_THIS_CYCLE), 12);
  draw_window_text(w, 478, 238, time_text(text, timers_snapshot.this_cycle), 12);
  draw_window_text(w, 397, 260, get_heading_text(HEADING_LAST_CYCLE), 12);
  draw_window_text(w, 478, 260, time_text(text, timers_snapshot.last_cycle), 12);
}

// The entries whose value changed, or that the selection moved onto or off;
// every entry with full.
bool entry_changed(int16_t i) {
  const timers_snapshot_rec& a = timers_snapshot;
  const timers_snapshot_rec& b = timers_snapshot_shown;
  switch (i) {
    case 0: case 1: case 2: return a.timers[i] != b.timers[i];
    case 3: case 4: return a.counters[i - 3] != b.counters[i - 3];
    // Bytes behind the end of a label are compared too; they are zeros, as the snapshot is cleared
    // and copy_label pads.
    case 5: case 7: return std::memcmp(a.labels[(i - 5) / 2], b.labels[(i - 5) / 2], 20) != 0;
    default: {
      const int16_t k = int16_t((i - 6) / 2);
      // Either a new variable number or a new value redraws the entry. Comparing the bytes of the
      // float finds a NaN equal to itself, where != would report a change on each pass.
      return a.variables[k] != b.variables[k] || std::memcmp(&a.values[k], &b.values[k], sizeof(float)) != 0;
    }
  }
}

void draw_timers_entries(window_rec* w, bool full) {
  set_window_opaque_text(w, 1);
  for (int16_t i = 0; i < timers_entry_count; ++i) {
    const bool selected = i == timers_selection;
    const bool was = i == timers_selection_shown;
    // When the selection moves from 2 to 3, both entries differ from their former state: one box
    // is erased and the other drawn, and both texts follow on their new ground.
    if (full || selected != was) draw_entry_box(w, i, selected);
    if (full || selected != was || entry_changed(i)) draw_timers_entry_text(w, i, selected);
  }
  // The cycle times cannot be selected, so they stand outside the loop and are redrawn together
  // when one of them changes.
  if (full || timers_snapshot.this_cycle != timers_snapshot_shown.this_cycle ||
      timers_snapshot.last_cycle != timers_snapshot_shown.last_cycle)
    draw_cycle_times(w);
}

// The input goes to a label text for entries 5 and 7 and to a variable number for 6 and 8. Timers
// and counters take nothing, but the input line is cleared for them as well.
void store_label_input(int16_t entry) {
  switch (entry) {
    case 5: case 7:
      copy_label(label_text(int16_t((entry - 5) / 2)), input_line);
      break;
    case 6: case 8: {
      const int16_t n = get_input_line_number();
      // A negative result shows the message and leaves the old variable number in place.
      if (n < 0) show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
      else label_variable(int16_t((entry - 6) / 2)) = n;
      break;
    }
    default: break;
  }
  clear_input_line();
}

}  // namespace

// --- values ---

float read_label_variable(int32_t n) {
  float value = 0;
  // A variable that cannot be read yields the mark for an invalid value, while a vacant one counts
  // as 0.
  if (read_macro_variable(int16_t(n), &value) != 0) return timers_invalid_value;
  return value == MACRO_VACANT ? 0.0f : value;
}

void format_label_value(double value, char* out, int16_t n) {
  std::snprintf(out, label_value_size, "%f", value);
  // Numbers between -1 and 1 keep their full text, such as 0.500000.
  if (std::trunc(value) == 0) return;
  // Leaves n digits and the decimal point, plus the minus sign. With n = 8, 123.456000 is cut to
  // 123.45600 and -123.456000 to -123.45600. A text that is already short enough stays whole.
  const int cut = value < 0 ? n + 2 : n + 1;
  if (cut >= 0 && cut < label_value_size && int(std::strlen(out)) > cut) out[cut] = 0;
}

void format_counter(int32_t counter, char* out) {
  // Seven digits fit the field. Seen as unsigned, a negative counter is a very large number and
  // shows as stars too.
  if (uint32_t(counter) > 9999999u) std::snprintf(out, 16, "*******");
  else std::snprintf(out, 16, "%7lu", static_cast<unsigned long>(uint32_t(counter)));
}

void snapshot_operation_timers() {
  timers_snapshot_rec& s = timers_snapshot;
  // Clearing first gives the unused bytes of the labels a fixed value for the comparisons.
  std::memset(&s, 0, sizeof s);
  s.timers[0] = half_seconds(operation_time);
  s.timers[1] = half_seconds(cycle_start_time);
  s.timers[2] = half_seconds(feed_cutting_time[0]);
  s.this_cycle = half_seconds(this_cycle_time);
  s.last_cycle = half_seconds(last_cycle_times[0]);
  s.counters[0] = m30_counter_1;
  s.counters[1] = m30_counter_2;
  for (int16_t k = 0; k < 2; ++k) {
    s.variables[k] = label_variable(k);
    s.values[k] = read_label_variable(label_variable(k));
    copy_label(s.labels[k], label_text(k));
  }
}

void snapshot_timers_pane() {
  timers_pane_snapshot_rec& s = timers_pane_snapshot;
  // The pane compares this record as one run of bytes, so padding between the members has to be
  // cleared as well.
  std::memset(&s, 0, sizeof s);
  // These are plain ticks, not the half seconds of the page; the rows pass them straight to the
  // time format.
  s.this_cycle = this_cycle_time;
  s.last_cycle = last_cycle_times[0];
  s.counters[0] = m30_counter_1;
  s.counters[1] = m30_counter_2;
  for (int16_t k = 0; k < 2; ++k) {
    s.values[k] = read_label_variable(label_variable(k));
    copy_label(s.labels[k], label_text(k));
  }
}

// The default labels come from the heading texts and overwrite whatever labels are set.
void set_default_macro_labels() {
  copy_label(macro_label_1, get_heading_text(HEADING_MACRO_LABEL_1));
  copy_label(macro_label_2, get_heading_text(HEADING_MACRO_LABEL_2));
}

// --- OPERATION TIMERS & SETUP ---

int16_t filter_operation_timers_key(int16_t key) {
  // Returning 0 uses the key up; other keys pass on unchanged. A second key before the next draw
  // pass replaces the first one.
  switch (key) {
    case KLEFT: case KRIGHT: case KUP: case KDOWN: case KZORIG: case KWRITE: case KCANCEL:
      timers_pending_key = key;
      return 0;
    case KHELP:
      // With a popup already open the help key is not taken here but left to the caller.
      if (get_popup_depth() > 0) return key;
      timers_pending_key = key;
      return 0;
    default: return key;
  }
}

void handle_operation_timers_key(window_rec*) {
  const int16_t entry = timers_selection;
  switch (timers_pending_key) {
    case KLEFT: case KUP:
      // The selection wraps around: before entry 0 comes the last one, and after the last comes
      // entry 0.
      timers_selection = int16_t(entry <= 0 ? timers_entry_count - 1 : entry - 1);
      break;
    case KRIGHT: case KDOWN:
      timers_selection = int16_t(entry >= timers_entry_count - 1 ? 0 : entry + 1);
      break;
    case KHELP:
      open_popup(fill_timers_help, set_timers_popup_key, -1, -1);
      break;
    // Clears the selected entry: timers, counters and variable numbers go to 0, label texts back
    // to their defaults.
    case KZORIG:
      switch (entry) {
        // POWER ON TIME is the resettable operation timer; the maintenance clock power_on_time runs on.
        case 0: operation_time = 0; break;
        case 1: cycle_start_time = 0; break;
        case 2: feed_cutting_time[0] = 0; break;
        case 3: m30_counter_1 = 0; break;
        case 4: m30_counter_2 = 0; break;
        case 5: copy_label(macro_label_1, get_heading_text(HEADING_MACRO_LABEL_1)); break;
        case 7: copy_label(macro_label_2, get_heading_text(HEADING_MACRO_LABEL_2)); break;
        case 6: macro_label_1_var = 0; break;
        case 8: macro_label_2_var = 0; break;
        default: break;
      }
      // Going on into the write step means that text waiting in the input line is stored over the
      // cleared label or variable number, and the input line is emptied.
      [[fallthrough]];
    case KWRITE:
      // An empty input line changes nothing, and more than 13 characters are not taken.
      if (input_line_length >= 1 && input_line_length <= label_cells) store_label_input(entry);
      break;
    default: break;  // CANCEL belongs to the popup menu
  }
}

void fill_timers_help(popup_items_rec* a) {
  a->title = get_heading_text(HEADING_OPERATION_TIMERS);
  a->x = 100;
  a->y = 50;
  a->width = 420;
  a->count = 3;
  // Choosing an item sends its key through set_timers_popup_key, as if it had been pressed on the
  // page. The last two items share the write key; the selected entry decides whether a label or a
  // variable number is stored.
  a->items[0] = {get_key_help_text(KEY_HELP_ZERO_ENTRY), get_help_line_text(HELP_LINE_ZERO_ENTRY), KZORIG};
  a->items[1] = {get_key_help_text(KEY_HELP_MACRO_LABEL), get_help_line_text(HELP_LINE_MACRO_LABEL), KWRITE};
  a->items[2] = {get_key_help_text(KEY_HELP_LABEL_VARIABLE), get_help_line_text(HELP_LINE_LABEL_VARIABLE), KWRITE};
  a->help_area = 1;
  a->help_rows = 2;
}

int16_t set_timers_popup_key(int16_t key) {
  timers_pending_key = key;
  return 0;
}

void draw_operation_timers_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // The window is created once, before the page test, so it exists even while another page is
  // current.
  if (!rec->drawn) create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (current_page != PAGE_OPERATION_TIMERS) return;
  bool full = rec->redraw != 0 || timers_full_redraw != 0;
  snapshot_operation_timers();
  if (get_popup_depth() > 0 && !timers_pending_key) return;  // nothing is drawn over the help popup
  if (timers_pending_key) {
    if (get_popup_depth() > 0) {
      const int16_t key = timers_pending_key;
      // The key is taken out before the popup sees it, because a chosen item puts a new key into
      // the same variable. If the popup closes, that key is handled further down in this pass.
      timers_pending_key = 0;
      handle_popup_key(key);  // a chosen item leaves its key pending
      if (get_popup_depth() > 0) return;
    }
    // A key or a closed popup can change or uncover several entries, so everything is drawn again.
    full = true;
  }
  if (full) {
    set_window_highlight(w, page_frame_colour(), COLOUR_GROUND);
    if (rec->redraw) draw_window(w, -1);
    // Reached on a full redraw without a key as well; pending key 0 then falls to the default case
    // and does nothing.
    handle_operation_timers_key(w);
    // The key may have cleared a timer or stored a label, and the first snapshot still holds the
    // old values.
    snapshot_operation_timers();
    set_window_colour(w, COLOUR_TEXT);
    set_window_opaque_text(w, 0);
    const font_query_rec font = title_font(12);
    draw_window_centred_text(w, 8, get_heading_text(HEADING_OPERATION_TIMERS), &font);
  }
  // Cleared after use so that one key press acts once.
  timers_pending_key = 0;
  // The help key may have opened the popup just now. Leaving here keeps the entries from being
  // drawn over it, and the shown copy still describes what was drawn before.
  if (get_popup_depth() > 0) return;
  // A key or a popup that closed may have left the window drawn over:
  // every entry is drawn again on a full redraw.
  draw_timers_entries(w, full);
  timers_full_redraw = 0;
  // Taken after drawing; if it were copied earlier, entry_changed would find no differences.
  timers_snapshot_shown = timers_snapshot;
  timers_selection_shown = timers_selection;
}

// --- TIMERS & COUNTERS pane ---

namespace {

// Draws the pane's rows: every row when full, else only the rows whose
// values differ from shown (the rows lie apart, so a row left alone keeps
// its pixels; a row drawn is drawn whole, label and value, as before).
void draw_timers_pane_rows(window_rec* w, bool full, const timers_pane_snapshot_rec& shown) {
  // shown is the snapshot of the last drawing and is not read for its values when full is set,
  // apart from the remaining time, which is worked out either way.
  const timers_pane_snapshot_rec& s = timers_pane_snapshot;
  char text[label_value_size];
  set_window_colour(w, COLOUR_TEXT);
  set_window_opaque_text(w, 1);
  if (full) {
    const font_query_rec font = title_font(10);
    draw_window_centred_text(w, 8, get_heading_text(HEADING_TIMERS_COUNTERS), &font);
  }
  if (full || s.this_cycle != shown.this_cycle) {
    draw_window_text(w, 27, 30, get_heading_text(HEADING_THIS_CYCLE), 12);
    draw_window_text(w, 105, 30, format_ticks_hms(text, uint32_t(s.this_cycle)), 12);
  }
  if (full || s.last_cycle != shown.last_cycle) {
    draw_window_text(w, 27, 52, get_heading_text(HEADING_LAST_CYCLE), 12);
    draw_window_text(w, 105, 52, format_ticks_hms(text, uint32_t(s.last_cycle)), 12);
  }
  // The remaining time is the last cycle less the present one, held at 0 once the present cycle
  // runs longer. Last 5000 and present 2000 ticks give 3000; present 6000 gives 0.
  const int32_t remaining = s.last_cycle > s.this_cycle ? s.last_cycle - s.this_cycle : 0;
  const int32_t remaining_shown = shown.last_cycle > shown.this_cycle ? shown.last_cycle - shown.this_cycle : 0;
  // The remaining time is not stored in the snapshot, so its former value is worked out again from
  // the shown times. At 0 it stays untouched although the present cycle runs on.
  if (full || remaining != remaining_shown) {
    draw_window_text(w, 27, 74, get_heading_text(HEADING_REMAINING), 12);
    draw_window_text(w, 105, 74, format_ticks_hms(text, uint32_t(remaining)), 12);
  }
  if (full || s.counters[0] != shown.counters[0]) {
    draw_window_text(w, 10, 103, get_heading_text(HEADING_M30_COUNTER_1), 20);
    format_counter(s.counters[0], text);
    draw_window_text(w, 140, 103, text, 7);
  }
  if (full || s.counters[1] != shown.counters[1]) {
    draw_window_text(w, 10, 125, get_heading_text(HEADING_M30_COUNTER_2), 20);
    format_counter(s.counters[1], text);
    draw_window_text(w, 140, 125, text, 7);
  }
  for (int16_t k = 0; k < 2; ++k) {
    // Label and value share one row and are drawn together when either changed. Both are compared
    // as bytes, as on the page.
    if (!full && std::memcmp(s.labels[k], shown.labels[k], sizeof s.labels[k]) == 0 &&
        std::memcmp(&s.values[k], &shown.values[k], sizeof s.values[k]) == 0)
      continue;
    // The two rows stand at 147 and 169.
    const int16_t y = int16_t(147 + 22 * k);
    clear_window_cells(w, 10, y, label_cells);
    draw_window_text(w, 10, y, s.labels[k], label_cells);
    if (s.values[k] == timers_invalid_value) std::snprintf(text, sizeof text, "%s", get_heading_text(HEADING_INVALID_MACRO));
    else format_label_value(double(s.values[k]), text, 8);
    // The value is set to the right edge of a field 90 wide.
    draw_window_field_text(w, 118, y, text, 90, FIELD_RIGHT);
  }
}

}  // namespace

void draw_timers_pane(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn)
    create_window(w, get_heading_text(HEADING_TIMERS_COUNTERS), 0, 243, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  // Wrap-safe: the signed difference says whether the snapshot tick has come.
  if (int32_t(uint32_t(now()) - uint32_t(timers_pane_next_tick)) >= 0) {
    snapshot_timers_pane();
    // Counted from the present tick and not from the one that was due, so a late pass is followed
    // by one normal interval instead of several snapshots in a row.
    timers_pane_next_tick = int32_t(uint32_t(now()) + pane_snapshot_ticks);
  }
  // Between snapshots the record does not change, so most of the work is skipped unless a redraw
  // is asked for.
  if (!rec->redraw && !bytes_differ(&timers_pane_snapshot, &timers_pane_shown, sizeof timers_pane_snapshot)) return;
  set_window_highlight(w, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
  if (rec->redraw) draw_window(w, -1);
  // The rows need the former snapshot for their comparison; it is replaced only afterwards.
  draw_timers_pane_rows(w, rec->redraw != 0, timers_pane_shown);
  timers_pane_shown = timers_pane_snapshot;
}

// Puts the display state back to its start: no key waiting, nothing shown yet. The selected entry,
// the labels and the counters themselves are not touched.
void reset_timers_page_words() {
  std::memset(&timers_snapshot, 0, sizeof timers_snapshot);
  std::memset(&timers_snapshot_shown, 0, sizeof timers_snapshot_shown);
  timers_selection_shown = -1;
  timers_pending_key = 0;
  timers_full_redraw = 0;
  std::memset(&timers_pane_snapshot, 0, sizeof timers_pane_snapshot);
  std::memset(&timers_pane_shown, 0, sizeof timers_pane_shown);
  timers_pane_next_tick = 0;
}
