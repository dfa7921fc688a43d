// The timers pages: OPERATION TIMERS & SETUP (page 24 on the COMMANDS display)
// shows the periodic service's operation timers, the last and running cycle,
// the two M30 counters and two labelled macro variables, and lets the operator
// zero entries and set the labels and their variable numbers; the TIMERS &
// COUNTERS pane (page 11) shows the cycle times, the time remaining, the
// counters and the labelled values. The timers are counted by the periodic
// service (periodic_service.h), the counters and cycle times advanced at M30
// by the interpreter. Runs on the CNC thread; the counters, labels and cycle
// times are battery-backed (operator_pages.h, interpreter/run_state.h).
#pragma once
#include <cstdint>

struct screen_window_rec;
struct window_rec;
struct popup_items_rec;

inline constexpr int16_t PAGE_OPERATION_TIMERS = 24;
inline constexpr int16_t PAGE_TIMERS_PANE = 11;
inline constexpr int16_t timers_entry_count = 9;       // selection 0..8
inline constexpr int16_t label_value_size = 320;       // bytes: "%f" of any double with its sign and NUL
inline constexpr float timers_invalid_value = -16777215.0f;  // a label variable the interpreter refused

// What the page shows; compared with the copy at the last drawing (84 bytes).
struct timers_snapshot_rec {
  int32_t timers[3];      // half seconds: POWER ON (operation_time), CYCLE START, FEED CUTTING
  int32_t this_cycle;     // half seconds
  int32_t last_cycle;     // half seconds
  int32_t counters[2];    // M30 counters
  int32_t variables[2];   // variable numbers after the labels
  float values[2];        // their values; timers_invalid_value when refused
  char labels[2][20];
};
static_assert(sizeof(timers_snapshot_rec) == 84);

// What the pane shows (64 bytes).
struct timers_pane_snapshot_rec {
  int32_t this_cycle;     // ticks
  int32_t last_cycle;     // ticks
  int32_t counters[2];
  float values[2];
  char labels[2][20];
};
static_assert(sizeof(timers_pane_snapshot_rec) == 64);

// --- page state ---
extern timers_snapshot_rec timers_snapshot;          // taken on every drawing pass
extern timers_snapshot_rec timers_snapshot_shown;    // as last drawn
extern int16_t timers_selection_shown;               // timers_selection at the last drawing, -1 none
extern int16_t timers_pending_key;
extern int16_t timers_full_redraw;                   // -1: draw every entry at the next pass
extern timers_pane_snapshot_rec timers_pane_snapshot;
extern timers_pane_snapshot_rec timers_pane_shown;
extern int32_t timers_pane_next_tick;                // tick of the next pane snapshot

// --- values ---
// Reads #n (n taken as a 16-bit number) for a label: a vacant variable gives 0,
// a refused one timers_invalid_value.
float read_label_variable(int32_t n);
// value as "%f" into out (label_value_size bytes); with a non-zero integer
// part cut after n + 1 characters (n + 2 when negative).
void format_label_value(double value, char* out, int16_t n);
// "%7lu" of a counter, or "*******" above 9999999; out holds 16 bytes.
void format_counter(int32_t counter, char* out);
void snapshot_operation_timers();
void snapshot_timers_pane();

// --- OPERATION TIMERS & SETUP ---
void draw_operation_timers_page(screen_window_rec* rec);
int16_t filter_operation_timers_key(int16_t key);  // 0 when used
void handle_operation_timers_key(window_rec* win);  // acts on timers_pending_key
void fill_timers_help(popup_items_rec* area);
int16_t set_timers_popup_key(int16_t key);         // the chosen item's key becomes the pending key; 0

// --- TIMERS & COUNTERS pane ---
void draw_timers_pane(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_timers_page_words();
