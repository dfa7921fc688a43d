// The positions boxes and the positions pane: three draw functions and
// their key filters over the position display engine.
#include "pages/position_boxes.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#include "pages/operator_pages.h"
#include "pages/position_display.h"
#include "pages/position_services.h"
#include "pages/position_subpages.h"
#include "screen/lang_texts.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// Draws the three position windows and turns operator keys into changes of what they show. A key
// filter stores a key in pending_position_key, and the matching draw function acts on it in a
// later pass, then redraws either the whole window or just the changed parts. To decide that, it
// fills a live record and compares it with the copy kept from the last drawing. The redraw mask
// and axis_display_order are shared by the three displays. compare_position_records starts by
// clearing the mask, so redraw bits raised earlier in a pass have to be saved and added back after
// it.
int16_t pending_position_key[position_display_count];
int16_t position_help_state[2];
int16_t position_display_started[position_display_count];

namespace {

constexpr int16_t HEADING_POSITIONS_HELP = is_mill ? 58 : 30;
constexpr int16_t KEY_HELP_POSIT = 20, KEY_HELP_AXES = 21, KEY_HELP_PAGE_UP = 22, KEY_HELP_PAGE_DOWN = 23,
                  KEY_HELP_GRID = 24;
constexpr int16_t HELP_LINE_CYCLE = 7, HELP_LINE_AXES = 8;
constexpr const char* grid_help =
    "Type GRID followed by an axis letter to set grid offset.  If no axis letter, then all axes will be calculated.";

constexpr int16_t window_colour = 243;
int16_t subpages_were_shown[2];  // the two boxes: the sub-page display was drawn in place of the box
constexpr uint16_t all_mask_bits = 0x7F;

// Element 0 of each record pair is the live record and element 1 the copy last drawn, which is why
// previous_record can simply add 1. A number that is neither of the boxes gives the pane.
position_display_rec* live_record(int16_t d) {
  return d == POSITION_BOX ? &position_box_records[0] : d == POSITION_JOG_BOX ? &jog_position_box_records[0] : &position_pane_records[0];
}
position_display_rec* previous_record(int16_t d) { return live_record(d) + 1; }

bool grid_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON && operating_mode == MODE_ZERO_RET; }

void set_fonts(position_display_rec* rec, font_query_rec title, font_query_rec value) {
  rec->title_font_query = title;
  rec->title_font = find_best_font(&rec->title_font_query);
  rec->value_font_query = value;
  rec->value_font = find_best_font(&rec->value_font_query);
}

// The four x, y pairs place, in order, the title, the header, the first value column and the axis
// names. The array reference in the parameter makes the compiler reject a table of another shape.
void place(position_display_rec* rec, const int16_t (&p)[4][2]) { std::memcpy(rec->placements, p, sizeof rec->placements); }

uint16_t single_system(uint16_t bits) {
  // Clearing the lowest set bit leaves 0 only when one bit was set. For example 6 & 5 = 4, so two
  // systems fall back to MACHINE, while 4 & 3 = 0 keeps the one system chosen.
  if (bits == 0 || (bits & (bits - 1)) != 0) return SHOW_MACHINE;
  return bits;
}

// --- setups ---

void setup_box(position_display_rec* rec) {
  // This setup runs at every full redraw of the box, while those of the jog box and the pane run
  // only at their first drawing. The system the operator cycled to must therefore survive it.
  static constexpr int16_t placements[4][2] = {{19, 8}, {19, 22}, {42, 40}, {19, 40}};
  place(rec, placements);
  set_fonts(rec, {14, 10, 1, {}, 0}, {17, 10, 1, {}, 0});
  // Mended: a box that never had a system (0) shows MACHINE, as one with several does.
  rec->shown_systems = single_system(rec->shown_systems);
  // The window is about to be cleared, so the painted length of the load bars goes back to 0 with
  // it.
  reset_load_bars();
  init_position_record(rec);
}

void setup_jog_box(position_display_rec* rec) {
  static constexpr int16_t placements[4][2] = {{170, 8}, {28, 32}, {35, 56}, {10, 56}};
  place(rec, placements);
  set_fonts(rec, {17, 10, 1, {}, 0}, {17, 10, 1, {}, 0});
  rec->shown_systems = SHOW_OPERATOR | SHOW_WORK | SHOW_MACHINE | SHOW_DIST_TO_GO;
  init_position_record(rec);
}

void setup_pane(position_display_rec* rec) {
  // The three zero pairs are what makes layout_is_large choose the 2 x 2 grid. The header, values
  // and names then use fixed pixel places, and only the title's pair is read.
  static constexpr int16_t placements[4][2] = {{230, 13}, {0, 0}, {0, 0}, {0, 0}};
  place(rec, placements);
  set_fonts(rec, {20, 12, 1, {}, 0}, {20, 12, 1, {}, 0});
  rec->shown_systems = SHOW_OPERATOR | SHOW_WORK | SHOW_MACHINE | SHOW_DIST_TO_GO;
  init_position_record(rec);
}

void clear_window(screen_window_rec* w) {
  set_window_highlight(&w->window, page_frame_colour(), page_background(w->page_id));
  draw_window(&w->window, -1);
}

// --- full redraws ---

void full_redraw_box(screen_window_rec* w, position_display_rec* rec) {
  setup_box(rec);
  // Title and header draw in the plain colours set here. The names and values change the window's
  // colours for each axis and do not put them back, so they come later.
  set_position_value_colours(w, 0);
  clear_window(w);
  draw_position_title(w, rec);
  draw_load_label(w, rec);
  draw_position_header(w, rec);
  draw_axis_names(w, rec);
  draw_position_values(w, rec);
  draw_load_column(w, rec, 1);
  if (current_page == PAGE_POSITIONS) draw_posit_hint(w, rec);
}

void full_redraw_jog_box(screen_window_rec* w, position_display_rec* rec) {
  // Names and redraw marks are renewed here because fill_position_record sets neither.
  init_position_record(rec);
  set_position_value_colours(w, 0);
  clear_window(w);
  draw_position_title(w, rec);
  draw_position_header(w, rec);
  draw_axis_names(w, rec);
  draw_position_values(w, rec);
  draw_jog_step(w, rec);
}

void full_redraw_pane(screen_window_rec* w, position_display_rec* rec) {
  init_position_record(rec);
  set_position_value_colours(w, 0);
  clear_window(w);
  draw_position_title(w, rec);
  draw_position_header(w, rec);
  // The pane shows loads in the debug display mode only; draw_position_changes makes the same test
  // for later load changes.
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) draw_load_column(w, rec, 1);
  draw_axis_names(w, rec);
  draw_position_values(w, rec);
  draw_jog_step(w, rec);
}

// --- help popups ---

void fill_box_help(popup_items_rec* a) {
  const bool grid = grid_mode();
  a->title = get_heading_text(HEADING_POSITIONS_HELP);
  a->items[0] = {get_key_help_text(KEY_HELP_POSIT), get_help_line_text(HELP_LINE_CYCLE), KPOSIT};
  a->items[1] = {get_key_help_text(KEY_HELP_PAGE_UP), get_help_line_text(HELP_LINE_CYCLE), KPUP};
  a->items[2] = {get_key_help_text(KEY_HELP_PAGE_DOWN), get_help_line_text(HELP_LINE_CYCLE), KPDOWN};
  a->items[3] = {get_key_help_text(KEY_HELP_AXES), get_help_line_text(HELP_LINE_AXES), KWRITE};
  // GRID shares the WRITE key with the axis list item. box_pending_key tells the two apart by the
  // text in the input line, so the item is offered under the same grid_mode() test that is used
  // there.
  if (grid) a->items[4] = {get_key_help_text(KEY_HELP_GRID), grid_help, KWRITE};
  a->count = uint8_t(grid ? 5 : 4);
  a->x = 15;
  a->y = 15;
  a->width = 380;
  a->help_area = -1;
  a->help_rows = int16_t(grid ? 4 : 3);
}

void fill_jog_box_help(popup_items_rec* a) {
  a->title = get_heading_text(HEADING_POSITIONS_HELP);
  a->items[0] = {get_key_help_text(KEY_HELP_AXES), get_help_line_text(HELP_LINE_AXES), KWRITE};
  a->count = 1;
  a->x = 50;
  a->y = 50;
  a->width = 380;
  a->help_area = -1;
  a->help_rows = 2;
}

// The chosen item's key becomes the box's pending key.
int16_t close_box_help(int16_t key) {
  // Storing the key here lets a menu choice take the same path as a key pressed directly.
  pending_position_key[POSITION_BOX] = key;
  return 0;
}
int16_t close_jog_box_help(int16_t key) {
  pending_position_key[POSITION_JOG_BOX] = key;
  return 0;
}

// Step 7 of a box's drawing: false while a popup stays open (nothing more is drawn).
bool run_help(int16_t d, popup_fill_fn fill, popup_select_fn close, uint16_t redraw_bits) {
  // The state goes from HELP_ASKED to HELP_OPEN when the popup is opened, and to HELP_NONE once no
  // popup is left. There are two state words, so d must be one of the two boxes.
  int16_t& state = position_help_state[d];
  if (state == HELP_ASKED) {
    open_popup(fill, close, -1, 0);
    state = HELP_OPEN;
    pending_position_key[d] = 0;
    return false;
  }
  if (state != HELP_OPEN) return true;
  // While help is open the popup gets the key first, and what handle_popup_key returns replaces
  // it. If that closed the last popup, a key left here is acted on later in the same drawing.
  if (pending_position_key[d] != 0) pending_position_key[d] = handle_popup_key(pending_position_key[d]);
  if (get_popup_depth() > 0) {
    pending_position_key[d] = 0;  // acted on by the popup
    return false;
  }
  state = HELP_NONE;
  // The popup covered part of the window, so the caller's bits ask for drawing again. The callers
  // save them before the comparison clears the mask.
  position_redraw_mask |= redraw_bits;
  return true;
}

// --- pending keys ---

void cycle_system(position_display_rec* rec, int16_t key) {
  // One set bit moves through the four systems. PAGE UP halves it, so WORK (2) becomes OPERATOR
  // (1); the other keys double it.
  uint16_t s = rec->shown_systems;
  if (key == KPUP) s = uint16_t(s / 2);
  else s = uint16_t(s * 2);
  // Both ends wrap: doubling DIST TO GO (8) gives 16, which becomes OPERATOR, and halving OPERATOR
  // (1) gives 0, which becomes DIST TO GO.
  if (s > SHOW_DIST_TO_GO) s = SHOW_OPERATOR;
  if (s == 0) s = SHOW_DIST_TO_GO;
  rec->shown_systems = s;
  position_redraw_mask = all_mask_bits;
}

// The WRITE of the two boxes and the pane: an order typed replaces the old one.
void write_axis_list(int16_t d) {
  // The old order is wiped only when something was typed, so WRITE on an empty line keeps it.
  // Without the wipe a short new list would leave the tail of the old one behind it. The order is
  // shared, so the change reaches the other displays too.
  if (input_line_length > 0) {
    for (int16_t& a : axis_display_order) a = -1;
    position_redraw_mask = all_mask_bits;
  }
  apply_axis_list(d);
}

void box_pending_key(position_display_rec* rec) {
  switch (pending_position_key[POSITION_BOX]) {
    case KPOSIT:
      // POSIT cycles only when the positions page is already current and get_page_change() is 0.
      // PAGE UP and PAGE DOWN cycle without that test.
      if (current_page == PAGE_POSITIONS && get_page_change() == 0) cycle_system(rec, KPOSIT);
      break;
    case KPUP:
    case KPDOWN:
      cycle_system(rec, pending_position_key[POSITION_BOX]);
      break;
    case KWRITE:
      if (grid_mode() && std::strncmp(input_line, "GRID", 4) == 0) {
        apply_grid_offset_command(input_line);
        rec->shown_systems = SHOW_DIST_TO_GO;
        apply_axis_list(POSITION_BOX);
      } else {
        write_axis_list(POSITION_BOX);
      }
      break;
    default: break;
  }
}

void other_pending_key(int16_t d, int16_t page) {
  switch (pending_position_key[d]) {
    case KZORIG:
      // The origin is set only from the display's own page, so a key noted while another page is
      // current has no effect.
      if (current_page == page) set_operator_origin();
      break;
    case KWRITE: write_axis_list(d); break;
    default: break;
  }
}

// While the sub-page display is open it draws in place of the box; the box
// is drawn in full again once POSIT closed it.
bool subpages_shown(screen_window_rec* w, int16_t d) {
  if (position_text_flag && current_display == DISPLAY_POSITION) {
    handle_position_subpage();
    subpages_were_shown[d] = 1;
    return true;
  }
  // Each box has its own flag, so both notice the closing of the sub-pages, whichever is drawn
  // first.
  if (subpages_were_shown[d]) {
    subpages_were_shown[d] = 0;
    mark_page_for_redraw(-1);  // every window drawn over by the text comes back
    // The redraw flag gets the box past the refresh timer and makes this pass a full drawing.
    w->redraw = 1;
  }
  return false;
}

// A key of the box while the sub-page display is open goes on to it; so does
// POSIT in the debug display mode, where it opens the debug displays.
bool key_for_subpages(int16_t key) {
  if (position_text_flag && current_display == DISPLAY_POSITION) return true;
  if (key == KPOSIT && debug_display_mode == DEBUG_DISPLAY_MODE_ON) return true;
  // END opens the sub-pages here but still returns false. The calling filter then tests
  // position_text_flag again, and takes the key if the flag is now set or passes it on if not.
  if (key == KEND && current_display == DISPLAY_POSITION) {
    open_position_subpages();
    return false;
  }
  return false;
}

bool first_call(screen_window_rec* w) {
  if (w->drawn) return false;
  create_window(&w->window, "", 0, window_colour, 0, 0, desc_width(w->desc), desc_height(w->desc));
  w->redraw = 1;
  return true;
}

// Ends a drawing pass. Without the copy the next comparison would find the same differences again;
// without clearing the key it would be acted on twice.
void finish(int16_t d) {
  *previous_record(d) = *live_record(d);
  position_redraw_mask = 0;
  pending_position_key[d] = 0;
}

}  // namespace

// --- the one-system box ---

void draw_positions_box(screen_window_rec* w) {
  first_call(w);
  if (subpages_shown(w, POSITION_BOX)) return;
  position_display_rec* rec = live_record(POSITION_BOX);
  // The timer is tested before the pending key is looked at, so a key noted between refreshes
  // waits for the next drawing that is due.
  if (!position_refresh_now(POSITION_BOX, w->redraw)) return;
  fill_position_record(rec, 1);
  if (!position_display_started[POSITION_BOX]) {
    position_display_started[POSITION_BOX] = -1;
    set_position_value_colours(w, 0);
    // The first drawing lists the first ten axes in their natural order; later slots get -1, which
    // the drawing loops skip.
    for (int16_t i = 0; i < config_axis_count; ++i) axis_display_order[i] = i < 10 ? i : -1;
  }
  position_redraw_mask = 0;
  if (w->redraw) {
    position_help_state[POSITION_BOX] = HELP_NONE;
  }
  if (!run_help(POSITION_BOX, fill_box_help, close_box_help, all_mask_bits)) return;
  // Saved here because compare_position_records sets the mask itself, which would lose the bits
  // from run_help and the page's redraw request.
  const uint16_t asked = uint16_t(position_redraw_mask | (w->redraw ? REDRAW_ALL : 0));
  // The key is handled before the comparison, so a newly chosen system already differs from the
  // previous record and counts as a layout change.
  box_pending_key(rec);
  const uint16_t after_key = position_redraw_mask;
  compare_position_records(rec, previous_record(POSITION_BOX), POSITION_BOX);
  position_redraw_mask |= uint16_t(asked | after_key);
  if (position_redraw_mask & REDRAW_ALL) full_redraw_box(w, rec);
  else draw_position_changes(w, rec, previous_record(POSITION_BOX), POSITION_BOX);
  finish(POSITION_BOX);
}

int16_t filter_positions_box_key(int16_t key) {
  if (key_for_subpages(key)) return key;
  switch (key) {
    case KEND:
      return position_text_flag ? 0 : key;
    // UP, DOWN and CANCEL have no case in box_pending_key. They are noted because run_help hands
    // the pending key to an open popup.
    case KUP: case KDOWN: case KPUP: case KPDOWN: case KPOSIT: case KWRITE: case KCANCEL:
      pending_position_key[POSITION_BOX] = key;
      return 0;
    case KHELP:
      if (position_help_state[POSITION_BOX] == HELP_NONE) {
        position_help_state[POSITION_BOX] = HELP_ASKED;
        return 0;
      }
      // Sound form: the help popup goes with its state, so it does not stay
      // over the display the key opens.
      if (position_help_state[POSITION_BOX] == HELP_OPEN) close_all_popups(-1);
      position_help_state[POSITION_BOX] = HELP_NONE;
      return key;
    default:
      return key;
  }
}

// Only the live record changes. At the next drawing the comparison sees another system than in the
// previous copy and asks for a full redraw.
void show_machine_positions() { position_box_records[0].shown_systems = SHOW_MACHINE; }

// --- the jog box ---

void draw_jog_positions(screen_window_rec* w) {
  first_call(w);
  if (subpages_shown(w, POSITION_JOG_BOX)) return;
  position_display_rec* rec = live_record(POSITION_JOG_BOX);
  if (!position_refresh_now(POSITION_JOG_BOX, w->redraw)) return;
  fill_position_record(rec, 0);
  if (!position_display_started[POSITION_JOG_BOX]) {
    position_display_started[POSITION_JOG_BOX] = -1;
    setup_jog_box(rec);
  }
  position_redraw_mask = 0;
  if (w->redraw) position_help_state[POSITION_JOG_BOX] = HELP_NONE;
  if (!run_help(POSITION_JOG_BOX, fill_jog_box_help, close_jog_box_help, REDRAW_ALL)) return;
  const uint16_t asked = uint16_t(position_redraw_mask | (w->redraw ? REDRAW_ALL : 0));
  // Read after run_help, which may have replaced or cleared the key.
  const int16_t key = pending_position_key[POSITION_JOG_BOX];
  // These keys force a full redraw, and the branch for it is the one place where the jog box acts
  // on its pending key.
  const bool key_redraw = key == KPOSIT || key == KZORIG || key == KWRITE || key == KCANCEL;
  compare_position_records(rec, previous_record(POSITION_JOG_BOX), POSITION_JOG_BOX);
  position_redraw_mask |= uint16_t(asked | (key_redraw ? REDRAW_ALL : 0));
  // With a popup up nothing is drawn over it; finish still copies the record and drops the key.
  if (get_popup_depth() > 0) {
    finish(POSITION_JOG_BOX);
    return;
  }
  if (position_redraw_mask & REDRAW_ALL) {
    other_pending_key(POSITION_JOG_BOX, PAGE_JOG_POSITIONS);
    // Filled a second time because setting the operator origin can change values read before the
    // key was handled.
    fill_position_record(rec, 0);
    full_redraw_jog_box(w, rec);
  } else {
    draw_position_changes(w, rec, previous_record(POSITION_JOG_BOX), POSITION_JOG_BOX);
  }
  finish(POSITION_JOG_BOX);
}

int16_t filter_jog_positions_key(int16_t key) {
  if (key_for_subpages(key)) return key;
  switch (key) {
    case KEND:
      return position_text_flag ? 0 : key;
    // UP and DOWN are taken without being noted, so they reach neither the box nor its help popup.
    case KUP: case KDOWN:
      return 0;
    case KPOSIT: case KZORIG: case KWRITE: case KCANCEL:
      pending_position_key[POSITION_JOG_BOX] = key;
      position_redraw_mask |= REDRAW_ALL;
      return 0;
    case KHELP:
      if (position_help_state[POSITION_JOG_BOX] == HELP_NONE) {
        position_help_state[POSITION_JOG_BOX] = HELP_ASKED;
        return 0;
      }
      // Sound form: the help popup goes with its state, so it does not stay
      // over the display the key opens.
      if (position_help_state[POSITION_JOG_BOX] == HELP_OPEN) close_all_popups(-1);
      position_help_state[POSITION_JOG_BOX] = HELP_NONE;
      return key;
    default:
      return key;
  }
}

// --- the positions pane ---

void draw_positions_pane(screen_window_rec* w) {
  first_call(w);
  position_display_rec* rec = live_record(POSITION_PANE);
  const int16_t key = pending_position_key[POSITION_PANE];
  // The pane acts on its key before the refresh test, because the key is cleared below whether or
  // not anything is drawn.
  other_pending_key(POSITION_PANE, PAGE_POSITIONS_PANE);
  const uint16_t after_key = position_redraw_mask;
  pending_position_key[POSITION_PANE] = 0;
  // WRITE gets past the timer, so a new axis order is drawn in this same pass.
  if (!position_refresh_now(POSITION_PANE, w->redraw || key == KWRITE)) {
    // The mask is shared, so bits raised by the key must not stay behind for the next display.
    position_redraw_mask = 0;
    return;
  }
  fill_position_record(rec, 1);
  if (!position_display_started[POSITION_PANE]) {
    position_display_started[POSITION_PANE] = -1;
    setup_pane(rec);
  }
  compare_position_records(rec, previous_record(POSITION_PANE), POSITION_PANE);
  position_redraw_mask |= uint16_t(after_key | (w->redraw || key == KWRITE ? REDRAW_ALL : 0));
  if (position_redraw_mask & REDRAW_ALL) full_redraw_pane(w, rec);
  else draw_position_changes(w, rec, previous_record(POSITION_PANE), POSITION_PANE);
  finish(POSITION_PANE);
}

int16_t filter_positions_pane_key(int16_t key) {
  // The pane notes its keys and passes every key on.
  if (key == KPOSIT || key == KZORIG || key == KWRITE) pending_position_key[POSITION_PANE] = key;
  return key;
}

// --- the axis list step ---

void apply_axis_list(int16_t display) {
  position_display_rec* rec = live_record(display);
  for (position_axis_rec& a : rec->axes)
    for (int16_t& m : a.redraw_marks) m = -1;
  // LATHE: S the tenth axis, T the eleventh and R the twelfth.
  static constexpr const char* letters = is_mill ? "XYZABCUVWT" : "XYZABCUVWSTR";
  // Slot i of the order takes the letter at position i, so typing ZX gives 2, 0: Z in the first
  // row and X in the second. Characters beyond the number of axes are ignored, and an unknown
  // letter leaves its slot as it was.
  for (int16_t i = 0; i < input_line_length && i < config_axis_count; ++i) {
    const char* p = std::strchr(letters, input_line[i]);
    // The test for 0 is needed because strchr finds the terminator of the letter string too, and
    // would give an axis number past the last letter.
    if (input_line[i] != 0 && p) axis_display_order[i] = int16_t(p - letters);
  }
  clear_input_line();
}

// With the started flags at 0 the next drawing of each display runs its first-time setup again.
void reset_position_box_words() {
  std::memset(pending_position_key, 0, sizeof pending_position_key);
  std::memset(position_help_state, 0, sizeof position_help_state);
  std::memset(position_display_started, 0, sizeof position_display_started);
  std::memset(subpages_were_shown, 0, sizeof subpages_were_shown);
}
