// The background editor's copies, the CLIPBOARD window, the framed titles and
// the program number text of the editor's titles. While a program runs, the
// right pane of the edit page never edits a program in place: it works on a
// copy numbered 200000 above it (a SECOND EDIT copy), and when the run has
// ended every copy replaces its source program. The copies are ordinary
// directory entries in the battery-backed program memory; this area owns no
// battery-backed data of its own. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int16_t frame_count = 14;          // rows of the frame rectangle table
inline constexpr int16_t frame_title_size = 82;     // bytes of frame_title, terminator included
inline constexpr int16_t clipboard_rows = 12;       // rows the CLIPBOARD window remembers
inline constexpr int16_t clipboard_row_size = 80;   // characters kept of each row
inline constexpr int32_t clipboard_refresh_ticks = 20;

// One framed window: its rectangle in pixels.
struct frame_rect_rec {
  int16_t x1, y1, x2, y2;
};

// --- state ---
extern int16_t second_edit_flag;  // -1 while the right pane works on SECOND EDIT copies
extern const frame_rect_rec frame_rect_table[frame_count];
extern char frame_title[frame_title_size];  // title of the framed window; empty: none
extern char clipboard_row_texts[clipboard_rows][clipboard_row_size + 1];  // what each row shows

// --- SECOND EDIT copies ---
// Opens the SECOND EDIT copy of entry index (-1, or a typed input line: of
// the number typed), creating it when needed; 2 opened, 0 refused (with its
// message). A refused copy changes no byte of memory or the directory.
int16_t open_second_edit_copy(int16_t index);
// Replaces every source program by its SECOND EDIT copy and clears the flag.
void commit_second_edit_copies();
int16_t get_second_edit_flag();

// --- texts and frames ---
// "O" and the last five digits of the number at a directory index (O01234 for
// 201234); text holds program_number_text_size bytes.
inline constexpr int16_t program_number_text_size = 12;
void format_program_number(char* text, int16_t index);
void draw_titled_frame(int16_t index);
void erase_frame_title(int16_t index);

// --- the CLIPBOARD window (window row 9; it has no key function) ---
void draw_clipboard_page(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_second_edit_words();
