// The LATHE form of the DIAGNOSTICS page's subpages and page keys (CNC
// thread). The page routine itself (result word, 10-tick refresh, complete
// drawing) is the common draw_diagnostics_page, which hands the drawing and
// the Page Up / Page Down steps to these routines in the LATHE build.
// Subpages: 0 axis bits, analog lines and identification; 1 first-bank I/O;
// 2 second-bank I/O (MCODE RELAY BOARD); 3 the bar feeder's status box;
// 4 the second board's axis bits (second board); 5 the second board's I/O.
#pragma once
#include <atomic>
#include <cstdint>

// The second spindle drive's status and command words, written by the
// second board's drive link (0 while no second spindle drive reports).
extern std::atomic<uint32_t> second_spindle_drive_status_word;
extern std::atomic<uint32_t> second_spindle_drive_command_word;
extern std::atomic<uint32_t> second_spindle_drive_fault_word;
extern std::atomic<int16_t> second_spindle_speed_word;  // signed rpm, negative CCW

// Draws subpage `subpage`; a complete drawing when `full` is true.
void draw_lathe_diagnostics_subpage(int16_t subpage, bool full);
// The subpage after / before `subpage` with the skipped ones passed over;
// `wrapped` is set when the step went past 5 / below 0.
int16_t lathe_diagnostics_next_subpage(int16_t subpage, bool& wrapped);
int16_t lathe_diagnostics_previous_subpage(int16_t subpage, bool& wrapped);
// '1' or '0' for bit n of the second spindle drive's status / command word;
// never '*'.
char second_drive_status_bit_char(int16_t n);
char second_drive_command_bit_char(int16_t n);

// The names of the first bank's input n (1-32) and output n (0-31) and the
// value shown for output n, as subpage 1 shows them (also the debug window's
// DISCRETE I/O subpage).
const char* lathe_input_name(int16_t n);
const char* lathe_output_name(int16_t n);
int16_t lathe_output_value(int16_t n);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_diagnostics_words();
