// The shape selector: a popup over the irregular pocket screen listing the
// ten stored shapes with a preview of the selected one. WRITE picks a stored
// shape for the pocket (on an empty one it opens the shape creator to draw
// it), ALTER opens the creator, DELETE removes a shape from O80000, F3
// leaves; the jog handle moves the selection. MILL; CNC thread inside the
// conversational page's pass.
#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "diagnostics/online_monitor.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/reset.h"
#include "program/edit_cursor.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

window_rec shape_selector_window;
int16_t selector_row;
int16_t selector_row_drawn;
int16_t selector_redraw;

namespace {

constexpr int16_t SCR_SELECTOR_TITLE = 561, SCR_SELECTOR_HINT = 647;

window_rec* w() { return &shape_selector_window; }

bool is_empty(int16_t shape) { return std::strncmp(shape_names[shape], shape_text(SHT_EMPTY), 3) == 0; }

void select_row(int16_t row) {
  selector_row = row;
  shape_current_shape = row;
}

// The creator's edit state for a new opening: the first box of row 0.
void reset_creator_edit_state() {
  shape_current_column = 1;
  shape_current_row = 0;
  shape_first_row = 0;
}

void open_creator_on_selection() {
  shape_creator_window.shown = -1;
  mark_shape_list_row_open(w(), shape_current_shape);
  show_hint_window();
  open_shape_creator();
  clear_input_line();
}

void draw_selector() {
  draw_shape_list(w(), &selector_redraw, &selector_row_drawn, get_screen_text(SCR_SELECTOR_HINT));
}

}  // namespace

void create_shape_selector_window() {
  create_window(w(), get_screen_text(SCR_SELECTOR_TITLE), WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 7, 152, 155, 343,
                200);
  set_window_highlight(w(), debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
}

void open_shape_selector() {
  if (!w()->created) create_shape_selector_window();
  shape_selector_open = -1;
  draw_window(w(), -1);
  selector_redraw = -1;
  show_hint_window();
  read_shape_program();
}

void run_shape_selector() {
  // 1.
  set_window_highlight(&shape_creator_window, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
  // 2.
  if (conversational_key == 0) conversational_key = poll_handle_as_keys(KUP, KDOWN);
  // 3.
  const int16_t key = conversational_key;
  switch (key) {
    case KUP: select_row(int16_t(selector_row == 0 ? shape_count - 1 : selector_row - 1)); break;
    case KDOWN: select_row(int16_t(selector_row == shape_count - 1 ? 0 : selector_row + 1)); break;
    case KDELETE:
      if (is_empty(shape_current_shape)) break;
      if (irregular_pocket_shape_number == shape_current_shape + 1) irregular_pocket_shape_number = 0;
      std::snprintf(shape_names[shape_current_shape], shape_name_size, "%s", shape_text(SHT_EMPTY));
      clear_shape(shape_current_shape);
      clear_shape_list_row(w(), shape_current_shape);
      selector_redraw = -1;
      write_shape_program();
      break;
    case KWRITE:
      reset_creator_edit_state();
      if (!is_empty(shape_current_shape)) {
        irregular_pocket_shape_number = shape_current_shape + 1;
        enter_irregular_pocket_screen(-1);
        screen_restart_flag = -2;
        shape_creator_ready = 0;
        conversational_key = 0;
        return;
      }
      open_creator_on_selection();
      break;
    case KALTER: open_creator_on_selection(); break;
    case KFUN3:
      if (shape_selector_open) {
        enter_irregular_pocket_screen(-1);
        screen_restart_flag = -2;
        conversational_key = 0;
        return;
      }
      break;
    default: break;
  }
  if (key != KUP && key != KDOWN && key != KRESET) conversational_key = 0;
  // 4.
  if (shape_selector_open && !shape_creator_open) draw_selector();
}

void close_shape_windows() {
  bool erased = false;
  if (shape_selector_open || w()->shown) {
    if (w()->created) draw_window(w(), 0);
    shape_selector_open = 0;
    erased = true;
  }
  if (shape_creator_open || shape_creator_window.shown) {
    if (shape_creator_window.created) draw_window(&shape_creator_window, 0);
    shape_creator_open = 0;
    erased = true;
  }
  // The erased windows lay over the tab strips: the whole tree comes again.
  if (erased) request_conversational_redraw();
}

void reset_shape_selector_words() {
  shape_selector_window = window_rec{};
  selector_row = 0;
  selector_row_drawn = 0;
  selector_redraw = -1;
}
