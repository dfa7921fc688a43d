// Stand-ins of the lathe conversational screens that later work builds: the
// parts loader's RUN MODE screen with its pictures. Until then a screen
// shows the framed empty box with its tab's caption, and a picture the empty
// frame its lines are drawn over.
// LATHE; CNC thread.
#include "conversational/conversational.h"
#include "lathe/conversational/conversational_tabs.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

namespace {

constexpr int16_t COLOUR_OUTLINE = 23;

// The cycle picture's box: cleared and framed with chamfered corners.
void draw_empty_picture_box() {
  constexpr int16_t x0 = 388, y0 = 37, x1 = 622, y1 = 177, c = 6;
  clear_area(x0, y0, x1, y1);
  const uint8_t previous = set_foreground(COLOUR_OUTLINE);
  draw_line(x0 + c, y0, x1 - c, y0);
  draw_line(x1 - c, y0, x1, y0 + c);
  draw_line(x1, y0 + c, x1, y1 - c);
  draw_line(x1, y1 - c, x1 - c, y1);
  draw_line(x1 - c, y1, x0 + c, y1);
  draw_line(x0 + c, y1, x0, y1 - c);
  draw_line(x0, y1 - c, x0, y0 + c);
  draw_line(x0, y0 + c, x0 + c, y0);
  set_foreground(previous);
}

// A screen not built yet: the hints, the empty box and the tab's caption.
void pending_screen(int16_t first, const char* caption) {
  if (!first) return;
  show_hint_window();
  if (current_page == PAGE_CONVERSATIONAL)
    show_tab_navigation_hint();
  else
    show_activate_tabs_hint();
  draw_empty_picture_box();
  show_mode_title(caption);
}

}  // namespace

// PENDING: the parts loader's RUN MODE screen and its pictures.
void handle_run_mode_tab(int16_t first) { pending_screen(first, get_setup_page_text(SET_RUN_MODE)); }
void draw_run_mode_preview() { draw_empty_picture_box(); }
