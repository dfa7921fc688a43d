// The full-screen real-time clock page: the operator selects the date or
// the time with the up and down cursor keys and steps it with the left and
// right cursor keys or the jog handle, or types a date or time into the
// input line and stores it with WRITE. It edits the display copy of the
// clock and writes the chosen part to the clock chip. Nothing in the control
// opens this page (the operator's clock page is the popup of the COMMANDS
// pages); it is built complete and runs one pass per call. CNC thread; owns
// no battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t clock_page_field;       // 0 no field, 1 date, 2 time
extern int32_t clock_page_edited;      // -1 after a change: the selected field blinks
extern int16_t clock_page_blink;       // colour of the selected field while it blinks: 0 normal or 0x47
extern int32_t clock_page_next_blink;  // tick of the next blink step

// One pass of the page: redraws it (the date and time texts only when draw
// is non-zero) and handles key; with no key the jog handle is read as the
// left and right cursor keys. The first argument is not used.
void show_real_time_clock_page(int16_t unused, int16_t draw, int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_real_time_clock_page_words();
