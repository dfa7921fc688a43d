// The tailstock settings window of the lathe's JOG mode (window 74,
// descriptor 7): the four tailstock settings beside the jog display. CNC
// thread (the screen pass); nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct screen_window_rec;

// The settings the window shows, taken on every call; 24 bytes compared.
struct tailstock_settings_rec {
  int32_t dimensioning;  // setting 9
  int32_t x_clearance;   // setting 93
  int32_t z_clearance;   // setting 94
  int32_t advance;       // setting 106
  int32_t hold_point;    // setting 107
  int16_t metric;        // 1 when setting 9 is 1
  int16_t spare;
};
static_assert(sizeof(tailstock_settings_rec) == 24);

extern tailstock_settings_rec tailstock_settings_snapshot;
extern tailstock_settings_rec tailstock_settings_shown;  // the values drawn last
extern int16_t tailstock_settings_redraw;   // -1: the values are drawn on the next refresh
extern int32_t tailstock_settings_next_tick;  // the next refresh's tick_count

// The screen pass's draw function of window 74: the labels on a full
// redraw, the values that changed at most every 10 ticks.
void draw_tailstock_settings_window(screen_window_rec* rec);
void draw_tailstock_settings_labels(screen_window_rec* rec);
void draw_tailstock_settings_values(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_tailstock_window_words();
