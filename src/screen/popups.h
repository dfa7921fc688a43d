// Popup menus, the progress bar and the two servo debug pages. Popups are a
// stack of at most seven menus drawn over the page; each is a titled window
// with up to 25 items, a selection bar moved by the cursor keys, an optional
// help area, and the fill, select and notify operations of the page that
// opened it. While a popup is open the page hands its keys to
// handle_popup_key first. The progress bar is a small titled window with a
// framed bar that fills column by column. The servo history plot page (65)
// and the SERVO TOOL HELP pane (66) belong to the second debug display.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "screen/window_widget.h"

struct screen_window_rec;

inline constexpr int popup_item_count = 25;
inline constexpr int popup_max_depth = 7;

struct popup_item_rec {
  const char* text;  // null: an empty slot (no row, skipped by the cursor)
  const char* help;  // or null
  int16_t id;
};

// What the fill operation receives.
struct popup_items_rec {
  const char* title;                     // or null
  popup_item_rec items[popup_item_count];
  uint8_t count;                         // items 0..count-1 are considered
  int16_t x, y;                          // screen position of the window's top left corner
  int16_t width;                         // outer width, pixels
  int16_t initial_selection;
  int16_t help_area;                     // non-zero shows the help area below the items
  int16_t help_rows;                     // rows of 14 pixels
  int32_t frame_colour;                  // colour byte: frame, title band, item texts, selection box
  int32_t background;                    // colour byte of the inside
  window_rec window;
};

using popup_fill_fn = void (*)(popup_items_rec* area);
using popup_notify_fn = void (*)(int16_t selected, int16_t code);  // code 0 up, 1 down, 2 wrapped to first, 3 to last
using popup_select_fn = int16_t (*)(int16_t id);  // 0 close, -1 keep and redraw, other: pass KWRITE on

struct popup_menu_rec {
  int16_t selected;
  popup_fill_fn fill;
  popup_notify_fn notify;
  popup_select_fn select;
  popup_items_rec area;
};

struct progress_bar_rec {
  int16_t x, y, width;  // bar's left edge, top edge and length, pixels
  const char* title;
  int32_t colour;       // colour attribute
  int32_t total;        // the count that means complete
};

// --- state ---
extern popup_menu_rec popup_stack[popup_max_depth + 1];  // by depth; record 0 unused
extern int16_t popup_depth;                // 0 = no popup open
extern window_rec progress_window;         // shared by all progress bars
extern int16_t progress_last_column;       // last filled column
extern int16_t servo_plot_state;           // 1 plot frame with live plot, 2 sample plot
extern int16_t servo_plot_redraw_request;
extern int16_t servo_plot_pending_key;
extern int16_t servo_help_pending;         // -1: draw the help lines

// --- popups ---
// Pushes a popup (nothing when seven are open), fills it and with draw_now draws it.
void open_popup(popup_fill_fn fill, popup_select_fn select, int16_t draw_now, int16_t hide_below);
// The key the page is to act on; the key unchanged with no popup open.
int16_t handle_popup_key(int16_t key);
void close_popup(int16_t erase, int16_t redraw_below);
void close_all_popups(int16_t erase);
void redraw_popups();
int16_t get_popup_depth();
popup_items_rec* get_popup_items();  // item area of the top popup (record 0's when none is open)
void set_popup_notify(popup_notify_fn notify);
void set_popup_colours(int32_t frame_colour, int32_t background);  // nothing else in the system calls it
void draw_top_popup(int16_t mode);  // 0 erase, 1 full, 2 rows only

// --- progress bar ---
void init_progress_bar(progress_bar_rec* rec, int16_t x, int16_t y, int16_t width, const char* title,
                       int32_t colour, int32_t total);
// step 1 starts, 2 updates, 0 ends (erases).
void draw_progress_bar(int16_t step, progress_bar_rec* rec, int32_t count);

// --- servo debug pages ---
void draw_servo_plot_page(screen_window_rec* rec);  // page 65
int16_t servo_plot_page_key(int16_t key);
void draw_servo_tool_help(screen_window_rec* rec);  // page 66

// Puts this area's RAM words back to their values at program start.
void reset_popup_words();
