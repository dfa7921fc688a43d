// The DEBUG RAW DATA page (page 62, page-table row 16): nine servo values of
// three axes at a time from the motion-controller interface, with a
// horizontal scroll between two axis groups and a switch between the first
// and the second controller board; and the DEBUG HELP page (page 63, row 14)
// listing the function keys of the hidden debug display mode. Runs on the
// CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "config.h"

struct screen_window_rec;

inline constexpr int16_t raw_data_axis_count = config_axis_count;

// The raw values of every axis, one live and one shown copy.
struct raw_data_rec {
  int32_t end_point[raw_data_axis_count];
  int32_t command[raw_data_axis_count];
  int32_t actual[raw_data_axis_count];
  int32_t target[raw_data_axis_count];
  int32_t integrator[raw_data_axis_count];
  int32_t fuse[raw_data_axis_count];
  int32_t lag[raw_data_axis_count];
  int16_t error[raw_data_axis_count];
  int16_t current[raw_data_axis_count];
};

// --- state ---
extern raw_data_rec raw_data_live;
extern raw_data_rec raw_data_shown;
extern int16_t raw_data_board;        // 0 first board, 1 second board
extern int16_t raw_data_group;        // 0 or 1: the first or the second three axes of the board
extern int16_t raw_data_drawn_board;  // board and group of the last drawing
extern int16_t raw_data_drawn_group;
extern int16_t raw_data_key;          // the last key the filter recorded, 0 none
extern int16_t raw_data_redraw;       // -1: the next pass draws the table
extern int16_t debug_help_pending;    // -1: the help texts are to be drawn

// The values as the controller interface holds them now.
void take_raw_data_snapshot(raw_data_rec* rec);

// --- the pages ---
void draw_raw_data_page(screen_window_rec* rec);
// Records the cursor, page, editing and function keys for the page and
// returns every key unchanged.
int16_t filter_raw_data_key(int16_t key);
void draw_debug_help_page(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_raw_data_words();
