// Operator pages as the executive sees them: the
// manual-jog page's keys and limits, the page resets of the home-all-screens
// key, the timers page's M30 counters and the message editor's cursor. Runs
// on the CNC thread.
#pragma once
#include <cstdint>

struct window_rec;

extern int32_t m30_counter_1;      // M30 counter #1 (#3901)
extern int32_t m30_counter_2;      // M30 counter #2 (#3902)
extern int16_t position_text_flag; // the position page has text in the text viewport
// The manual-jog page's three sets of 10 axis values (ADVANCED JOG), axis units.
extern int32_t manual_jog_position_sets[3][10];
extern int16_t spindle_load_pct;   // spindle load, percent, as the spindle readouts last took it

// One axis's load line at the text cell: its letter, "LOAD" and ": %3u%%".
void draw_axis_load_line(int16_t column, int16_t row, int16_t axis);

void update_manual_jog_limits();          // reloads the X, Y, Z travel limits with the manual-jog feature
void select_manual_jog_cell(int16_t column, int16_t row);
int16_t handle_manual_jog_shift_key(int16_t key);  // shifted jog keys; returns the key left
int16_t handle_manual_jog_key(int16_t key);        // the index jog of the manual-jog page; returns the key left
int16_t stop_index_jog();                  // stops a running index jog; non-zero when one was stopping
void show_machine_positions();
void clear_calculator_entry();
void select_first_maintenance_item();
void disable_unconfigured_rotary_axes();  // the first page reset of the home-all-screens key
void reset_rotary_diameter_page();        // the second
void reset_calculator();
void set_calculator_value(double value);  // the value the HELP/CALC page's calculator shows
void reset_calculator_pages(int16_t flag);
void convert_travel_limits_for_view(int16_t mode);
void mark_help_page_for_rebuild();
extern int32_t degrees_per_pocket;     // 360000 / NUMBER OF TOOLS, 0.001 degree
void set_default_jog_travel_limits();  // clear memory: X Y Z travel limits, their negatives, three 10000 words, the macro labels
void check_maintenance_due();          // the hourly maintenance check
void update_rotary_unclamp_indicator();  // reports the unclamped rotary axes with set_unclamp_indicator

// Puts this area's RAM words back to their values at program start.
void reset_operator_page_words();
