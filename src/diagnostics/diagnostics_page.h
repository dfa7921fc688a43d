// The DIAGNOSTICS page: discrete inputs and outputs with their names and
// states, axis and spindle input bits, analog readings, identification, run
// time and counters, in eight subpages (0-7) stepped with Page Up and Page
// Down. It is the last group of the PARAMETERS display, which hands it its
// pane and every key. Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t diagnostics_subpage;       // shown subpage 0..7; survives page changes
extern int16_t diagnostics_redraw;        // non-zero: draw completely; also the page's result code
extern int16_t bit_line_labels;           // non-zero while a complete drawing prints the bit lines' labels
extern int32_t diagnostics_next_refresh;  // tick before which a key-less call does nothing
extern int16_t board_bios_fetched;        // the board's BIOS text was asked for once

// --- page ---
// Draws the page and takes key (0 none). Result: 0 nothing for the caller;
// 1 the subpage changed (the caller clears the pane); 2 Page Up on subpage 0;
// 3 Page Down on subpage 7.
int16_t draw_diagnostics_page(int16_t key, int16_t redraw);
// Sets the subpage, held within 0..7 (LATHE 0..5).
void set_diagnostics_subpage(int16_t n);
// Subpage 7: the lubrication monitor's counters.
void draw_lubrication_counters();
// Prints label at the cursor, then ticks as "%5u:%2u:%2u" hours, minutes and
// seconds with the blanks of minutes and seconds written as '0'.
void format_run_time(const char* label, int32_t ticks);

// --- the file board's identification ---
// The board's BIOS text, asked for once (board_bios_fetched); "XXXX" while it is empty.
const char* board_bios();
// True when the file board has reported and its version (9.7 on) sends a BIOS text.
bool board_reports_bios();

// Puts this area's RAM words back to their values at program start.
void reset_diagnostics_page_words();
