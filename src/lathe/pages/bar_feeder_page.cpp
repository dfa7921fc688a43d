// The bar feeder page: the window is created once, asks the bar feeder
// every 5 ticks whether its values changed and redraws only on a change, a
// kept key or a forced draw.
#include "lathe/pages/bar_feeder_page.h"

#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/devices/bar_feeder.h"
#include "pages/machine_state_panes.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

int16_t bar_feeder_page_key;
int16_t bar_feeder_page_redraw;
int16_t bar_feeder_page_kind_drawn;

namespace {

constexpr int16_t poll_ticks = 5;
int32_t bar_feeder_page_poll;  // tick of the next change poll

bool page_keys_taken() {
  const int16_t type = bar_feeder_type();
  return type == 0 || type == 1 || type == 2;
}

}  // namespace

int16_t select_bar_feeder_page_kind() { return bar_feeder_type() == 2 ? 4 : 5; }

bool is_device_page_key(int16_t key) {
  switch (key) {
    case KLEFT:
    case KRIGHT:
    case KUP:
    case KDOWN:
    case KHOME:
    case KZORIG:
    case KWRITE:
    case KSEND:
    case KRECV:
    case KFUN2:
    case KFUN3:
      return true;
    default:
      return false;
  }
}

int16_t handle_bar_feeder_page_key(int16_t key) {
  bar_feeder_page_redraw = -1;
  if (!page_keys_taken() || !is_device_page_key(key)) return key;
  if (key == KWRITE) capture_bar_feeder_values();
  bar_feeder_page_key = key;
  return 0;
}

void draw_bar_feeder_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    bar_feeder_page_redraw = -1;
  }
  if (tick_reached(bar_feeder_page_poll)) {
    bar_feeder_page_poll = ticks_from_now(poll_ticks);
    if (poll_bar_feeder_page()) bar_feeder_page_redraw = -1;
  }
  if (rec->redraw) bar_feeder_page_redraw = -1;
  if (bar_feeder_page_key) {
    bar_feeder_page_redraw = -1;
    handle_bar_feeder_input(bar_feeder_page_key);
    bar_feeder_page_key = 0;
  }
  if (!bar_feeder_page_redraw) return;
  const bool current = get_current_page() == PAGE_BAR_FEEDER;
  set_window_highlight(win, page_frame_colour(), current ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  // A forced draw or a change of the feeder type draws the page anew.
  const int16_t kind = select_bar_feeder_page_kind();
  const bool full = rec->redraw || kind != bar_feeder_page_kind_drawn;
  if (full) draw_window(win, -1);
  bar_feeder_page_kind_drawn = kind;
  draw_bar_feeder_values(win, kind, full ? int16_t(-1) : int16_t(0));
  bar_feeder_page_redraw = 0;
}

void reset_bar_feeder_page_words() {
  bar_feeder_page_key = 0;
  bar_feeder_page_redraw = -1;
  bar_feeder_page_kind_drawn = 0;
  bar_feeder_page_poll = 0;
}
