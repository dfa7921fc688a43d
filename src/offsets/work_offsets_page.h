// The WORK ZERO OFFSET page (page 56): one row per work coordinate system
// (G52, G54-G59, G154 P1-P99 and, unless setting 33 is 1, G92) and one
// column per shown axis among X Y Z A B. Values go through the offset value
// entry (offsets/offset_entry.h); PART ZERO SET makes the present machine
// position the axis's work zero at once. The key function only keeps the
// key; the draw function carries it out in the same pass and redraws what a
// snapshot shows has changed. The rows, labels, axis columns, value texts and
// the keys are shared with the active work offset view of the combined
// offsets page (page 53). Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct popup_items_rec;
struct window_rec;

inline constexpr int16_t work_page_visible_rows = 10;
inline constexpr int16_t work_offset_label_size = 10;  // nine characters and the end

// The cursor and prompt state of one view of the work offsets.
struct work_offset_view {
  int16_t cursor_row;      // 0 .. rows - 1
  int16_t cursor_column;   // index among the shown axes
  int16_t question_shown;  // -1 while the setting 142 question is on the prompt line
  int16_t refusal_key;     // ORIGIN or WRITE: the prompt line shows the running refusal once
  window_rec* window;      // the page's window, for the ZERO ALL question
  int16_t prompt_y;        // client row of the prompt line
};

// --- state of page 56 ---
extern work_offset_view work_page_view;
extern int16_t work_page_pending_key;   // taken by the key function, carried out by the draw function
extern int16_t work_page_deferred_key;  // ORIGIN handed back by the help list, for the next pass
extern int16_t work_page_full_redraw;   // -1: draw the whole page

// --- rows and columns, shared with page 53 ---
int16_t work_offset_page_rows();  // 106 with setting 33 = 1, else 107 (the G92 row last)
// "G52      ", "G54      ".."G59      ", "G154 P1  ".."G154 P99 ", "G 92     ".
void work_offset_row_label(int16_t row, char* out);
// The shown axes (not DISABLED and usable now), from the left; returns how many.
int16_t shown_work_axes(int16_t* axes);
// The axis column heading: letter (C for A under SWAP A & C; A1 and A2 under
// MAP 4TH AXIS) followed by " AXIS".
void work_axis_heading(int16_t axis, char* out, int size);
// The "G CODE" heading at label_x and each shown axis's heading from axis_x,
// column_width apart, on text row y of the window.
void draw_work_offset_headings(window_rec* w, int16_t label_x, int16_t axis_x, int16_t y, int16_t column_width);
// Whether page 56 as it stands differs from what it last drew (its shown
// values, cursor, question, coordinate system, run and key state).
bool work_offset_page_differs_from_drawn();
// The stored value of a row and axis (row 106 the G92 row).
int32_t work_offset_value(int16_t row, int16_t axis);
// The value as the pages show it: negated under NEGATIVE WRK OFFSET, three or
// four decimals by the axis's unit, eleven characters.
void format_work_offset(int32_t value, int16_t axis, char* out, int size);

// --- keys, shared with page 53 ---
// Carries out a key on the view. Page 53's view (combined non-zero) moves the
// cursor only while an axis is shown and takes PAGE UP to row 0 below row 20.
// Returns -1 when the help list is to be opened, else 0.
int16_t handle_work_view_key(work_offset_view* view, int16_t key, int16_t combined);
// PART ZERO SET on the view's cursor row and column.
void part_zero_set(work_offset_view* view);

// --- page 56 ---
void draw_work_zero_offset_page(screen_window_rec* rec);
int16_t filter_work_offset_key(int16_t key);
void fill_work_offset_help(popup_items_rec* area);
int16_t post_work_offset_help_key(int16_t key);  // the chosen help item's key becomes the pending key
void handle_work_offset_key(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_work_offsets_page_words();
