// The edit cursor, the line tables of the edit window and its redraw. The
// window shows the program stored last (tail_program) as decoded text, one
// stored block after the other, each wrapped over as many rows as its text
// needs; the cursor stands on one word of one shown block, and inside a
// comment or a DPRNT statement on one character or field of its text. The
// same tables and redraw serve both panes of the edit page (each pane has its
// own set of line tables) and the program view in MEM and MDI. Runs on the
// CNC thread; owns the word handle_moves_blocks in battery-backed memory.
#pragma once
#include <cstdint>

// --- layout of the edit window (text rows and columns of its viewport) ---
extern int16_t first_text_row;  // row of the first program line
extern int16_t last_text_row;   // first row below the program lines
extern int16_t text_column;     // column of the first character of a line
// program_line_width (characters per line) is the detokeniser's.

// --- cursor state (one set; the edit page keeps one copy per pane) ---
extern int32_t edit_position;      // offset of the block on the top line
extern int16_t cursor_line;        // shown block holding the cursor (0 = top)
extern int16_t cursor_word;        // item of the cursor block the cursor is on (0 = first word)
extern int16_t cursor_char;        // character inside a comment or DPRNT text; 0 = the whole word
extern int32_t search_position;    // match of the last forward search; -1 after any cursor move
extern int16_t screen_restart_flag;    // -1 asks for a full redraw of the edit lines
extern int16_t inactive_pane_drawing;  // -1 while the right pane of the edit page is drawn
extern int32_t handle_cursor_count;    // jog_handle_count as the editor handled it last
extern int32_t last_placed_block;      // block the cursor was last placed on; -1 none
// The block on the cursor's line (the top line's block when the line is not shown).
int32_t cursor_line_block();

// --- line tables ---
// One entry per shown block (at most one per text row of the wide layout),
// the end entry the redraw adds, and two scratch entries for decoding blocks
// that are not shown, so a scratch decode never overwrites a shown row.
inline constexpr int16_t screen_line_rows_max = 31;
inline constexpr int16_t scratch_line = 32;
inline constexpr int16_t scratch_line_2 = 33;
inline constexpr int16_t screen_line_table_size = 34;
struct line_tables_rec {
  int32_t offsets[screen_line_table_size];      // memory offset of each shown block; -1 after the last
  int16_t lengths[screen_line_table_size];      // decoded text length; after the last: -2 program end, -1 full
  int16_t word_counts[screen_line_table_size];  // items decoded, '@' and ';' included; -1 after the last
};
inline constexpr int16_t left_pane_tables = 0;
inline constexpr int16_t right_pane_tables = 1;
extern line_tables_rec pane_line_tables[2];  // the left pane's and the right pane's tables
// The tables in use (the left pane's unless the right pane is being drawn).
extern int32_t* screen_line_offsets;
extern int16_t* screen_line_lengths;
extern int16_t* screen_line_word_counts;
extern int16_t screen_line_count;  // blocks shown
// Points the three tables at a pane's set (left_pane_tables or right_pane_tables).
void select_line_tables(int16_t pane);

// --- layout ---
void set_wide_program_layout();  // 56 characters, rows 2..32, column 3

// --- redraw ---
// Redraws the program lines; flags bit 0 leaves out the whole-line highlight
// of the cursor block in MEM. Returns the cursor line before correction.
int16_t draw_edit_lines(int16_t flags);
// Highlights the cursor word (or character) in the decoded cursor block.
void highlight_cursor_word();
// Prints characters start..end-1 of the decoded line at the text cursor, at
// most one line, blanks to the line width; highlighted codes print inverse.
void print_line_buffer_part(int16_t start, int16_t end);
// Width of the word at a column of the decoded line (blanks, a comment up to
// its ')', a DPRNT statement up to its ']', else up to the next blank); at most 80.
int16_t display_word_width(int16_t column);
// Column of word *word of the decoded line, counting up to its ';'; a line
// with fewer words lowers *word to its last word.
int16_t find_display_word_column(int16_t* word);
// One field of a shown DPRNT text forward or back (the text starts at column
// 6; a variable takes '#' and its digits, a format field 4 columns, any other
// character 1); offset is the stored DPRNT item. 0 is the whole statement.
void dprnt_cursor_forward(int32_t offset, int16_t* column);
void dprnt_cursor_back(int32_t offset, int16_t* column);
void set_inactive_pane_drawing();
void clear_inactive_pane_drawing();

// --- cursor moves ---
// The line limited to the last block that exists within rows blocks from top.
int16_t clamp_cursor_line(int32_t top, int16_t line, int16_t rows);
void cursor_word_right();
void cursor_word_left();
int16_t cursor_block_up();  // 0 the cursor line moved, -1 the view scrolled (or nothing above)
void cursor_block_down();
void page_up();
void page_down();
void cursor_to_program_end();
// The cursor key of the last jog-handle step (0 none), after moving every
// step before it; flag non-zero (or handle_moves_blocks) moves by blocks.
int16_t apply_handle_cursor_steps(int16_t flag);
// Puts the cursor on the item at memory offset pos, scrolling when its block
// is not shown; -1 after alarm 249 (odd offset) or 257 (no block found).
int16_t place_cursor_at(int32_t pos);
// Puts the cursor on the last item of the length bytes inserted before end;
// 0, or -1 when the cursor cannot be placed.
int16_t show_inserted_items(int16_t length, int32_t end);
// Scrolls so the cursor block (next 0) or the block after the last shown
// one (next non-zero) fits the window.
void scroll_to_cursor_block(int16_t next);

// Puts this area's RAM words back to their values at program start.
void reset_edit_cursor_words();
