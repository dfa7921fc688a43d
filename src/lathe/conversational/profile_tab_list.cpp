// The PROFILE tab's profile list: a popup over the form naming the ten
// stored profiles, the selected one marked with "*" beside a small drawing
// of it. UP and DOWN (or the jog handle) choose, WRITE takes a used profile
// for PROFILE NUMBR or opens a free one in the profile editor, ALTER opens
// the editor, DELETE empties a profile and rewrites O80000, F3 leaves. Also
// the editor's way back to the form. LATHE; CNC thread, inside the PROFILE
// tab's pass.
#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "lathe/conversational/profile_editor.h"
#include "lathe/conversational/profile_tab.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

window_rec profile_list_window;
// The PROFILE NUMBR field; the profile editor sets it when it saves.
int32_t irregular_pocket_shape_number;

namespace {

constexpr int16_t SCR_LIST_TITLE = 103, SCR_LIST_HINT = 165;

int16_t list_row_drawn;   // the profile last drawn as selected
int16_t list_redraw;      // -1: the whole list is drawn at the next pass

window_rec* w() { return &profile_list_window; }
bool is_free(int16_t profile) { return std::strncmp(shape_names[profile], shape_text(SHT_EMPTY), 3) == 0; }

void draw_list() { draw_shape_list(w(), &list_redraw, &list_row_drawn, get_screen_text(SCR_LIST_HINT)); }

// The editor on the selected profile, over the list.
void open_editor_on_selection() {
  mark_shape_list_row_open(w(), shape_current_shape);
  show_hint_window();
  open_profile_editor(shape_current_shape);
}

// Back to the form: the list closes (O80000 written) and the tab is drawn
// again in full over the window's place.
void close_list() {
  draw_profile_selector(-1);
  request_conversational_redraw();
  conversational_key = 0;
}

}  // namespace

void create_profile_list_window() {
  create_window(w(), get_screen_text(SCR_LIST_TITLE), WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 7, 152, 155, 343, 200);
  set_window_highlight(w(), debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
}

void open_profile_list(int16_t with_hint) {
  if (!w()->created) create_profile_list_window();
  if (shape_current_shape < 0 || shape_current_shape >= shape_count) shape_current_shape = 0;
  shape_selector_open = -1;
  draw_window(w(), -1);
  list_redraw = -1;
  if (with_hint) show_hint_window();
  read_shape_program();
  draw_list();
}

void handle_shape_list_keys() {
  if (conversational_key == 0) conversational_key = poll_handle_as_keys(KUP, KDOWN);
  const int16_t key = conversational_key;
  switch (key) {
    case KUP: shape_current_shape = int16_t((shape_current_shape + shape_count - 1) % shape_count); break;
    case KDOWN: shape_current_shape = int16_t((shape_current_shape + 1) % shape_count); break;
    case KDELETE:
      if (is_free(shape_current_shape)) break;
      if (irregular_pocket_shape_number == shape_current_shape + 1) irregular_pocket_shape_number = 0;
      std::snprintf(shape_names[shape_current_shape], shape_name_size, "%s", shape_text(SHT_EMPTY));
      clear_shape(shape_current_shape);
      clear_shape_list_row(w(), shape_current_shape);
      list_redraw = -1;
      write_shape_program();
      break;
    case KWRITE:
      shape_current_column = SHAPE_X;
      shape_current_row = 0;
      shape_first_row = 0;
      if (!is_free(shape_current_shape)) {
        irregular_pocket_shape_number = shape_current_shape + 1;
        close_list();
        return;
      }
      open_editor_on_selection();
      break;
    case KALTER: open_editor_on_selection(); break;
    case KFUN3: close_list(); return;
    default: break;
  }
  if (key != KRESET) conversational_key = 0;
  if (shape_selector_open && !shape_creator_open) draw_list();
}

// The profile editor's F2 and F3: both popups are marked closed, and the
// table is read back from O80000 (after F3 that drops the unsaved edits).
// The page's full redraw that follows draws the form again without writing
// O80000 once more.
void enter_irregular_pocket_screen(int16_t) {
  shape_creator_open = 0;
  shape_selector_open = 0;
  profile_list_window.shown = 0;
  read_shape_program();
  request_conversational_redraw();
}

// The lathe's words of the shape creator's area: the profile list and PROFILE NUMBR.
void reset_shape_creator_words() {
  profile_list_window = window_rec{};
  irregular_pocket_shape_number = 0;
  list_row_drawn = 0;
  list_redraw = -1;
}
