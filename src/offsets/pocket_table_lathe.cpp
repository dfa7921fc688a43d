// The LATHE's pocket table: a turret has no pockets to code, so page 57 shows
// its empty window and the tool-side pocket edit changes nothing. The stored
// tables keep their place in the image.
#include "offsets/pocket_table.h"

#include "executive/machine_parameters.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

int16_t pocket_page_cursor;
int16_t pocket_page_screen;
int16_t pocket_page_pending_key;
int16_t pocket_page_full_redraw;

int16_t pocket_count() {
  const int16_t n = number_of_tools();
  return n < 0 ? int16_t(0) : n >= pocket_table_size ? int16_t(pocket_table_size - 1) : n;
}

void draw_pocket_tool_table_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  if (!rec->drawn) create_window(w, "", 0, 243, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (!rec->redraw) return;
  set_window_highlight(w, page_frame_colour(), page_background(rec->page_id));
  draw_window(w, -1);
}

int16_t filter_pocket_table_key(int16_t key) { return key; }
void edit_pocket_table_entry(int16_t) {}
void edit_tool_pocket_entry(int16_t) {}

void reset_pocket_table_words() {
  pocket_page_cursor = 0;
  pocket_page_screen = 0;
  pocket_page_pending_key = 0;
  pocket_page_full_redraw = -1;
}
