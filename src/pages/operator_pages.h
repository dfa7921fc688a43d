// Operator pages as the executive sees them: the page resets of the home-all-screens
// key, the timers page's M30 counters and the message editor's cursor. Runs
// on the CNC thread.
#pragma once
#include <cstdint>

#include "pages/maintenance_page.h"  // check_maintenance_due, select_first_maintenance_item

struct window_rec;

extern int32_t m30_counter_1;      // M30 counter #1 (#3901)
extern int32_t m30_counter_2;      // M30 counter #2 (#3902)
extern int16_t position_text_flag; // -1 while the position sub-page display draws in the text viewport (position_subpages.cpp)

// One axis's load line at the text cell: its letter, "LOAD" and ": %3u%%".
void draw_axis_load_line(int16_t column, int16_t row, int16_t axis);

// The jog offsets of X and Y in effect in the manual-jog mode (0 otherwise), axis units.
void get_jog_offsets(int32_t* x, int32_t* y);
void mark_help_page_for_rebuild();
extern int32_t degrees_per_pocket;     // 360000 / NUMBER OF TOOLS, 0.001 degree (parameters_page.cpp)
void set_default_macro_labels();       // clear memory: the timers page's labels "MACRO LABEL 1" and "MACRO LABEL 2"

// Puts this area's RAM words back to their values at program start.
void reset_operator_page_words();
