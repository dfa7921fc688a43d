// The parts loader page in its window: the loader page draws itself in text
// cells of the window; this file creates the window, hands the page the key
// its filter kept, and redraws only on a forced draw, a kept key or a change
// of what the page shows, which it looks at every 5 ticks (the loader's
// sequence, rotator and W target change while a loader command runs).
#include "lathe/pages/loader_page.h"

#include "diagnostics/online_monitor.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/pages/bar_feeder_page.h"
#include "pages/machine_state_panes.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

int16_t loader_window_key;
int16_t loader_window_redraw;

namespace {

constexpr int16_t poll_ticks = 5;
int32_t loader_window_poll;  // tick of the next change poll

// What the page shows, compared with the last drawing.
struct loader_view_rec {
  int32_t cells[parts_loader_cell_count];
  int32_t w_target;
  int16_t step, rotator_position, rotator_state, home, mark, busy, row, debug, metric;
  bool operator==(const loader_view_rec&) const = default;
};
loader_view_rec shown_view;

loader_view_rec take_view() {
  loader_view_rec v{};
  std::memcpy(v.cells, parts_loader_cells(), sizeof v.cells);
  v.w_target = axis_target_counts[AXIS_W];
  v.step = loader_step;
  v.rotator_position = rotator_position;
  v.rotator_state = rotator_state_shown;
  v.home = read_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME);
  v.mark = read_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK);
  v.busy = loader_busy;
  v.row = loader_page_row;
  v.debug = debug_display_mode;
  v.metric = int16_t(get_setting(SETTING_DIMENSIONING));
  return v;
}

bool loader_fitted() { return (common_switch_4() & LCS4_AUTO_PARTS_LOADER) != 0; }

}  // namespace

int16_t filter_loader_page_key(int16_t key) {
  if (!loader_fitted() || get_current_page() != PAGE_PARTS_LOADER || !is_device_page_key(key)) return key;
  loader_window_key = key;
  return 0;
}

void draw_loader_page_window(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    loader_window_redraw = -1;
  }
  if (!loader_fitted()) return;
  if (rec->redraw) loader_window_redraw = -1;
  if (loader_window_key) loader_window_redraw = -1;
  if (tick_reached(loader_window_poll)) {
    loader_window_poll = ticks_from_now(poll_ticks);
    const loader_view_rec now = take_view();
    if (!(now == shown_view)) loader_window_redraw = -1;
  }
  if (!loader_window_redraw) return;
  const bool current = get_current_page() == PAGE_PARTS_LOADER;
  set_window_highlight(win, page_frame_colour(), current ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  // The debug lines come and go with the debug display mode: a change of
  // mode draws the page anew.
  if (rec->redraw || shown_view.debug != debug_display_mode) draw_window(win, -1);
  set_window_opaque_text(win, 1);
  // The page takes its key from current_key, as it does when the control
  // calls it; the pass's own key is kept aside meanwhile.
  const int16_t pass_key = current_key;
  current_key = loader_window_key;
  loader_window_key = 0;
  run_parts_loader_page();
  current_key = pass_key;
  shown_view = take_view();
  loader_window_redraw = 0;
}

void reset_loader_page_window_words() {
  loader_window_key = 0;
  loader_window_redraw = -1;
  loader_window_poll = 0;
  shown_view = {};
}
