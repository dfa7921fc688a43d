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
constexpr int16_t colour_selected = 7, colour_other = 0, colour_open = 71;
constexpr int16_t name_x = 16, marker_x = 8;

window_rec* w() { return &shape_selector_window; }
int16_t row_y(int16_t row) { return int16_t(row * 16 + 16); }
int16_t name_cells() { return int16_t(std::strlen(shape_text(SHT_EMPTY))); }

bool is_empty(int16_t shape) { return std::strncmp(shape_names[shape], shape_text(SHT_EMPTY), 3) == 0; }

void draw_row_name(int16_t row, int16_t colour) {
  set_window_colour(w(), colour);
  draw_window_field_text(w(), name_x, row_y(row), shape_names[row], name_cells(), 0);
}

void draw_marker(int16_t row) {
  set_window_colour(w(), colour_selected);
  draw_window_text(w(), marker_x, row_y(row), "*", 1);
}

void draw_preview() {
  draw_shape_preview(shape_current_shape, int16_t(w()->client_x0 + 90), int16_t(w()->client_y0 + 10), 200, 150);
}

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
  clear_window_cells(w(), marker_x, row_y(shape_current_shape), 6);
  draw_row_name(shape_current_shape, colour_open);
  show_hint_window();
  open_shape_creator();
  clear_input_line();
}

void draw_selector() {
  if (selector_redraw == -1) {
    const int16_t cx = w()->client_x0, cy = w()->client_y0;
    const int16_t kept = get_colour();
    set_colour(colour_other);
    draw_line(int16_t(cx + 85), int16_t(cy + 7), int16_t(cx + 85), int16_t(cy + 175));
    set_colour(kept);
    for (int16_t r = 0; r < shape_count; ++r) draw_row_name(r, colour_other);
    draw_marker(shape_current_shape);
    draw_row_name(shape_current_shape, colour_selected);
    show_hint_text(get_screen_text(SCR_SELECTOR_HINT), 0);
    selector_redraw = 0;
    selector_row_drawn = shape_current_shape;
    draw_preview();
  }
  if (shape_current_shape != selector_row_drawn) {
    draw_marker(shape_current_shape);
    draw_row_name(shape_current_shape, colour_selected);
    if (selector_row_drawn >= 0 && selector_row_drawn < shape_count) {
      clear_window_cells(w(), marker_x, row_y(selector_row_drawn), 1);
      draw_row_name(selector_row_drawn, colour_other);
    }
    draw_preview();
    selector_row_drawn = shape_current_shape;
  }
  set_window_colour(w(), colour_selected);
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
      clear_window_cells(w(), marker_x, row_y(shape_current_shape), 6);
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
