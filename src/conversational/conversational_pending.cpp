// Stand-ins of the conversational area for parts built by later work.
#include "conversational/conversational.h"

#include "config.h"

#if defined(ZELK_LATHE)
// PENDING: the work offset row of the lathe's work setup screens.
int16_t conv_setup_work_row() { return 0; }

#include "conversational/recorder.h"
#include "screen/screen_pass.h"

// PENDING: the tool of the lathe's tool setup screens.
int16_t conv_setup_tool() { return 1; }

// The LATHE's tab tree is its own (turning screens); until it is built its
// page shows a framed PENDING and the tree's words stay at their start values.
namespace {
tab_list_rec lathe_top_strip;
window_rec lathe_pending_frame;
}
tab_list_rec* const conversational_tabs[5] = {&lathe_top_strip, &lathe_top_strip, &lathe_top_strip,
                                              &lathe_top_strip, &lathe_top_strip};
int16_t conv_redraw_after_zero;

// PENDING: the lathe conversational page's pass (its tab tree and screens).
void run_conversational_page(int16_t full) {
  if (!full) return;
  window_rec* win = &lathe_pending_frame;
  create_window(win, "", 0, 243, 0, 0, 630, 468);
  set_window_highlight(win, page_frame_colour(), 255);
  draw_window(win, -1);
  set_window_colour(win, 0);
  draw_window_text(win, 6, 2, "CONVERSATIONAL", 60);
  draw_window_text(win, 6, 18, "PENDING", 60);
}
// PENDING: the lathe tab tree is built again at the next draw.
void invalidate_conversational_tabs() { lathe_top_strip.built = 0; }
// PENDING: the lathe tab tree is built again; its shape windows and recorder close on display 21.
void reset_conversational_page() { lathe_top_strip.built = 0; }
// PENDING: the lathe conversational page's rule for the screens whose output
// the recorder may record; until its screens are built none is.
int16_t is_recordable_screen_active() { return 0; }
// PENDING: the lathe page's selected top tab.
int16_t conversational_tab() { return 0; }
// PENDING: the lathe page's selected nested tab.
int16_t conversational_sub_tab() { return 0; }
// PENDING: the lathe page's screen number, 0 its first.
int16_t conversational_page_number() { return 0; }

void reset_conversational_tabs_words() {
  lathe_top_strip = tab_list_rec{};
  lathe_pending_frame = window_rec{};
  conv_redraw_after_zero = 0;
}
#endif
