// Stand-ins of the lathe conversational screens that later work builds: the
// parts loader's LOAD TO CHUCK and UNLOAD FROM CHUCK screens with their
// pictures. Until then a screen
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

// PENDING: the parts loader's LOAD TO CHUCK and UNLOAD FROM CHUCK screens and their pictures.
void handle_load_to_chuck_tab(int16_t first) { pending_screen(first, get_setup_page_text(SET_LOAD_TO_CHUCK)); }
void handle_unload_from_chuck_tab(int16_t first) {
  pending_screen(first, get_setup_page_text(SET_UNLOAD_FROM_CHUCK));
}
void draw_load_to_chuck_preview() { draw_empty_picture_box(); }
void draw_unload_from_chuck_preview() { draw_empty_picture_box(); }
