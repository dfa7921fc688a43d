// The GRAPHICS page (page 7 of the GRAPHICS display, window row 23): the three
// views of the tool-path graphics with their frames and travel marks, the
// status window with the view height and the simulated tool, the key-help
// line and the execution speed. On every screen pass it replays the segment
// ring that the simulation fills. Its keys move and resize a zoom box over
// the inset view, accept the zoom into settings 65-68, go back to the full
// view, open the help window and step the execution speed. A simulation the
// editor started goes back to the editor on RESET. The key function only
// keeps the key; the work is done in the draw pass. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct window_rec;

// --- state ---
extern int16_t graphics_page_key_pending;  // key kept until the next draw pass; 0 none
extern int16_t execution_speed;            // 0..30, shown as (value / 3) x 10 percent
extern int32_t edit_return_position;       // edit_position kept while a cycle runs, for RESET back to the editor

// --- the page's draw and key functions ---
void graphics_page_draw(screen_window_rec* rec);
int16_t graphics_page_key(int16_t key);  // 0 for F3, which the page consumes; else the key
void run_graphics_page(screen_window_rec* rec);
void handle_graphics_key(screen_window_rec* rec, int16_t key, int16_t first);
// Mode 0 plain, 1 the views reset, 2 after a zoom was accepted.
void redraw_graphics_page(screen_window_rec* rec, int16_t mode);

// --- the views (also used by the DNC window) ---
void draw_graphics_window(int16_t n);   // frame and marks of view rectangle n
void clear_graphics_window(int16_t n);  // the rectangle's area, when it is shown
void draw_zoom_box(int16_t view);       // toggled into view 1 or 2: drawing it again erases it
void draw_view_travel_marks();
void draw_inset_travel_marks();
void draw_z_view_marks();
void draw_execution_speed(window_rec* win);
void draw_graphics_help_line(window_rec* win);
void clear_graphics_message_area();

// Puts this area's RAM words back to their values at program start.
void reset_graphics_page_words();
