// REAL-TIME CLOCK: the page's drawing pass, which redraws only when the date
// or the time text changed (checked at most every 25 ticks), and WRITE, which
// hands the input line to the clock's date and time setters.
#include "pages/clock_page.h"

#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "screen/fonts.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Shows the date and time and lets the operator set them, with keys and drawing kept apart.
// filter_clock_key parks a key in clock_pending_key, and the next draw_clock_page acts on it, in
// the open popup or on the page itself. The same pass compares a fresh snapshot in clock_texts
// with clock_texts_shown, the snapshot of the last drawing, and paints only on a difference or a
// full redraw.
clock_texts_rec clock_texts;
clock_texts_rec clock_texts_shown;
int32_t clock_next_snapshot_tick;
int16_t clock_date_changed;
int16_t clock_time_changed;
int16_t clock_full_redraw;
int16_t clock_pending_key;

namespace {

constexpr int16_t KEY_HELP_SET_DATE = 29;
constexpr int16_t KEY_HELP_SET_TIME = 30;
constexpr int16_t HELP_LINE_SET_DATE = 20;
constexpr int16_t HELP_LINE_SET_TIME = 21;
constexpr int16_t COLOUR_TITLE = 0;
constexpr int16_t COLOUR_CLOCK = 192;
constexpr int16_t snapshot_ticks = 25;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

// text in the font of the query, centred in a field of width pixels at (x, y).
void draw_in_font(window_rec* win, int16_t x, int16_t y, const char* text, int16_t width, const font_query_rec& query) {
  // Without a matching font the text is drawn in the one already selected, and there is nothing to
  // restore.
  font_select_rec* font = find_font_for_charset(&query);
  font_select_rec* previous = font ? select_font(font) : nullptr;
  draw_window_field_text(win, x, y, text, width, FIELD_CENTRE);
  if (font) restore_font(previous);
}

void set_clock_from_input_line() {
  if (input_line_length == 0) {
    show_message(get_message_text(MESSAGE_NO_INPUT), 0);
    return;
  }
  // Each setter takes what it can read and refuses while servo power is on.
  set_date_from_text(input_line_length, input_line);
  // Both setters get the same text, so it must still be in the input line here; clearing comes
  // after both, whether or not they accepted it.
  set_time_from_text(input_line_length, input_line);
  clear_input_line();
  clock_next_snapshot_tick = now();  // the new date or time shows at this pass
}

}  // namespace

int16_t filter_clock_key(int16_t key) {
  switch (key) {
    case KUP: case KDOWN: case KWRITE: case KCANCEL:
      // There is one slot, so a second key before the next pass replaces the first. Returning 0
      // marks the key as used.
      clock_pending_key = key;
      return 0;
    case KHELP:
      // With a popup open, HELP is passed on instead of being kept for this page.
      if (get_popup_depth() > 0) return key;
      clock_pending_key = key;
      return 0;
    default: return key;
  }
}

void snapshot_clock_texts() {
  // The signed difference stays right when the tick counter wraps: at tick 2147483640 the next
  // snapshot is due at -2147483631, and the difference is still -25, so it waits.
  if (int32_t(uint32_t(now()) - uint32_t(clock_next_snapshot_tick)) < 0) return;
  clock_next_snapshot_tick = int32_t(uint32_t(now()) + snapshot_ticks);
  format_current_date(clock_texts.date);
  format_current_time(clock_texts.time);
  if (std::strcmp(clock_texts.date, clock_texts_shown.date) != 0) clock_date_changed = -1;
  if (std::strcmp(clock_texts.time, clock_texts_shown.time) != 0) clock_time_changed = -1;
}

void draw_clock_texts(window_rec* win) {
  set_window_colour(win, COLOUR_TITLE);
  const font_query_rec title = {17, 10, 1, {0, 0, 0}, 0};
  draw_window_centred_text(win, 13, get_message_text(MESSAGE_REAL_TIME_CLOCK), &title);
  char date[clock_date_text_size], time[clock_time_text_size];
  format_current_date(date);
  format_current_time(time);
  const font_query_rec large = {20, 12, 1, {0, 0, 0}, 0};
  // Centres the 160-pixel field: a client area 640 pixels wide gives x = 240.
  const int16_t x = int16_t((win->client_x1 - win->client_x0 + 1) / 2 - 80);
  set_window_colour(win, COLOUR_CLOCK);
  draw_in_font(win, x, 120, date, 160, large);
  draw_in_font(win, x, 150, time, 160, large);
}

void fill_clock_help(popup_items_rec* a) {
  a->title = get_message_text(MESSAGE_REAL_TIME_CLOCK);
  a->x = 200;
  a->y = 50;
  a->width = 380;
  a->count = 2;
  // Both items send KWRITE, so the choice between date and time rests on the text in the input
  // line, not on the item chosen.
  a->items[0] = {get_key_help_text(KEY_HELP_SET_DATE), get_help_line_text(HELP_LINE_SET_DATE), KWRITE};
  a->items[1] = {get_key_help_text(KEY_HELP_SET_TIME), get_help_line_text(HELP_LINE_SET_TIME), KWRITE};
  a->help_area = 1;
  a->help_rows = 2;
}

int16_t set_clock_popup_key(int16_t key) {
  clock_pending_key = key;
  return 0;
}

void draw_clock_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // The flags describe this pass only. A change that goes undrawn is not lost, because
  // clock_texts_shown is updated only after drawing.
  clock_date_changed = clock_time_changed = clock_full_redraw = 0;
  if (!rec->drawn) {
    create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(w, 1);
  }
  if (current_page != PAGE_CLOCK) return;
  snapshot_clock_texts();
  if (rec->redraw) clock_full_redraw = -1;
  if (get_popup_depth() > 0) {
    if (clock_pending_key) {
      const int16_t key = clock_pending_key;
      // Cleared before the call, because set_clock_popup_key may store a new key during it;
      // clearing afterwards would wipe out the chosen item.
      clock_pending_key = 0;
      handle_popup_key(key);  // a chosen item leaves its key pending
    }
    if (get_popup_depth() > 0) return;
    // The popup has just closed, so the area it covered must be painted again. A key it left
    // behind is handled in the switch below, in this same pass.
    clock_full_redraw = -1;
  }
  switch (clock_pending_key) {
    case KHELP: open_popup(fill_clock_help, set_clock_popup_key, -1, -1); break;
    case KWRITE:
      set_clock_from_input_line();
      // The snapshot at the top predates the new setting; set_clock_from_input_line made the next
      // one due at once, so this call picks up the change.
      snapshot_clock_texts();
      break;
    default: break;
  }
  clock_pending_key = 0;
  if (!clock_date_changed && !clock_time_changed && !clock_full_redraw) return;
  // HELP may have opened a popup in the switch, and drawing now would paint over it.
  if (get_popup_depth() > 0) return;
  set_window_highlight(w, page_frame_colour(), 255);
  if (clock_full_redraw) draw_window(w, -1);
  set_window_opaque_text(w, 1);
  draw_clock_texts(w);
  // draw_clock_texts reads the clock again, so the painted time can be newer than this snapshot;
  // the next snapshot then differs and the page is drawn once more.
  clock_texts_shown = clock_texts;
}

void reset_clock_page_words() {
  std::memset(&clock_texts, 0, sizeof clock_texts);
  // Empty shown texts differ from a real date and time, so the first snapshot after a reset marks
  // both as changed.
  std::memset(&clock_texts_shown, 0, sizeof clock_texts_shown);
  clock_next_snapshot_tick = 0;
  clock_date_changed = 0;
  clock_time_changed = 0;
  clock_full_redraw = 0;
  clock_pending_key = 0;
}
