// The INPUT pane and its key filter: the one-row window (page 69, 390 x 26 at
// 4, 738, in every mode and display) that shows what the operator types into
// the input line, and the filter through which every key of a main-loop pass
// goes before the page key handler sees it: printable keys join the line (or
// answer a pending confirmation or the editor's field), CANCEL takes the last
// character back. The pane redraws only the cells that changed since its
// last drawing. Also the blinking text cursor that the alarm pages share.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "executive/input_line.h"

struct screen_window_rec;
struct window_rec;

// What the pane saw of the input line.
struct input_line_snapshot_rec {
  char text[input_line_size];  // byte copy of input_line
  int16_t length;              // copy of input_line_length
  int16_t display;             // current_display when the copy was taken
};

inline constexpr int16_t input_pane_cells = 40;   // cells the pane clears when the line empties
inline constexpr int16_t input_text_y = 6;        // client y of the prompt and the line
inline constexpr int32_t invalid_key_ticks = 100; // "INVALID KEY" blinks this long after a refused key
inline constexpr int32_t cursor_blink_ticks = 25; // half period of the text cursor

// --- state ---
extern input_line_snapshot_rec input_line_now;    // taken on every screen pass
extern input_line_snapshot_rec input_line_shown;  // what the pane last drew
extern screen_window_rec* input_line_pane_window; // the pane's record, from its first drawing
extern int32_t input_prompt_width;        // pixels of "INPUT:"; the line starts 14 pixels after it
extern int16_t input_line_redraw_request; // -1: the next pass draws the pane in full
extern int32_t cursor_blink_due;          // tick of the next cursor blink
extern int16_t cursor_blink_phase;        // 0 cursor off, 1 on
extern int32_t invalid_key_until;         // the title bar blinks "INVALID KEY" up to this tick
extern int32_t input_typing_until;        // a character was typed into the line: 100 ticks after it
extern int16_t input_line_first_shown;    // first character the pane shows of a line longer than it

// --- keys ---
// Every key of a pass: CANCEL on a non-empty line (not on MESSAGES) takes the
// last character and is used (0); 32..127 go to append_input_char; any other
// key comes back unchanged.
int16_t filter_input_line_key(int16_t key);
// A typed character: the answer of a pending confirmation (returns the key
// that started the entry), nothing on HELP and MESSAGES, the editor field's
// test or yes/no answer, else appended up to the line's limit. Returns the key
// for the page.
int16_t append_input_char(int16_t key);

// Scrolls a line longer than the pane's cells: KLEFT and KRIGHT by one
// character, KHOME to its start, KEND to its last cells. 0 when used.
int16_t scroll_input_line_key(int16_t key);

// --- drawing ---
void draw_input_line_pane(screen_window_rec* rec);  // draw function of page 69
void snapshot_input_line();                         // fills input_line_now
void request_input_line_redraw();                   // the next pass draws the pane in full
// Empties the line and blanks its 40 cells at once, from any caller.
void clear_input_line_pane();
// The 2-pixel text cursor at client (x, y) of a window, toggled every 25
// ticks; force non-zero erases it at once.
void draw_blinking_cursor(window_rec* win, int16_t x, int16_t y, int16_t force);

// Puts this area's RAM words back to their values at program start.
void reset_input_line_pane_words();
