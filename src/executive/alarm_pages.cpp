// The ALARM and MESSAGES pages and the alarm-history transfer text (CNC
// thread). Page keys are kept as the page's pending key and acted on by the
// draw function in the next screen pass.
#include "executive/alarm_pages.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "executive/alarms.h"
#include "executive/cabinet_temperature.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/parameters.h"
#include "executive/power_up.h"
#include "pages/input_line_pane.h"
#include "pages/operator_pages.h"
#include "screen/display_formats.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/disk_transfer.h"
#include "transfer/serial_transfer.h"
#include "transfer/software_update.h"
#include "transfer/transfer_frame.h"

// Shows the alarms in three views that share one window, lets the operator edit a fixed-size note,
// and writes the alarm history as text lines to disk or serial. draw_alarms_page builds the window
// first, then hands the pending key to alarm_display_key, which passes it through an open popup,
// then the view chosen by alarm_page_view, and last the page-switch and command keys. The list and
// history views remember the values they drew and skip a keyless pass when these still hold. The
// history is a ring of slots: the screen walks it from older to newer, the transfer from the
// newest back.
int16_t alarm_page_view;
// The starting value 100 lies just below the range 101 to 999 that the viewer draws, so nothing
// appears until a typed number, a history entry or the down arrow brings it into range.
int16_t viewer_alarm_number = 100;
// Nonzero while the viewer should still adopt the newest history entry. A left or right page
// switch sets it to -1; it is cleared once an entry from 101 to 999 has been taken.
int16_t viewer_take_newest;
// Index into message_area, from 0 to message_area_size - 1; edit_message_area wraps it at both
// ends.
int16_t message_cursor;
// May fill all 100 bytes without a terminator, so readers must bound their index as well as test
// for 0. A first byte of 0 means there is no error to show.
char gcode_error_record[100];

namespace {

constexpr int16_t LABEL_ALARM_HISTORY_TITLE = 82;
constexpr int16_t LABEL_ALARM = is_mill ? 190 : 184;  // "ALARM"
constexpr int16_t LABEL_HISTORY_FOOTER = 265;
constexpr int16_t LABEL_MESSAGES = 383;
constexpr int16_t LABEL_ALARM_VIEWER_TITLE = 597;
constexpr int16_t LABEL_VIEWER_FOOTER = 598;
constexpr int16_t LABEL_PAR_NO = 658;
constexpr int16_t LABEL_HAS_CHANGED = 659;
constexpr int16_t LABEL_WEAR_OFS = 660;
constexpr int16_t LABEL_CHANGED = 661;
constexpr int16_t HEADING_ALARM_HISTORY = 18;
constexpr int16_t HEADING_GCODE_ERRORS = 92;
constexpr int16_t HEADING_PROGRAM_LINE = 93;
constexpr int16_t HEADING_ALARM_VIEWER = 94;
constexpr int16_t HEADING_MESSAGE_HELP = 96;
constexpr const char* TEXT_SENDING_ALARMS = "SENDING ALARMS";  // no operator-text number of its own

// --- the ALARMS page ---

struct alarm_watch_rec {
  int16_t count;
  int16_t ready;
  int16_t view;
};
// Points into the screen_window_rec passed to draw_alarms_page, so that record must outlive its
// use here. While it is null the list view returns without painting.
window_rec* alarms_window;
// The values of the previous pass. When one of them differs from the current state, the whole
// frame is drawn again.
alarm_watch_rec alarm_watch;
// 0 means no key is waiting; -1 is set by a frame redraw and forces the view beneath it to paint
// in full.
int16_t alarms_pending_key;

// What a view showed at its last drawing. A pass without a key draws the view
// again only when the values it shows differ from these (bytes_differ), so
// the page costs nothing while it stands still. Cleared (not valid) whenever
// the window is built again.
constexpr int shown_words = 32;
struct view_shown_rec {
  int16_t valid;
  // The list view spends 4 words on its state and has 28 left for alarms; the history view spends
  // 5 and has 27 left for rows, enough for the 25 rows it is given.
  int16_t words[shown_words];
};
view_shown_rec list_view_shown;
view_shown_rec history_view_shown;
const char* alarm_title_shown;  // the title drawn last, null after the frame was drawn

// True when a pass with key 0 finds the view showing these values already;
// otherwise keeps them as the view's new drawing.
bool view_unchanged(view_shown_rec* shown, int16_t key, const int16_t* words) {
  // The whole array is compared, so callers must zero the words they do not use. A nonzero key
  // skips the comparison and leads to a drawing even when nothing changed.
  if (key == 0 && shown->valid && !bytes_differ(shown->words, words, sizeof shown->words)) return true;
  std::memcpy(shown->words, words, sizeof shown->words);
  shown->valid = -1;
  return false;
}

bool in_debug_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }

// The title font (17 x 10, style 1) and the description font (14 x 8) of the current character set.
font_select_rec* find_font(int32_t height, int32_t width, int32_t style) {
  font_query_rec q{};
  q.height = height;
  q.width = width;
  q.style = style;
  q.charset = get_font_charset();
  return find_best_font(&q);
}

// The history slot before s (side records lie one slot behind their entry).
int16_t slot_before(int16_t s) { return int16_t(s == 0 ? alarm_history_size - 1 : s - 1); }
int16_t slot_after(int16_t s) { return int16_t((s + 1) % alarm_history_size); }

// Two-digit years up to 96 are 20yy, above 19yy.
int32_t full_year(int32_t yy) { return yy <= 96 ? 2000 + yy : 1900 + yy; }

void format_history_date(int16_t slot, char* out, size_t size) {
  // Element 0 of the time and date records is not used here. The result has 20 characters with its
  // leading blank, which separates it from the description before it.
  format_string_n(out, size, " %02d:%02d:%02d %02d-%02d-%04d", alarm_history_time[slot][1], alarm_history_time[slot][2],
                  alarm_history_time[slot][3], alarm_history_date[slot][1], alarm_history_date[slot][2],
                  full_year(alarm_history_date[slot][3]));
}

// An unknown code gives an empty name, which the callers' %6s turns into six blanks, so the
// columns after it stay in place.
const char* offset_column_name(int16_t code) {
  switch (code) {
    case 2: return "length";
    case 4: return "width";
    case 6: return "X axis";
    case 7: return "Z axis";
    case 8: return "radius";
    default: return "";
  }
}

// The old value of a wear-offset record in the unit DIMENSIONING selects.
double offset_old_value(int16_t slot) {
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  // A stored 12345 reads as 12.345 on the mill with DIMENSIONING at 1 and as 1.2345 otherwise; on
  // the lathe it reads as 1.2345 and 0.12345.
  const double divisor = is_mill ? (metric ? 1000.0 : 10000.0) : (metric ? 10000.0 : 100000.0);
  return offset_change_old_values[slot] / divisor;
}

// --- help popups ---

struct help_line_rec {
  const char* text;
  const char* help;
  int16_t key;
};

// The count must fit both area->items and the uint8_t it is stored in; the callers here pass one
// to five lines.
void fill_help_popup(popup_items_rec* area, const char* title, const help_line_rec* lines, int count) {
  area->title = title;
  for (int i = 0; i < count; ++i) area->items[i] = {lines[i].text, lines[i].help, lines[i].key};
  area->count = uint8_t(count);
  area->x = 200;
  area->y = 100;
  area->width = 400;
  area->help_area = 1;
  area->help_rows = 3;
}

constexpr const char* HELP_PREVIOUS = "Press the up key to display any alarms not being shown.";
constexpr const char* HELP_NEXT = "Press the down key to move down the alarm history list.";

void fill_alarms_help(popup_items_rec* area) {
  static const help_line_rec lines[] = {
      {"Alarm Viewer                (Left Arrow)", "Press the Left Arrow to select the Alarm Viewer page.", KLEFT},
      {"Alarm History               (Right Arrow)", "Press the Right Arrow to select the Alarm History page.", KRIGHT},
  };
  fill_help_popup(area, get_label_text(LABEL_ALARM), lines, 2);
}

void fill_history_help(popup_items_rec* area) {
  static const help_line_rec lines[] = {
      {"Alarm History               (Left Arrow)", "Press the Left Arrow to select the main alarms page.", KLEFT},
      {"Alarms                      (Right Arrow)", "Press the Right Arrow to select the alarm viewer page.", KRIGHT},
      {"Previous Alarm              (Up Arrow)", HELP_PREVIOUS, KUP},
      {"Next Alarm                  (Down Arrow)", HELP_NEXT, KDOWN},
  };
  fill_help_popup(area, get_heading_text(HEADING_ALARM_HISTORY), lines, 4);
}

void fill_viewer_help(popup_items_rec* area) {
  static const help_line_rec lines[] = {
      {"Alarms                      (Right Arrow)", "Press the Right Arrow to select the main alarms page.", KRIGHT},
      {"Alarm History               (Left Arrow)", "Press the Left Arrow to select the Alarm History page.", KLEFT},
      {"Previous Alarm              (Up Arrow)", HELP_PREVIOUS, KUP},
      {"Next Alarm                  (Down Arrow)", HELP_NEXT, KDOWN},
      {"Search Alarm                (Alm # then Arrow Down)",
       "To find an alarm, enter an alarm number and them press the down arrow.", KDOWN},
  };
  fill_help_popup(area, get_heading_text(HEADING_ALARM_VIEWER), lines, 5);
}

void fill_messages_help(popup_items_rec* area) {
  static const help_line_rec lines[] = {
      {"Input Message",
       "Use the standard keys to input the message. To delete the text message use the delete key or cancel key.",
       KLEFT},
  };
  fill_help_popup(area, get_heading_text(HEADING_MESSAGE_HELP), lines, 1);
}

int16_t close_help_popup(int16_t) { return 0; }

void open_view_help(int16_t view) {
  // A view other than history or viewer gets the help of the main alarms page.
  popup_fill_fn fill = view == ALARM_VIEW_HISTORY ? fill_history_help
                       : view == ALARM_VIEW_VIEWER ? fill_viewer_help
                                                   : fill_alarms_help;
  open_popup(fill, close_help_popup, -1, 0);
}

bool draws_on(int16_t key, std::initializer_list<int16_t> keys) {
  // Keys 0 and below always go on: 0 so that view_unchanged can decide, -1 because the frame was
  // just redrawn. Cancel goes on too, since alarm_display_key sends it after a popup has closed
  // and the view must be repainted.
  if (key <= 0 || key == KCANCEL) return true;
  for (int16_t k : keys)
    if (k == key) return true;
  return false;
}

// True when the text's last character is a point.
bool ends_with_point(const char* text) {
  int32_t n = get_text_length(text);
  if (n == 0) return false;
  return is_wide_text(text) ? get_text_unit(text, size_t(n)) == u'.' : text[n - 1] == '.';
}

// Takes a 32-bit value so that sums such as cursor + 3 are limited before they are narrowed to 16
// bits.
int16_t clamp16(int32_t v, int32_t low, int32_t high) { return int16_t(v < low ? low : v > high ? high : v); }

// The entries of the ALARMS view, top to bottom: 100 or 102 first when they
// apply, then the alarm_page_cursor newest alarms, the older one first.
// Sound form: a cursor of 0 lists no alarm (never the slot past the list).
int16_t list_view_entries(int16_t* out) {
  int16_t n = 0;
  if (alarm_count == 0 && machine_ready.load()) {
    out[n++] = ALARM_NO_ALARM;
    return n;
  }
  if (!machine_ready.load()) out[n++] = ALARM_SERVOS_OFF;
  // With 5 alarms and a cursor of 2 this takes indices 3 and 4, so the newest alarm ends up at the
  // bottom.
  for (int16_t c = alarm_page_cursor; c > 0; --c) out[n++] = int16_t(alarm_list[alarm_count - c]);
  return n;
}

}  // namespace

// Returns 0 for a key it has taken and the key itself for one the caller may still handle. There
// is room for one key, so a second key before the next draw replaces the first.
int16_t alarms_page_key(int16_t key) {
  if ((key >= 128 && key <= 132) || key == KZORIG || key == KWRITE || key == KCANCEL || (key >= 201 && key <= 203)) {
    alarms_pending_key = key;
    return 0;
  }
  if (key == KHELP) {
    alarms_pending_key = key;
    // With a popup already open, the help key is both stored for the draw function and handed back
    // to the caller.
    return get_popup_depth() == 0 ? 0 : key;
  }
  return key;
}

void draw_alarms_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn) {
    // Texts in colour 0 over the page's background (the views give no colour of their own).
    create_window(w, get_label_text(LABEL_ALARM), 0, 0, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(w, 1);
    alarms_window = w;
    list_view_shown.valid = 0;
    history_view_shown.valid = 0;
    alarm_title_shown = nullptr;
  }
  // Sampled before the view runs, so that a page switch made by the key below still counts as a
  // difference in the next pass.
  alarm_watch_rec now{alarm_count, machine_ready.load(), alarm_page_view};
  // The update view is left out, so its screen is not overwritten by this page's frame.
  if (alarm_page_view != ALARM_VIEW_UPDATE &&
      (rec->redraw || now.count != alarm_watch.count || now.ready != alarm_watch.ready || now.view != alarm_watch.view)) {
    set_window_highlight(w, page_frame_colour(), page_background(PAGE_ALARM));
    draw_window(w, -1);
    // Replaces a key that was waiting. The -1 passes draws_on and view_unchanged, so the view
    // repaints the area that draw_window has just covered.
    alarms_pending_key = -1;
    alarm_title_shown = nullptr;
  }
  // Set in each pass because the list view keeps the background among its compared values: a
  // colour change alone is then enough to redraw it.
  set_window_background(w, page_background(PAGE_ALARM));
  // The area is given in character cells: columns 2 to 76 and rows 3 to 28, with row 28 used for
  // the footer of the history and viewer.
  int16_t view = alarm_display_key(alarms_pending_key, 2, 3, 76, 28);
  const char* title = view == ALARM_VIEW_LIST      ? get_label_text(LABEL_ALARM)
                      : view == ALARM_VIEW_HISTORY ? get_label_text(LABEL_ALARM_HISTORY_TITLE)
                      : view == ALARM_VIEW_VIEWER  ? get_label_text(LABEL_ALARM_VIEWER_TITLE)
                                                   : nullptr;
  // Titles are compared by pointer, not by content. The pending key is still needed here, which is
  // why it is cleared at the end of the function.
  if (title && (title != alarm_title_shown || alarms_pending_key != 0)) draw_window_field_text(w, 8, 6, title, 200, 0);
  alarm_title_shown = title;
  // The record as refreshed before the view ran: a view changed by this key
  // makes the next pass redraw the page whole.
  alarm_watch = now;
  alarms_pending_key = 0;
}

int16_t alarm_display_key(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (get_popup_depth() > 0) {
    int16_t result = handle_popup_key(key);
    if (get_popup_depth() > 0) return alarm_page_view;
    // The popup has closed with this key. A result of 0 becomes KCANCEL, which makes the view
    // below repaint what the popup covered.
    key = result ? result : KCANCEL;
  }
  if (key == KHELP) {
    open_view_help(alarm_page_view);
    // The view must not see the help key; it runs as in a pass without a key.
    key = 0;
  }
  switch (alarm_page_view) {
    // The list view works in pixels and the other two in cells, hence 8 by 14 pixels per cell: 2,
    // 3, 76, 28 become 16, 42, 608, 392.
    case ALARM_VIEW_LIST: draw_alarm_list_view(key, left * 8, top * 14, right * 8, bottom * 14); break;
    case ALARM_VIEW_HISTORY: draw_alarm_history_view(key, left, top, right, bottom); break;
    case ALARM_VIEW_VIEWER: draw_alarm_viewer(key, left, top, right, bottom); break;
    // While updating, the key belongs to the updater, so the arrows cannot switch pages from here.
    // The view is read again after the step, which may have changed it.
    default: run_updater_step(key); return alarm_page_view;
  }
  // The three views are numbered 0 to 2 and form a circle: left from 0 leads to 2, and right from
  // 2 leads to 0. The new view is painted in the next pass, when alarm_watch shows the change.
  if (key == KLEFT || key == KRIGHT) {
    if (key == KLEFT)
      alarm_page_view = int16_t(alarm_page_view == 0 ? 2 : alarm_page_view - 1);
    else
      alarm_page_view = int16_t(alarm_page_view == 2 ? 0 : alarm_page_view + 1);
    viewer_take_newest = -1;
    // Sound form: the history opens on its last page, the newest entry on
    // the last row under the ones before it, rather than alone at the top.
    if (alarm_page_view == ALARM_VIEW_HISTORY) alarm_history_view = last_history_page_start(int16_t(bottom - top));
  } else if (key == KWRITE) {
    run_alarm_page_command();
    clear_input_line();
  }
  return alarm_page_view;
}

// Returns true when the word was recognised, even if the model change was then refused because the
// axes are powered. It reads input_line, so the caller must clear the line afterwards, not before.
bool run_update_or_model_word(bool update_word) {
  if (update_word) {
    begin_updater_mode();
    alarm_page_view = ALARM_VIEW_UPDATE;
    updater_state = updater_start;
    clear_viewport();
    return true;
  }
  // This lookup decides whether the line names a model at all; the result of the second one, made
  // with 1, is what clear_all_memory receives.
  if (find_model_name(input_line, 0) <= 0) return false;
  // The model's factory values replace the whole machine set-up: never while
  // the axes are powered.
  if (machine_ready.load())
    show_message(get_message_text(MESSAGE_SERVO_IS_ON), -1);
  else
    clear_all_memory(find_model_name(input_line, 1));
  return true;
}

#ifdef ZELK_MILL
// The MILL reads each word at the start of the line; the LATHE has its own
// (src/lathe/control/alarm_pages_lathe.cpp).
void run_alarm_page_command() {
  // Matches the beginning of the line, so text after the word does not stop it from being
  // recognised.
  auto starts_with = [](const char* word) { return std::strncmp(input_line, word, std::strlen(word)) == 0; };
  if (get_setting(SETTING_PARAMETER_LOCK) == 0) {
    // The two longer words are tested first because TRAVO is the beginning of both; tested
    // earlier, it would catch them and toggle the mode instead of setting it.
    if (starts_with("TRAVOON")) {
      debug_display_mode = DEBUG_DISPLAY_MODE_ON;
      return clear_input_line();
    }
    if (starts_with("TRAVOOFF")) {
      debug_display_mode = 0;
      return clear_input_line();
    }
    if (starts_with("TRAVO")) {
      debug_display_mode = int16_t(debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 0 : DEBUG_DISPLAY_MODE_ON);
      return clear_input_line();
    }
  }
  // A line that switched the debug mode has already returned, so an update or model word has to be
  // entered as a line of its own.
  if (in_debug_mode() && input_line_length > 0) {
    run_update_or_model_word(starts_with("UPDATE"));
  }
  clear_input_line();
}
#endif

void draw_alarm_list_view(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  switch (key) {
    // The cursor is the number of newest alarms listed, not a position, so up raises it to bring
    // in older ones. With 5 alarms and a cursor of 2, page up gives 5 and page down gives 0.
    case KUP: alarm_page_cursor = clamp16(alarm_page_cursor + 1, 0, alarm_count); break;
    case KDOWN: alarm_page_cursor = clamp16(alarm_page_cursor - 1, 0, alarm_count); break;
    case KPUP: alarm_page_cursor = clamp16(alarm_page_cursor + 3, 0, alarm_count); break;
    case KPDOWN: alarm_page_cursor = clamp16(alarm_page_cursor - 3, 0, alarm_count); break;
    // Clamped without a cursor key too, because alarms may have been cleared since the last pass
    // and list_view_entries would otherwise index before the start of alarm_list.
    default: alarm_page_cursor = clamp16(alarm_page_cursor, 0, alarm_count); break;
  }
  if (!draws_on(key, {KUP, KDOWN, KPUP, KPDOWN})) return;
  window_rec* w = alarms_window;
  if (!w) return;

  font_select_rec* title_font = find_font(17, 10, 1);
  font_select_rec* text_font = find_font(14, 8, 1);
  const int16_t title_height = 17, text_height = 14;
  const int16_t width = int16_t(right - left);

  int16_t entries[alarm_list_size + 1];
  int16_t count = list_view_entries(entries);
  // Everything that changes the picture belongs here: the debug mode alters the numbers shown, and
  // the language generation alters the texts. A value left out would not cause a redraw.
  int16_t shown[shown_words] = {count, in_debug_mode(), int16_t(w->background), int16_t(language_generation)};
  for (int16_t i = 0; i < count && 4 + i < shown_words; ++i) shown[4 + i] = entries[i];
  if (view_unchanged(&list_view_shown, key, shown)) return;
  int16_t y = top;
  for (int16_t i = 0; i < count; ++i) {
    int16_t n = entries[i];
    if (!in_debug_mode()) {
      // Outside the debug mode, numbers below 100 are shown as 500 and those above 2000 as 200,
      // with the matching text. Just the local copy changes; alarm_list keeps the real number.
      if (n < 100) n = 500;
      else if (n > 2000) n = 200;
    }
    const char* text = get_alarm_text(n, 0, 0);
    const char* description = next_text_piece(text);
    if (alarm_count > 0) {
      // Rounds up at 8 pixels a character: 100 characters in a width of 592 give (800 + 591) / 592
      // = 2 lines. It is an estimate for the fit test; the real height comes from the wrapped
      // drawing below.
      int32_t lines = width > 0 ? (get_text_length(description) * 8 + width - 1) / width : 0;
      if (y + title_height + 2 + lines * text_height > bottom) break;  // it does not fit: the list stops
    }
    char title[160];
    if (n == ALARM_NO_ALARM)
      format_string(title, "     %s", text);
    else
      format_string(title, "%4d %s", n, text);
    // The font selection outlasts this function, so the one found here is put back after each
    // alarm.
    font_select_rec* previous = select_font(title_font);
    draw_window_field_text(w, left, y, title, width, 0);
    select_font(text_font);
    y = int16_t(y + title_height + 2);
    y = int16_t(y + draw_window_wrapped_text(w, left, y, width, 200, description, 0));
    restore_font(previous);
    y = int16_t(y + 10);
  }
  // The rest of the view down to its bottom, in the window's background.
  if (y < bottom) {
    uint8_t previous = set_foreground(uint8_t(w->background));
    fill_rect_foreground(int16_t(w->client_x0 + left), int16_t(w->client_y0 + y), int16_t(w->client_x0 + right),
                         int16_t(w->client_y0 + bottom));
    set_foreground(previous);
  }
}

// Walks back from the newest slot by at most rows - 1 steps. With 25 rows and the newest entry in
// slot 30 the page starts at slot 6; it starts later if an empty slot comes first.
int16_t last_history_page_start(int16_t rows) {
  const int16_t newest = alarm_history_index;
  if (newest < 0 || newest >= alarm_history_size) return 0;
  int16_t s = newest;
  for (int16_t shown = 1; shown < rows; ++shown) {
    int16_t previous = slot_before(s);
    // Stops at the first unused slot or, in a full ring shorter than the page, on coming round to
    // the newest again.
    if (alarm_history[previous] == 0 || previous == newest) break;
    s = previous;
  }
  return s;
}

void draw_alarm_history_view(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const int16_t newest = alarm_history_index;
  // One row less than the view shows, so a page step keeps one line of the old page in sight: 25
  // rows move by 24.
  const int16_t page = int16_t(bottom - 1 - top);
  // A reference to the shared start slot, so a move made by a key lasts into later passes.
  int16_t& view = alarm_history_view;
  switch (key) {
    case KUP: {
      int16_t s = slot_before(view);
      // An empty slot marks the end of a partly filled ring, the newest slot the end of a full
      // one; either leaves the view where it is.
      if (alarm_history[s] != 0 && s != newest) view = s;
      break;
    }
    case KDOWN:
      if (view != newest) view = slot_after(view);
      break;
    case KPUP: {
      int16_t s = view == newest ? slot_before(newest) : view;
      for (int16_t i = 0; i < page; ++i) {
        int16_t previous = slot_before(s);
        if (alarm_history[previous] == 0) break;
        // A full ring has no empty slot to stop at. Meeting the newest slot here means that the
        // one after it, the oldest entry, has been reached.
        if (previous == newest) {
          s = slot_after(newest);
          break;
        }
        s = previous;
      }
      view = s;
      break;
    }
    case KPDOWN:
      for (int16_t i = 0; i < page && view != newest; ++i) view = slot_after(view);
      break;
    default:
      if (!draws_on(key, {})) return;
  }
  if (view < 0 || view >= alarm_history_size) view = 0;

  // The entries of the rows, from the view to the newest slot.
  int16_t shown[shown_words] = {view, newest, clock_present, int16_t(get_setting(SETTING_DIMENSIONING)),
                                int16_t(language_generation)};
  // Starts at word 5, behind the values above, and ends with the newest slot. The slots after it
  // hold older entries that are not on the screen.
  for (int16_t i = 0, s = view; i < bottom - top && 5 + i < shown_words; ++i, s = slot_after(s)) {
    shown[5 + i] = alarm_history[s];
    if (s == newest) break;
  }
  if (view_unchanged(&history_view_shown, key, shown)) return;

  char text[128];
  int16_t s = view;
  bool past_newest = false;
  for (int16_t row = top; row < bottom; ++row) {
    if (past_newest) {
      // The whole row as an entry fills it, date and time included, so no
      // digit of an earlier line is left behind.
      print_text_field("", history_row_cells, left, row, 0, 0);
      continue;
    }
    int16_t entry = alarm_history[s];
    print_text_field(" ", 1, left, row, 0, 0);
    if (entry != 0) format_string(text, "%4d", entry);
    else text[0] = 0;
    print_text_field(text, 4, int16_t(left + 1), row, s == newest ? 1 : 0, 0);
    print_text_field(" ", 1, int16_t(left + 5), row, 0, 0);
    // The details of a change lie one slot behind its entry; for an entry in slot 0 they are in
    // the last slot of the ring.
    int16_t side = slot_before(s);
    // Without a clock, parameter and wear-offset changes are shown with their plain alarm text and
    // no details.
    if (entry == HISTORY_PARAMETER_CHANGED && clock_present) {
      print_text_field(get_label_text(LABEL_PAR_NO), 8, int16_t(left + 6), row, 0, 0);
      format_string(text, "%4d", param_change_numbers[side]);
      print_text_field(text, 4, int16_t(left + 14), row, 0, 0);
      print_text_field(get_label_text(LABEL_HAS_CHANGED), 23, int16_t(left + 18), row, 0, 0);
      format_string(text, "%11ld     ", param_change_old_values[side]);
      print_text_field(text, 12, int16_t(left + 41), row, 0, 0);
      // The description ends where the date begins, as on every other row.
      print_text_field("", 3, int16_t(left + 53), row, 0, 0);
    } else if (entry == HISTORY_WEAR_OFFSET_CHANGED && clock_present) {
      // The fields overlap by one cell, so their order matters: this one covers cells 6 to 14 and
      // the number then starts at 14. Likewise the column name ends at 25, where the next label
      // begins.
      print_text_field(get_label_text(LABEL_WEAR_OFS), 9, int16_t(left + 6), row, 0, 0);
      format_string(text, "%3d", offset_change_numbers[side]);
      print_text_field(text, 3, int16_t(left + 14), row, 0, 0);
      format_string(text, " %6s", offset_column_name(offset_change_columns[side]));
      print_text_field(text, 8, int16_t(left + 18), row, 0, 0);
      print_text_field(get_label_text(LABEL_CHANGED), 19, int16_t(left + 25), row, 0, 0);
      format_string(text, get_setting(SETTING_DIMENSIONING) == 1 ? "%8.3f " : "%8.4f ", offset_old_value(side));
      print_text_field(text, 12, int16_t(left + 44), row, 0, 0);
    } else if (entry != 0) {
      print_text_field(get_alarm_text(entry, int16_t(right - 24), 0), 50, int16_t(left + 6), row, 0, 0);
    } else {
      print_text_field("", 50, int16_t(left + 6), row, 0, 0);
    }
    if (entry != 0 && clock_present) format_history_date(s, text, sizeof text);
    else text[0] = 0;
    // Printed even when empty, so that the date of an entry shown here before is wiped.
    print_text_field(text, 21, int16_t(left + 56), row, 0, 0);
    if (s == newest) past_newest = true;
    s = slot_after(s);
  }
  print_text_field(get_label_text(LABEL_HISTORY_FOOTER), 72, left, bottom, 0, 0);
}

void draw_alarm_viewer(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  bool redraw = false;
  switch (key) {
    case KUP:
      // With text on the input line the arrow does not step. A number in range was already taken
      // by an earlier keyless pass, so after typing 250 the down arrow clears the line and shows
      // 250, not 251.
      if (input_line_length > 0) clear_input_line();
      else if (viewer_alarm_number > 101) --viewer_alarm_number;
      redraw = true;
      break;
    case KDOWN:
      if (input_line_length > 0) clear_input_line();
      else ++viewer_alarm_number;
      if (viewer_alarm_number > 999) viewer_alarm_number = 999;
      redraw = true;
      break;
    case KWRITE:
      if (input_line_length > 0) clear_input_line();
      redraw = true;
      break;
    // -1 arrives after the frame was drawn and KCANCEL after a popup closed; both need the
    // contents painted again.
    case -1:
    case KCANCEL: redraw = true; break;
    default: {
      int16_t typed = get_input_line_number();
      if (typed > 10000) typed = fold_alarm_number(typed);
      if (typed >= 101 && typed <= 999) {
        viewer_alarm_number = typed;  // the arrow key that follows draws it
      } else if (viewer_take_newest) {
        int16_t newest = alarm_history[alarm_history_index];
        // An entry outside the range leaves viewer_take_newest set, so later passes try again
        // until one fits.
        if (newest >= 101 && newest <= 999) {
          viewer_alarm_number = newest;
          viewer_take_newest = 0;
          redraw = true;
        }
      }
      break;
    }
  }
  if (!redraw || viewer_alarm_number < 101 || viewer_alarm_number > 999) return;

  print_text_field(get_label_text(LABEL_VIEWER_FOOTER), int16_t(right - left), left, bottom, 0, 0);
  // The rows are blanked before the title and description are written, since the new text may be
  // shorter than the old.
  for (int16_t row = top; row < bottom; ++row) print_text_field("", int16_t(right - left), left, row, 0, 0);
  const int16_t n = viewer_alarm_number;
  const bool valid = is_valid_alarm_number(n) != 0;
  const char* text = valid ? get_alarm_text(n, 0, 0) : get_message_text(MESSAGE_UNDEFINED);
  char title[200];
  format_string(title, "%d %s", n, text);
  print_text_field(title, int16_t(right - left), left, top, 0, 0);
  if (!valid) return;

  // The description pieces joined: two blanks after a piece that ends with '.', else one.
  static char joined[3072 * 2 + 4];
  joined[0] = 0;
  int32_t length = 0;
  // The pieces follow one another in memory behind the title, and an empty piece ends the walk.
  for (const char* piece = next_text_piece(text); get_text_length(piece) > 0; piece = next_text_piece(piece)) {
    int32_t piece_length = get_text_length(piece);
    if (length > 0) {
      const char* blanks = ends_with_point(joined) ? "  " : " ";
      append_string_bounded(joined, blanks, 3071 - length);
      length = get_text_length(joined);
    }
    // The last piece is cut to the room that is left, so the text never exceeds 3071 characters.
    if (length + piece_length > 3071) piece_length = 3071 - length;
    append_string_bounded(joined, piece, piece_length);
    length = get_text_length(joined);
    if (length >= 3071) break;
  }
  draw_wrapped_text(left, int16_t(top + 1), right, int16_t(bottom - 1), 1, joined);
}

// --- the MESSAGES page ---

namespace {

window_rec gcode_errors_window;
int16_t messages_pending_key;
// The record as last seen by messages_page_draw; a difference from gcode_error_record triggers a
// redraw.
char gcode_error_drawn[100];
// Replaced by (width - 20) / 10 when the page's window is built. It must stay above 0, because the
// row calculations divide by it.
int16_t message_line_chars = 61;

// Row r of the note spans [row_start, row_end); the last row may be short.
int16_t row_start(int16_t r, int16_t line) { return int16_t(r * line); }
// With 61 characters a row and a note of 640, row 10 runs from 610 to 640 rather than to 671.
int16_t row_end(int16_t r, int16_t line) {
  int32_t end = int32_t(r + 1) * line;
  return int16_t(end > message_area_size ? message_area_size : end);
}
int16_t row_of(int16_t position, int16_t line) { return int16_t(position / line); }

// Splits the record into up to 7 characters before the first parenthesis, up to 10 from the
// parenthesis on, and the rest of the line. "N12(34)G01 X5" gives "N12", "(34)" and "G01 X5";
// without a parenthesis the last two stay empty.
void draw_gcode_errors(window_rec* w) {
  draw_window(w, -1);
  draw_window_field_text(w, 7, 1, get_heading_text(HEADING_GCODE_ERRORS), 300, 0);
  draw_window_field_text(w, 7, 15, get_heading_text(HEADING_PROGRAM_LINE), 300, 0);
  if (gcode_error_record[0] == 0) return;
  char part[100];
  int i = 0, n = 0;
  for (; i < 100 && gcode_error_record[i] && gcode_error_record[i] != '(' && n < 7; ++i) part[n++] = gcode_error_record[i];
  part[n] = 0;
  draw_window_field_text(w, 7, 29, part, 15 * 8, 0);
  while (i < 100 && gcode_error_record[i] && gcode_error_record[i] != '(') ++i;
  n = 0;
  if (i < 100 && gcode_error_record[i] == '(') {
    for (; i < 100 && gcode_error_record[i] && n < 10; ++i) {
      part[n++] = gcode_error_record[i];
      if (gcode_error_record[i] == ')') {
        ++i;
        break;
      }
    }
  }
  part[n] = 0;
  draw_window_field_text(w, 160, 29, part, 10 * 8, 0);
  n = 0;
  for (; i < 100 && gcode_error_record[i] && gcode_error_record[i] != '\r' && gcode_error_record[i] != '\n' && n < 78; ++i)
    part[n++] = gcode_error_record[i];
  part[n] = 0;
  draw_window_field_text(w, 7, 44, part, 78 * 8, 0);
}

}  // namespace

int16_t messages_page_key(int16_t key) {
  // The handle is polled just when no key arrived, so a real key takes precedence over it.
  if (key == 0) key = poll_handle_as_cursor_key();
  if ((key >= 128 && key <= 133) || key == KDELETE || key == KWRITE || key == KCANCEL || (key >= 32 && key <= 126)) {
    messages_pending_key = key;
    return 0;
  }
  if (key == KHELP) {
    messages_pending_key = key;
    return get_popup_depth() == 0 ? 0 : key;
  }
  return key;
}

// Returns -1 when the key changed the note or moved the cursor, which makes the page redraw, and 0
// when the key was not used. The line length must be the one used for drawing, or rows and cursor
// would not match the screen.
int16_t edit_message_area(int16_t key, int16_t line) {
  if (line <= 0) return 0;
  int32_t cursor = message_cursor;
  char* note = message_area;
  if (key >= 32 && key <= 126) {
    // Typing overwrites the character under the cursor; nothing is shifted to make room.
    note[cursor] = char(key);
    cursor = cursor == message_area_size - 1 ? 0 : cursor + 1;
  } else {
    switch (key) {
      case KLEFT: --cursor; break;
      case KRIGHT: ++cursor; break;
      case KUP: cursor -= line; break;
      case KDOWN:
      case KWRITE: cursor += line; break;
      case KHOME: cursor = 0; break;
      case KEND: cursor = message_area_size - 1; break;
      case KDELETE: {
        // The cursor's row goes; the rows after it move up and blanks fill the end.
        int16_t r = row_of(int16_t(cursor), line);
        // With 61 characters a row, deleting row 2 moves everything from 183 down to 122 and
        // blanks the last 61 characters. In a short last row nothing moves and just that row is
        // blanked.
        int16_t from = row_end(r, line), to = row_start(r, line);
        int16_t gap = int16_t(from - to);
        std::memmove(note + to, note + from, size_t(message_area_size - from));
        std::memset(note + message_area_size - gap, ' ', size_t(gap));
        break;
      }
      case KCANCEL: {
        // With a popup open, cancel is meant for the popup, so the note stays as it is and
        // messages_page_draw passes the key on.
        if (get_popup_depth() > 0) return 0;
        // The character before the cursor goes (before row 0: the last
        // character of the note); the rest of its row moves left.
        int16_t p = int16_t(cursor == 0 ? message_area_size - 1 : cursor - 1);
        // The shift ends with the row: for p = 5 and 61 characters a row, 6 to 60 move to 5 to 59
        // and 60 becomes blank. Later rows keep their columns.
        int16_t end = row_end(row_of(p, line), line);
        std::memmove(note + p, note + p + 1, size_t(end - p - 1));
        note[end - 1] = ' ';
        --cursor;
        break;
      }
      default: return 0;
    }
  }
  // Leaving the note does not keep the column: down from 600 with a row of 61 gives 661 and goes
  // to 0, and up from 10 gives -51 and goes to the last character.
  if (cursor > message_area_size - 1) cursor = 0;
  if (cursor < 0) cursor = message_area_size - 1;
  message_cursor = int16_t(cursor);
  return -1;
}

void messages_page_draw(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const int16_t width = desc_width(rec->desc), height = desc_height(rec->desc);
  if (!rec->drawn) {
    create_window(w, "", 0, 0, 0, 0, width, height);
    set_window_opaque_text(w, 1);
    // The error window is the lowest 87 pixels of the page and overlaps the page's own window.
    create_window(&gcode_errors_window, get_heading_text(HEADING_GCODE_ERRORS), 0, 0, 0, int16_t(height - 87), width, 87);
    set_window_opaque_text(&gcode_errors_window, 1);
    message_line_chars = int16_t((width - 20) / 10);
  }
  const int16_t line = message_line_chars;
  bool error_changed = std::memcmp(gcode_error_drawn, gcode_error_record, sizeof gcode_error_drawn) != 0;
  std::memcpy(gcode_error_drawn, gcode_error_record, sizeof gcode_error_drawn);

  int16_t key = messages_pending_key;
  messages_pending_key = 0;
  // The edit runs before the cursor position is worked out, so the cursor is drawn where the key
  // has moved it.
  bool edited = key != KHELP && key != 0 && edit_message_area(key, line) != 0;
  // The grid is 10 by 17 pixels per character with its origin at 10, 30, the same as for the rows
  // below. Position 63 with 61 characters a row is column 2 of row 1, at 30, 47.
  const int16_t cursor_x = int16_t((message_cursor % line) * 10 + 10);
  const int16_t cursor_y = int16_t((message_cursor / line) * 17 + 30);

  if (key == KHELP) {
    if (get_popup_depth() > 0) handle_popup_key(key);
    else open_popup(fill_messages_help, close_help_popup, -1, 0);
  } else if (get_popup_depth() > 0 && key != 0) {
    handle_popup_key(key);
  }
  if (error_changed || rec->redraw || edited) {
    set_window_highlight(w, page_frame_colour(), 255);
    draw_window(w, -1);
    font_select_rec* previous = select_font(find_font(17, 10, 1));
    draw_window_field_text(w, 7, 4, get_label_text(LABEL_MESSAGES), 200, 0);
    // The note on its character grid, row by row (it ends at 640 characters).
    char row_text[128];
    for (int16_t r = 0; row_start(r, line) < message_area_size; ++r) {
      int16_t start = row_start(r, line), end = row_end(r, line);
      int16_t n = int16_t(end - start < 127 ? end - start : 127);
      std::memcpy(row_text, message_area + start, size_t(n));
      // A zero byte in the note would end the row's text early, so it is shown as a blank; the
      // note itself is not changed.
      for (int16_t i = 0; i < n; ++i)
        if (row_text[i] == 0) row_text[i] = ' ';
      row_text[n] = 0;
      draw_window_field_text(w, 10, int16_t(30 + r * 17), row_text, int16_t(line * 10), 0);
    }
    restore_font(previous);
    // Drawn after the page's window, which would otherwise cover it.
    set_window_highlight(&gcode_errors_window, page_frame_colour(), 255);
    draw_gcode_errors(&gcode_errors_window);
  }
  draw_blinking_cursor(w, cursor_x, cursor_y, 0);
}

// --- the alarm-history transfer text ---

int16_t format_alarm_history_line(int16_t slot, char* out) {
  int16_t entry = alarm_history[slot];
  if (entry == 0) {
    out[0] = 0;
    return 0;
  }
  char description[128];
  int16_t side = slot_before(slot);
  if (entry == HISTORY_PARAMETER_CHANGED) {
    format_string(description, "Par No.%4d has changed.  Val was %11ld        ", param_change_numbers[side],
                  param_change_old_values[side]);
  } else if (entry == HISTORY_WEAR_OFFSET_CHANGED) {
    bool metric = get_setting(SETTING_DIMENSIONING) == 1;
    format_string(description, metric ? "Wear ofs %3d %6s changed.  Val was %8.3f    " : "Wear ofs %3d %6s changed.  Val was %8.4f    ",
                  offset_change_numbers[side], offset_column_name(offset_change_columns[side]),
                  offset_change_old_values[side] / (metric ? 1000.0 : 10000.0));
  } else {
    const char* text = get_alarm_text(entry, 0, 0);
    // The line is built from single-byte characters, so a wide text is replaced by a fixed phrase.
    copy_string_bounded(description, is_wide_text(text) ? "Alarm Message " : text, 52);
    description[52] = 0;
  }
  // Columns 6-57 hold the description, cut or padded to 52 characters.
  size_t length = std::strlen(description);
  if (length > 52) length = 52;
  for (size_t i = length; i < 52; ++i) description[i] = ' ';
  description[52] = 0;
  char date[32];
  // Without a clock a fixed date of the same 20 characters fills the columns, so the line keeps
  // its length.
  if (clock_present) format_history_date(slot, date, sizeof date);
  else std::strcpy(date, " 12:00:00 01-01-1970");
  // One blank, four digits, one blank, 52 characters of description and 20 of date make 78
  // characters for a number of up to four digits.
  format_string_n(out, alarm_history_line_size, " %4d %s%s", entry, description, date);
  return int16_t(std::strlen(out));
}

int16_t send_alarm_history(int16_t destination) {
  show_message(TEXT_SENDING_ALARMS, -1);
  // Destination 0 goes to disk and other values to the serial line. Both writers report success as
  // 0, which becomes true here.
  auto write = [destination](const char* text) -> bool {
    return (destination == 0 ? write_disk_line(text) : write_line_rs232(text)) == 0;
  };
  char line[alarm_history_line_size];
  format_string(line, "Alarm History for Machine:   %6ld ", get_setting(SETTING_SERIAL_NUMBER));
  if (!write(line)) return -1;
  int16_t newest = alarm_history_index;
  if (newest >= 0 && newest < alarm_history_size) {
    int16_t s = newest;
    // The newest slot is both start and end, so the test has to come after the body for the ring
    // to be walked once. Unused slots format to length 0 and are skipped.
    do {
      if (format_alarm_history_line(s, line) > 0 && !write(line)) return -1;
      s = slot_before(s);
    } while (s != newest);
  }
  if (!write("End Alarm History")) return -1;
  // Sent after the end line of the alarm history, and its outcome does not affect the result
  // returned here.
  send_cabinet_temperature_history(destination);
  return 0;
}

// Sound form: the transfer's start and end count like its lines, so a send
// that could not open or close its frame is not reported done.
int16_t send_alarm_history_rs232() {
  // The conditions are tried in order: if the start fails no line is sent, and if a line fails the
  // end is not sent.
  if (send_transfer_start(DEST_RS232) != 0 || send_alarm_history(DEST_RS232) != 0 ||
      send_transfer_end(DEST_RS232) != 0) {
    show_message(get_message_text(MESSAGE_RS232_ABORT), -1);
    return -1;
  }
  show_message(get_message_text(MESSAGE_SERIAL_SEND_DONE), -1);
  return 0;
}

// Puts the shared and page-local state back to its initial values. The window pointers and records
// are cleared as well, so each page needs a pass with rec->drawn unset to build its windows again.
void reset_alarm_pages_words() {
  alarm_page_view = 0;
  viewer_alarm_number = 100;
  viewer_take_newest = 0;
  message_cursor = 0;
  std::memset(gcode_error_record, 0, sizeof gcode_error_record);
  alarms_window = nullptr;
  alarm_watch = {};
  alarms_pending_key = 0;
  list_view_shown = {};
  history_view_shown = {};
  alarm_title_shown = nullptr;
  gcode_errors_window = {};
  messages_pending_key = 0;
  std::memset(gcode_error_drawn, 0, sizeof gcode_error_drawn);
  message_line_chars = 61;
}
