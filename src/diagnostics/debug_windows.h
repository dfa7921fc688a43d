// The two debug windows of the hidden debug display mode (pages 59 and 60):
// each a tabbed index of debug subpages, with a top tab strip and four nested
// strips. Each pass a window takes a snapshot of its subpage, compares it
// with what it shows and redraws only what changed. A key the window takes is
// held until its next draw pass. Both windows share one subpage index and
// keep their own records. Runs on the CNC thread; owns nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

struct screen_window_rec;

// Subpage numbers (the same in both windows); 0 = none, the focus is on a strip.
inline constexpr int16_t debug_subpage_count = 27;
inline constexpr int16_t SUBPAGE_DISCRETE_IO = 1;
inline constexpr int16_t SUBPAGE_DISCRETE_IO_2 = 2;
inline constexpr int16_t SUBPAGE_M2_DISCRETE_IO = 3;
inline constexpr int16_t SUBPAGE_INPUTS_ONE = 4;
inline constexpr int16_t SUBPAGE_TELDO_ONE = 5;
inline constexpr int16_t SUBPAGE_TELDO_TWO = 6;
inline constexpr int16_t SUBPAGE_M2_INPUTS = 7;
inline constexpr int16_t SUBPAGE_SERIAL_KEYPAD = 9;
inline constexpr int16_t SUBPAGE_SYSTEM_DATA = 10;
inline constexpr int16_t SUBPAGE_FLAGS = 12;
inline constexpr int16_t SUBPAGE_ADDRESSES = 13;
inline constexpr int16_t SUBPAGE_BDM = 14;
inline constexpr int16_t SUBPAGE_IRQ_INFO = 15;
inline constexpr int16_t SUBPAGE_TASK_INFO = 16;
inline constexpr int16_t SUBPAGE_QUEUE = 18;
inline constexpr int16_t SUBPAGE_MAINTENANCE = 19;
inline constexpr int16_t SUBPAGE_DATASTORE_FIRST = 22;
inline constexpr int16_t SUBPAGE_DATASTORE_LAST = 26;
inline constexpr int16_t SUBPAGE_KEY_HISTORY = 27;

// --- state of each window (first window, second window) ---
extern int16_t debug_window_subpage;          // subpage shown, 0 none
extern int16_t second_debug_window_subpage;
extern int16_t debug_window_last_subpage;     // subpage drawn last
extern int16_t second_debug_window_last_subpage;
extern int16_t debug_window_key;              // key held for the next draw pass, 0 none
extern int16_t second_debug_window_key;
extern int16_t debug_window_refresh;          // refresh request inside one draw pass
extern int16_t second_debug_window_refresh;
extern screen_window_rec* debug_window_pane;  // the pane being drawn
extern screen_window_rec* second_debug_window_pane;

// The handlers of one subpage; a null entry does nothing (a null compare reports a change).
struct debug_subpage_ops_rec {
  void (*snapshot)(int16_t window, void* live);
  int16_t (*compare)(void* live, const void* shown);
  void (*draw)(screen_window_rec* pane, void* live, int16_t first);
  int16_t (*key)(int16_t window, int16_t key);
};
// The subpage index, by number 1..27 (entry 0 unused).
extern const debug_subpage_ops_rec debug_subpage_ops[debug_subpage_count + 1];

// --- queries ---
int16_t get_debug_window_subpage();
int16_t get_second_debug_window_subpage();

// --- the pages (page-table rows 15 and 18) ---
void draw_debug_window(screen_window_rec* pane);
int16_t filter_debug_window_key(int16_t key);
void draw_second_debug_window(screen_window_rec* pane);
int16_t filter_second_debug_window_key(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_debug_windows_words();
