// The lathe's alarm-history title window.
#include "lathe/pages/active_codes.h"

#include <cstring>

#include "executive/alarms.h"
#include "screen/fonts.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {

constexpr int16_t HEADING_ALARM_HISTORY = 18;

struct history_title_state_rec {
  int16_t history_index;
  int16_t alarm_count;
};
// The change test compares raw bytes, so padding would bring in indeterminate bytes and cause
// false redraws; two int16_t fill the 4 bytes exactly.
static_assert(sizeof(history_title_state_rec) == 4);

history_title_state_rec title_state_drawn;

}  // namespace

void before_alarm_history_title() {}
void before_next_title_window() {}

void draw_alarm_history_title(screen_window_rec* rec) {
  before_alarm_history_title();
  window_rec* win = &rec->window;
  const history_title_state_rec now = {alarm_history_index, alarm_count};
  bool redraw = rec->redraw != 0 || std::memcmp(&now, &title_state_drawn, sizeof now) != 0;
  // The first draw must paint even if the state matches the last one drawn, since the new window
  // is still blank.
  if (rec->drawn == 0) {
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    redraw = true;
  }
  if (!redraw) return;
  // Kept so that later calls return early until the index or the count moves, for example from 2
  // alarms to 3.
  title_state_drawn = now;
  draw_window(win, -1);
  const font_query_rec query = {17, 10, 1, {0, 0, 0}, 0};
  set_window_colour(win, 0);
  draw_window_centred_text(win, 4, get_heading_text(HEADING_ALARM_HISTORY), &query);
}

void reset_alarm_history_title_words() {
  // An alarm count of 0 or more differs from -1, so the next draw repaints unforced.
  title_state_drawn.history_index = -1;
  title_state_drawn.alarm_count = -1;
}
