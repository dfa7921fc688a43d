// Page and window tables and the screen pass. The screen is composed on
// every display task from a fixed table of screen windows (75 in MILL, 68 in
// LATHE); each places a page (a draw function and a key function, the window
// descriptor) at a fixed position and says in which operating modes,
// displays and sub-displays it is visible. The screen pass clears windows that went out
// of view, frames the two windows with init hooks, and calls the draw
// function of every visible window. One page is the current page; its key
// function is the page key handler. Also the RS-232 text screen dump. Runs
// on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config.h"
#include "screen/window_widget.h"

struct screen_window_rec;
using page_draw_fn = void (*)(screen_window_rec* rec);
using page_key_fn = int16_t (*)(int16_t key);  // returns the key left over, 0 when consumed
using screen_window_hook = void (*)(screen_window_rec* rec);

// One page: its size and its draw and key functions.
struct window_desc_rec {
  uint32_t packed_size;  // height << 16 | width, pixels
  page_draw_fn draw;     // called on every screen pass while the window is visible
  page_key_fn key;       // null: the page takes no keys
};
constexpr uint32_t pack_window_size(uint32_t w, uint32_t h) { return h << 16 | w; }
inline int16_t desc_width(const window_desc_rec* d) { return int16_t(d->packed_size & 0xFFFF); }
inline int16_t desc_height(const window_desc_rec* d) { return int16_t(d->packed_size >> 16); }

// One screen window: a page placed on the screen under conditions.
struct screen_window_rec {
  int16_t page_id;
  uint32_t mode_mask;         // bit m: visible in operating mode m
  uint32_t display_mask;      // bit d: visible with current_display d (mod 32)
  uint32_t sub_display_mask;  // bit s: visible with current_sub_display s
  int16_t x, y;               // screen position of the top left corner, pixels
  const window_desc_rec* desc;
  uint8_t drawn;              // 0 until the page created its window; 255 after every draw call
  uint8_t redraw;             // non-zero asks for a full drawing; cleared after every draw call
  int32_t disabled;           // non-zero leaves the record out of the screen pass
  screen_window_hook init_hook;    // run once by the first screen pass
  screen_window_hook init_hook_2;  // run after init_hook
  int16_t colour;             // for create_screen_window
  int16_t style;
  const char* title;          // null: empty title
  window_rec window;          // the page's window widget
};

inline constexpr int window_desc_count = 52;
inline constexpr int screen_window_count = is_mill ? 75 : 68;
inline constexpr int title_bar_record = 15;                  // the record framed by its init hook, page 4
inline constexpr int status_bar_record = is_mill ? 59 : 56;  // the status bar's record, page 14
inline constexpr int drawn_page_id_count = 20;
inline constexpr int16_t PAGE_ALARM = 20;        // the current page at start
inline constexpr int16_t PAGE_STATUS_BAR = 14;
inline constexpr int16_t PAGE_TITLE_BAR = 4;
inline constexpr int16_t PAGE_POCKET_TOOL_TABLE = 57;
inline constexpr int16_t PAGE_PARAMETERS = 1;
inline constexpr int16_t PAGE_SETTINGS = 2;
inline constexpr int16_t PAGE_DEVICE_MANAGER = 5;
inline constexpr int16_t PAGE_GRAPHICS = 7;
inline constexpr int16_t PAGE_HELP = 9;
inline constexpr int16_t PAGE_MESSAGES = 18;
inline constexpr int16_t PAGE_CONVERSATIONAL = 32;
inline constexpr int16_t PAGE_PROGRAM = 33;
inline constexpr int16_t PAGE_POSITIONS = 40;
inline constexpr int16_t PAGE_JOG_POSITIONS = 41;
inline constexpr int16_t PAGE_TC_RECOVERY = 52;  // the tool changer recovery window, on display 14
inline constexpr int16_t PAGE_OFFSETS_MEM = 53;
inline constexpr int16_t PAGE_JOG_OFFSETS = 55;
inline constexpr int16_t PAGE_WORK_OFFSETS = 56;
inline constexpr int16_t PAGE_DEBUG_1 = 59;
inline constexpr int16_t PAGE_DEBUG_2 = 60;
inline constexpr int16_t PAGE_DEBUG_RAW = 62;
inline constexpr int16_t PAGE_SERVO_PLOT = 65;
inline constexpr int16_t HIGHLIGHT_FRAME_DEBUG = 112;  // frame colour of windows in the debug display mode

// --- tables ---
extern window_desc_rec window_desc_table[window_desc_count];
extern screen_window_rec screen_window_table[screen_window_count];
extern int16_t screen_window_table_count;  // screen_window_count: bounds every loop over the table

// --- page state ---
extern int16_t current_page;        // id of the current page; 20 (ALARM) at start
extern int16_t previous_page;       // differs from current_page only until the end of the next screen pass
extern page_key_fn page_key_handler;  // key function of the current page, or null
extern int16_t kept_page;           // page whose windows a page change away from it does not redraw
extern uint32_t shown_windows_now[3];     // bit i: record i visible by mode and display now
extern uint32_t shown_windows_before[3];  // ... at the last mode or display change
extern uint32_t screen_pass_key;          // ((mode + 1) << 8) | (display + 1) of the last pass; 0 at start
extern int16_t screen_pass_sub_display;   // current_sub_display at the last pass
extern int16_t screen_pass_started;       // -1 after the first pass
extern int16_t drawn_page_ids[drawn_page_id_count];       // debug display mode: ids drawn in this pass
extern int16_t last_drawn_page_ids[drawn_page_id_count];  // ... and in the last pass (title bar shows them)
extern int32_t screen_text_dump_request;  // -1 when a text screen dump is requested
extern int32_t screen_text_trace_on;      // -1 while a dump runs: text operations trace what they draw

// --- the screen pass ---
void run_screen_pass();
// Start state of the tables and the page state (program start and tests).
void init_screen_window_table();
void reset_screen_pass();

// --- page operations ---
void switch_page(int16_t page_id);
int get_current_page();
int get_page_change();                  // current_page - previous_page; 0 when unchanged since the last pass
int16_t set_kept_page(int16_t page_id);  // returns page_id
void mark_page_for_redraw(int16_t page_id);  // -1 every record, else the first record with the id
void clear_page_drawn(int16_t page_id);      // likewise for the drawn flag
int16_t bytes_differ(const void* a, const void* b, size_t n);  // 1 when the n bytes differ, else 0
// First record (table order) with the page id, or null.
screen_window_rec* find_screen_window(int16_t page_id);
// Background of a page's windows: 255 for the current page, else setting 198.
int32_t page_background(int16_t page_id);
// Frame colour of highlighted windows: 112 in the debug display mode, else 0.
int16_t page_frame_colour();

// --- init hooks ---
void create_screen_window(screen_window_rec* rec);  // creates the record's window at its stored origin
// Creates it at the viewport origin instead; no record refers to it.
void create_screen_window_at_origin(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_page_table_words();

// Puts this area's RAM words back to their values at program start.
void reset_screen_pass_words();
