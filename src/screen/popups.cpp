// Popup menus, the progress bar and the two servo debug pages. Only the top
// popup of the stack is ever drawn; a popup hidden below another stays on
// the stack and is drawn again when it becomes the top one. Runs on the CNC
// thread.
#include "screen/popups.h"

#include <cstring>

#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_plots.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/widget_support.h"

// Slot 0 never belongs to an open popup. open_popup raises popup_depth before it fills a slot, so
// open popups sit in slots 1 to popup_max_depth, which is why the array has one extra element.
// With nothing open, top() still refers to a valid record.
popup_menu_rec popup_stack[popup_max_depth + 1];
int16_t popup_depth;
window_rec progress_window;
int16_t progress_last_column;
// 1 selects the frame with the live plot, 2 the sample plot.
int16_t servo_plot_state = 1;
int16_t servo_plot_redraw_request;
// The key handler leaves its key here and the next draw acts on it; 0 means none.
int16_t servo_plot_pending_key;
int16_t servo_help_pending = -1;

namespace {

constexpr int16_t popup_row_height = 14;
constexpr int32_t popup_default_frame = 128;
constexpr int32_t popup_default_background = 255;
constexpr int32_t popup_selected_background = 63;
constexpr const char* popup_cancel_text = "CANCEL - Exit";

popup_menu_rec& top() { return popup_stack[popup_depth]; }

bool item_has_text(const popup_items_rec& a, int i) { return a.items[i].text != nullptr; }

// Caps the count a fill function reports, so the loops below never index past items.
int item_count(const popup_items_rec& a) { return a.count > popup_item_count ? popup_item_count : a.count; }

// Codes: 0 moved up, 1 moved down, 2 wrapped to the first slot, 3 wrapped to the last.
void notify(int16_t selected, int16_t code) {
  if (top().notify) top().notify(selected, code);
}

// Bytes of a BMP file from its header (the file size field), 0 when it is not one.
size_t bmp_size(const uint8_t* image) {
  // The size is little-endian in bytes 2 to 5: 0x36, 0x01, 0, 0 gives 310. The picture needs at
  // least six readable bytes once the signature matches.
  if (!image || image[0] != 'B' || image[1] != 'M') return 0;
  return size_t(image[2]) | size_t(image[3]) << 8 | size_t(image[4]) << 16 | size_t(image[5]) << 24;
}

// Window title: the title, blanks and "CANCEL - Exit", width / 8 - 1 characters in all.
void build_popup_title(char* out, size_t size, const popup_items_rec& a) {
  out[0] = 0;
  if (!a.title) return;
  // Anything past the window's 160-byte title buffer leaves the window
  // untitled anyway, so the blanks are bounded well within `size`.
  copy_dual_text_bounded(out, a.title, window_title_size + 2);
  // With width 400 and the title "FILES", 400 / 8 - 1 = 49 characters, less 5 and less 13, leaves
  // 31 blanks. A title that is too long gives a negative number, and the cancel text then follows
  // it directly.
  int32_t blanks = a.width / 8 - 1 - get_text_length(out) - int32_t(std::strlen(popup_cancel_text));
  if (blanks > window_title_size) blanks = window_title_size;
  for (int32_t i = 0; i < blanks; ++i) append_string(out, " ");
  append_string(out, popup_cancel_text);
  (void)size;
}

}  // namespace

// --- popups ---

void open_popup(popup_fill_fn fill, popup_select_fn select, int16_t draw_now, int16_t hide_below) {
  // A full stack ignores the request: fill is not called and the depth stays as it was.
  if (popup_depth >= popup_max_depth) return;
  // This must come before the depth rises, because draw_top_popup works only on the top record.
  if (hide_below && popup_depth > 0) draw_top_popup(0);
  ++popup_depth;
  popup_menu_rec& r = top();
  // Slots are reused, so texts left by an earlier popup are removed. Each id starts as the slot's
  // index, so fill needs to set ids only where they differ. Position, width, title and count are
  // not reset here and keep their old values unless fill sets them.
  for (int i = 0; i < popup_item_count; ++i) r.area.items[i] = {nullptr, nullptr, int16_t(i)};
  r.area.help_area = 0;
  r.area.help_rows = 4;
  r.area.background = popup_default_background;
  r.area.frame_colour = popup_default_frame;
  r.selected = 0;
  r.area.initial_selection = 0;
  r.fill = fill;
  r.select = select;
  if (fill) fill(&r.area);
  // Copied after fill, so that fill can choose the row that starts selected.
  r.selected = r.area.initial_selection;
  if (draw_now) draw_top_popup(1);
}

// Returns 0 for a key that is used up and the key itself for one the caller should still handle. A
// completed choice returns the id of the chosen item instead.
int16_t handle_popup_key(int16_t key) {
  if (popup_depth == 0) return key;
  popup_menu_rec& r = top();
  popup_items_rec& a = r.area;
  const int count = item_count(a);
  switch (key) {
    case KUP: {
      // The selection is first limited to count, since a refill can shorten the list: with 5 items
      // and selected at 9, the search starts at slot 4. Slots without text are skipped.
      int i = (r.selected < count ? r.selected : count) - 1;
      while (i >= 0 && !item_has_text(a, i)) --i;
      if (i < 0) {  // the wrap goes to the last slot even when it has no text
        r.selected = int16_t(count - 1);
        notify(r.selected, 3);
      } else {
        r.selected = int16_t(i);
        notify(r.selected, 0);
      }
      draw_top_popup(2);
      return 0;
    }
    case KDOWN: {
      int i = r.selected + 1 > 0 ? r.selected + 1 : 0;
      while (i < count && !item_has_text(a, i)) ++i;
      if (i >= count) {
        // The downward wrap takes slot 0 without checking that it has text.
        r.selected = 0;
        notify(0, 2);
      } else {
        r.selected = int16_t(i);
        notify(r.selected, 1);
      }
      draw_top_popup(2);
      return 0;
    }
    case KRESET:
      close_all_popups(-1);
      return KRESET;
    case KWRITE: {
      // The range check matters because KUP on an empty list leaves selected at -1. The id is read
      // before select runs, since select may change the stack.
      int16_t id = r.selected >= 0 && r.selected < popup_item_count ? a.items[r.selected].id : 0;
      int16_t answer = r.select ? r.select(id) : 0;
      if (answer == 0) {
        // This closes whatever popup is on top once select has returned, so a select function that
        // opens another popup must not answer 0.
        close_popup(-1, -1);
        return id;
      }
      if (answer == -1) {
        redraw_popups();
        return 0;
      }
      return KWRITE;
    }
    case KCANCEL:
      // The popup below is not redrawn by close_popup, because its items are refreshed by its fill
      // function first. Its selected row is kept, as initial_selection is not copied again.
      close_popup(-1, 0);
      if (popup_depth > 0) {
        if (top().fill) top().fill(&top().area);
        redraw_popups();
      }
      return 0;
    default:
      return key;
  }
}

void close_popup(int16_t erase, int16_t redraw_below) {
  if (popup_depth == 0) return;
  if (erase) draw_top_popup(0);
  // open_popup does not touch notify, so without this clearing the next popup in the slot would
  // inherit the old callback. The erase above has to happen while this record is still the top
  // one.
  popup_menu_rec& r = top();
  r.selected = 0;
  r.notify = nullptr;
  r.fill = nullptr;
  r.select = nullptr;
  --popup_depth;
  if (popup_depth > 0 && redraw_below) draw_top_popup(1);
}

void close_all_popups(int16_t erase) {
  while (popup_depth > 0) close_popup(erase, 0);
}

void redraw_popups() {
  if (popup_depth == 0) return;
  draw_top_popup(0);
  draw_top_popup(1);
}

int16_t get_popup_depth() { return popup_depth; }

// The pointer refers to the record that is on top at the time of the call; it does not follow
// later changes of depth.
popup_items_rec* get_popup_items() { return &top().area; }

// Call this after open_popup or from within fill, when the new record is already the top one.
void set_popup_notify(popup_notify_fn fn) { top().notify = fn; }

void set_popup_colours(int32_t frame_colour, int32_t background) {
  top().area.frame_colour = frame_colour;
  top().area.background = background;
}

// Mode 0 erases the popup, mode 1 draws it whole, and mode 2 refreshes only the contents after a
// move of the selection. Mode 2 relies on the window that an earlier mode 1 call created.
void draw_top_popup(int16_t mode) {
  if (popup_depth == 0) return;
  popup_menu_rec& r = top();
  popup_items_rec& a = r.area;
  window_rec* win = &a.window;
  const int count = item_count(a);
  int visible = 0;
  for (int i = 0; i < count; ++i)
    if (item_has_text(a, i)) ++visible;

  if (mode == 0 || mode == 1) {
    // Only items with text add height: five of them take 5 * 14 + 24 = 94, or 70 + 56 + 32 = 158
    // with a help area of four rows.
    int32_t height = a.help_area ? visible * popup_row_height + a.help_rows * popup_row_height + 32
                                 : visible * popup_row_height + 24;
    static char title[640];
    build_popup_title(title, sizeof title, a);
    create_window(win, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, int16_t(a.frame_colour), a.x, a.y, a.width,
                  int16_t(height));
    set_window_highlight(win, int16_t(a.frame_colour), a.background);
    set_window_opaque_text(win, 1);
    draw_window(win, mode);
    if (mode == 0) return;
  }

  const int16_t client_width = int16_t(win->client_x1 - win->client_x0);
  // The y at which the help area begins, counted up from the bottom of the client area; it is used
  // only when there is a help area.
  const int16_t h = int16_t(win->client_y1 - win->client_y0 - a.help_rows * popup_row_height - 6);
  if (a.help_area) {
    draw_window_line(win, 0, int16_t(h - 1), client_width, int16_t(h - 1));
    draw_window_line(win, 0, h, client_width, h);
  }
  set_window_colour(win, int16_t(a.frame_colour));
  const int16_t chars = int16_t(a.width / 8 - 3);
  const int16_t field_width = int16_t(chars * 8);
  int16_t row = 0;
  for (int i = 0; i < count; ++i) {
    const popup_item_rec& item = a.items[i];
    if (!item.text) continue;
    // row counts the drawn items while i counts slots, so empty slots leave no gap: texts in slots
    // 0 and 2 land at y 0 and 14.
    const int16_t y = int16_t(popup_row_height * row++);
    const bool selected = i == r.selected;
    if (selected) {
      // The help text is drawn before the selection background is set, so it keeps the window's
      // normal background.
      if (a.help_area && item.help)
        draw_window_wrapped_text(win, 4, int16_t(h + 4), int16_t(client_width - 8),
                                 int16_t(a.help_rows * popup_row_height + 2), item.help, 0);
      set_window_background(win, popup_selected_background);
    }
    if (std::strcmp(item.text, "..") == 0) {
      draw_window_field_text(win, 8, y, "", field_width, 0);
      const uint8_t* picture = bitmap_pictures[PICTURE_PARENT_FOLDER];
      draw_window_image(win, picture, bmp_size(picture), 18, y, 255);
    } else {
      char text[2 * 256 + 8];
      static char16_t units[256];
      int32_t n = wide_units_of(item.text, units, 256);
      // Cuts the text to the field; a very narrow popup makes chars negative, which counts as 0.
      if (n > chars) n = chars > 0 ? chars : 0;
      if (is_wide_text(item.text)) {
        // The ranges overlap, so this has to be memmove; it makes room for the leading blank.
        std::memmove(units + 1, units, size_t(n) * sizeof(char16_t));
        units[0] = u' ';
        make_wide_text(text, units, n + 1);
      } else {
        text[0] = ' ';
        std::memcpy(text + 1, item.text, size_t(n));
        text[n + 1] = 0;
      }
      draw_window_field_text(win, 8, y, text, field_width, 0);
    }
    if (selected) {
      draw_window_box(win, 8, y, int16_t(8 + field_width - 1), int16_t(y + 13), 0);
      // Without this the rows after the selected one would take on its background.
      set_window_background(win, popup_default_background);
    }
  }
}

// --- progress bar ---

void init_progress_bar(progress_bar_rec* rec, int16_t x, int16_t y, int16_t width, const char* title,
                       int32_t colour, int32_t total) {
  rec->x = x;
  rec->y = y;
  rec->width = width;
  rec->title = title;
  rec->colour = colour;
  rec->total = total;
}

// Step 1 opens the window and draws the bar, any other non-zero step updates it, and step 0 or a
// count that reaches the total erases the window. The caller's drawing colour is restored at the
// end.
void draw_progress_bar(int16_t step, progress_bar_rec* rec, int32_t count) {
  int16_t attribute = get_colour();
  if (step == 1) {
    progress_last_column = 0;
    create_window(&progress_window, rec->title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, int16_t(rec->colour),
                  int16_t(rec->x - 5), int16_t(rec->y - 20), int16_t(rec->width + 20), 40);
    draw_window(&progress_window, 1);
  }
  // Mended: a total of 0 or less ends the bar instead of dividing by zero.
  if (step != 0 && count < rec->total && rec->total > 0) {
    const int16_t x = rec->x, y = rec->y, w = rec->width;
    // Count 30 of 120 with width 200 gives column 50. The product is formed in 64 bits because
    // count * w can exceed 32 bits.
    int16_t n = int16_t(int64_t(count) * w / rec->total);
    set_colour(int16_t(rec->colour));
    draw_line(x, y, int16_t(x + w), y);
    draw_line(x, y, x, int16_t(y + 11));
    draw_line(x, int16_t(y + 11), int16_t(x + w), int16_t(y + 11));
    draw_line(int16_t(x + w), y, int16_t(x + w), int16_t(y + 11));
    // When the bar shrinks, only the surplus columns are toggled: going from 50 to 30 handles
    // columns 50 down to 31.
    if (n < progress_last_column) {
      for (int16_t i = progress_last_column; i > n; --i)
        draw_and_toggle_line(int16_t(x + i), int16_t(y + 3), int16_t(x + i), int16_t(y + 9));
    } else {
      for (int16_t j = 0; j <= n; ++j) draw_line(int16_t(x + j), int16_t(y + 3), int16_t(x + j), int16_t(y + 9));
    }
    progress_last_column = n;
  } else {
    draw_window(&progress_window, 0);
  }
  set_colour(attribute);
}

// --- servo debug pages ---

namespace {

// Snapshots are compared byte by byte, so the explicit zero bytes fill the gap before ticks, where
// padding could otherwise hold stray values.
struct servo_snapshot_rec {
  int16_t cycle;
  uint8_t zero[2];
  int32_t ticks;
};
servo_snapshot_rec servo_snapshot_saved;

void draw_servo_plot() {
  if (servo_plot_state == 1) {
    draw_sample_plot_frame();
    // The live plot is added to the frame only while a cycle runs and the machine is busy.
    if (cycle_running && is_machine_busy()) {
      set_plot_state(-1);
      draw_live_servo_plot();
    }
  } else if (servo_plot_state == 2) {
    draw_sample_plot();
  }
}

void apply_servo_plot_key() {
  switch (servo_plot_pending_key) {
    case KUP: case KPUP: case KDOWN: case KPDOWN:
      if (servo_plot_state == 1 || servo_plot_state == 2) {
        // Swaps 1 and 2; all four keys do the same.
        servo_plot_state = int16_t(3 - servo_plot_state);
        servo_plot_redraw_request = -1;
      }
      break;
    default:
      break;
  }
  servo_plot_pending_key = 0;
}

}  // namespace

void draw_servo_plot_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0)
    create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  servo_snapshot_rec snapshot = {cycle_running, {0, 0}, tick_count.load(std::memory_order_relaxed)};
  debug_window_key = second_debug_window_key = 0;
  if (servo_plot_pending_key || rec->redraw) servo_plot_redraw_request = -1;
  // The snapshot holds the tick count, so the plot is refreshed whenever the tick has moved on,
  // without redrawing the window.
  if (bytes_differ(&snapshot, &servo_snapshot_saved, sizeof snapshot)) {
    draw_servo_plot();
    servo_snapshot_saved = snapshot;
  }
  if (servo_plot_redraw_request) {
    int32_t background = get_setting(SETTING_BACKGROUND_COLOR);
    // A pending key is applied only while this is the current page. Until then it stays stored and
    // keeps requesting a redraw on each pass.
    if (current_page == PAGE_SERVO_PLOT) {
      apply_servo_plot_key();
      background = 255;
    }
    set_window_highlight(win, page_frame_colour(), background);
    draw_window(win, -1);
    // The plot has to follow draw_window, which draws the window it lies in. Saving the snapshot
    // afterwards avoids another refresh for the same tick.
    draw_servo_plot();
    servo_snapshot_saved = snapshot;
    servo_plot_redraw_request = 0;
  }
}

// Nothing is drawn here; if two of these keys arrive before the next draw, the later one replaces
// the earlier.
int16_t servo_plot_page_key(int16_t key) {
  switch (key) {
    case KUP: case KDOWN: case KPUP: case KPDOWN:
      servo_plot_pending_key = key;
      return 0;
    default:
      return key;
  }
}

void draw_servo_tool_help(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->redraw) servo_help_pending = -1;
  if (rec->drawn == 0)
    create_window(win, "SERVO TOOL HELP", WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 243, win->x0, win->y0,
                  desc_width(rec->desc), desc_height(rec->desc));
  if (rec->redraw) {
    // This pane keeps the background colour even as the current page.
    set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    draw_window(win, -1);
    servo_help_pending = -1;
  }
  if (!servo_help_pending) return;
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    static const char* const lines[5] = {
        "F1 : ACTIVATE SERVO HISTORY DISPLAYS",
        "F2 : ACTIVATE DEBUG TABS",
        "POSIT : BACK TO MAIN DEBUG SCREEN",
        "UP/DOWN:TOGGLE BETWEEN SERVO HIST DISPLAYS",
        "PUP/PDOWN:TOGGLE BETWEEN SERVO HIST DISPLAYS",
    };
    set_window_colour(win, 0);
    for (int i = 0; i < 5; ++i) {
      int16_t y = int16_t(15 + 20 * i);
      clear_window_cells(win, 5, y, 46);
      draw_window_text(win, 5, y, lines[i], 46);
    }
  }
  // Cleared even when debug display mode is off, so the text waits for the next redraw of the
  // pane, not for the mode to change.
  servo_help_pending = 0;
}

// Restores the starting values without drawing, so popups still on the screen are not erased by
// this.
void reset_popup_words() {
  for (auto& p : popup_stack) p = {};
  popup_depth = 0;
  progress_window = {};
  progress_last_column = 0;
  servo_plot_state = 1;
  servo_plot_redraw_request = 0;
  servo_plot_pending_key = 0;
  servo_help_pending = -1;
  servo_snapshot_saved = {};
}
