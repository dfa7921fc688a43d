// The SYSTEM VARIABLES page (page 13 on the COMMANDS display): the macro
// variables the operator may see and set, the locals #1-#33 and the common
// variables #100-#199, #500-#699 and #800-#999, 45 at a time in three columns
// of 15. The operator moves a highlight through them, jumps to a typed
// number, writes a typed value into the highlighted variable and zeroes the
// common variables at once. The table drawing and its key handling take the
// window they work in, so the debug windows reuse them. The variables are read
// and written through the interpreter (interpreter/macro_variables.h). Runs
// on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct window_rec;
struct popup_items_rec;

inline constexpr int16_t PAGE_MACRO_VARIABLES = 13;
inline constexpr int16_t macro_rows = 15;                 // variables per column
inline constexpr int16_t macro_shown_count = 3 * macro_rows;  // variables per block

// Where the highlight stands (static, survives while other pages show).
struct macro_page_state_rec {
  int16_t selected;     // highlighted variable [1]
  int16_t previous;     // highlighted variable before the last key [1]
  int16_t range;        // 1 #1-#33, 2 #100-#199, 3 #500-#699, 4 #800-#999 [1]
  int16_t first;        // first and last variable of the range [1, 33]
  int16_t last;
  int16_t position;     // of the selected variable in its range, from 1 [1]
  int16_t first_shown;  // first variable of the shown block [1]
};

// The shown state; any difference from the copy at the last drawing redraws (16 bytes).
struct macro_shown_rec {
  float value;          // of the selected variable
  int16_t range;
  int16_t selected;
  int16_t full_redraw;  // -1: the whole table
  int16_t cycle_running;
  int16_t spare[2];
};
static_assert(sizeof(macro_shown_rec) == 16);

// Snapshots of the four ranges, refreshed every 25 ticks.
struct macro_snapshot_rec {
  float locals[33];     // #1-#33
  float common_1[100];  // #100-#199
  float common_2[200];  // #500-#699
  float common_3[200];  // #800-#999
};

// --- page state ---
extern macro_page_state_rec macro_page_state;
extern macro_shown_rec macro_shown;
extern macro_shown_rec macro_shown_drawn;  // as last drawn
extern macro_snapshot_rec macro_snapshot;
extern macro_snapshot_rec macro_snapshot_drawn;
extern int32_t macro_next_snapshot_tick;
extern int16_t macro_pending_key;
extern int16_t macro_deferred_key;         // ORIGIN chosen in the help popup, handled at the next pass
extern int16_t macro_page_redraw;          // -1 at start

// --- the page ---
void draw_macro_variables_page(screen_window_rec* rec);
int16_t filter_macro_variables_key(int16_t key);  // 0 when used

// --- the table, in any window ---
// Draws the block of the selected variable into the window.
void draw_macro_variables(window_rec* window);
// Acts on a key of the table (highlight, jump, write, zero all).
void handle_macro_variables_key(window_rec* window, int16_t key);

// --- selection ---
void go_to_macro_variable(int16_t n);
void write_selected_macro_variable();  // the input line into the selected variable
void set_macro_range_from_number();    // the range of the selected number
void clamp_macro_selection();          // keeps the selection in the visible numbers; reads its value
void set_macro_range_bounds();         // first and last of the range
void snapshot_macro_variables();       // every 25 ticks: the four ranges read afresh

// --- help popup ---
void fill_macro_help(popup_items_rec* area);
int16_t set_macro_popup_key(int16_t key);  // the chosen item's key becomes the pending key; 0

// Puts this area's RAM words back to their values at program start.
void reset_macro_variables_page_words();
