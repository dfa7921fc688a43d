// The display task, the display step of every main-loop pass: runs the
// screen pass unless a fast program run needs the time, and keeps a key
// that arrived while the screen was skipped; beside it two small tests.
// The display services have their own headers: unit_settings.h,
// display_formats.h, lead_screw_tables.h and message_text_editor.h. Runs on
// the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

extern int16_t deferred_display_key;   // key held while the screen pass was skipped; 0 none, -1 handed back
extern int16_t shown_display;          // display drawn by the last display task
extern int32_t display_time;           // tick_count at the end of the last display task

void run_display_task();
int16_t is_calculator_display();        // -1 when current_display is 6 (HELP), else 0
int16_t tick_bits_set(int32_t mask);    // 1 when tick_count has a bit of mask set

// Puts this area's RAM words back to their values at program start.
void reset_display_task_words();
