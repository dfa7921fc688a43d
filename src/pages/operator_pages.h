// Operator pages as the executive sees them: the page resets of the home-all-screens
// key, the timers page's M30 counters and macro labels and the message
// editor's cursor. Runs on the CNC thread; the counters and labels are
// battery-backed (bbu::m30_counters, bbu::macro_label_vars, bbu::macro_labels).
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"
#include "pages/maintenance_page.h"  // check_maintenance_due, select_first_maintenance_item

struct window_rec;

inline int32_t& m30_counter_1 = bbu_ref<int32_t>(bbu::m30_counters);      // M30 counter #1 (#3901)
inline int32_t& m30_counter_2 = bbu_ref<int32_t>(bbu::m30_counters + 4);  // M30 counter #2 (#3902)
inline char* const macro_label_1 = bbu_array<char>(bbu::macro_labels);    // char[20], NUL-ended
inline char* const macro_label_2 = bbu_array<char>(bbu::macro_labels + bbu::macro_label_size);
inline int32_t& macro_label_1_var = bbu_ref<int32_t>(bbu::macro_label_vars);      // variable shown after label 1
inline int32_t& macro_label_2_var = bbu_ref<int32_t>(bbu::macro_label_vars + 4);  // after label 2
extern int16_t position_text_flag; // -1 while the position sub-page display draws in the text viewport (position_subpages.cpp)

// One axis's load line at the text cell: its letter, "LOAD" and ": %3u%%".
void draw_axis_load_line(int16_t column, int16_t row, int16_t axis);

extern int32_t degrees_per_pocket;     // 360000 / NUMBER OF TOOLS, 0.001 degree (parameters_page.cpp)
void set_default_macro_labels();       // clear memory: the timers page's labels "MACRO LABEL 1" and "MACRO LABEL 2"

