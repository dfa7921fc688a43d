// The encoder and servo data pages of the diagnostics: per-axis servo
// values of the first and the second controller board and the linear-scale
// encoder readings, drawn in text cells of an 80-column screen. The servo
// data pages also host the memory dump (DP and an address, then WRITE).
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t memory_dump_request_shown;  // memory_dump_request as the last drawing left it
extern int32_t servo_page_next_refresh;    // tick_count before which the first board's page is not redrawn
extern int16_t memory_dump_ended;          // -1: the dump was left; the next drawing clears the screen

void draw_servo_data_page();         // the first board's axes
void draw_board2_servo_data_page();  // the second board's axes
void draw_encoder_page();            // the linear-scale encoder board
// "TELDO#1: %04x" at (col, row) while the first board lists fault codes, and
// "TELDO#2: %04x" at (col, row + 1) while the second board does.
void draw_controller_fault_words(int16_t col, int16_t row);

// Puts this area's RAM words back to their values at program start.
void reset_servo_pages_words();
