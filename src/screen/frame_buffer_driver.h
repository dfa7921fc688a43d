// The frame-buffer driver: the control's 1024 x 768 screen, one palette byte
// a pixel, with a text screen of 128 x 54 cells of 8 x 14 pixels beside it
// in two byte planes (characters and colours). Text is drawn as glyphs of
// the current font at the text cursor or at a pixel position; graphics are
// lines, rectangles, pixels, two markers and two bitmap formats. Every
// operation writes its pixels into `frame_buffer` and the window's copy
// (`frame_buffer_shadow`) and reports the changed rectangle to
// `show_screen_rect`. Every operation clips to the screen: nothing is
// written outside the pixel arrays or the text planes whatever the
// coordinates. A host text map keeps the characters written on the screen
// for the headless text dump. Runs on the CNC thread.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int16_t screen_width = 1024;
inline constexpr int16_t screen_height = 768;
inline constexpr int16_t screen_columns = 128;
inline constexpr int16_t screen_rows = 54;
inline constexpr int16_t text_cell_width = 8;
inline constexpr int16_t text_cell_height = 14;  // fixed, whatever the font height
inline constexpr int text_plane_rows = 55;       // 54 screen rows and one spare row
inline constexpr int text_plane_size = 128 * text_plane_rows;

extern uint8_t frame_buffer[1024 * 768];        // the control's pixels, row stride 1024
extern uint8_t text_char_plane[text_plane_size];  // character code of each cell
extern uint8_t text_attr_plane[text_plane_size];  // colour byte of each cell
extern int32_t text_char_cursor;   // cell offset of the text cursor in the character plane
extern int32_t text_attr_cursor;   // cell offset in the attribute plane (moves with it)
extern int16_t input_cursor_column;  // set by set_cursor_cell; nothing reads it back
extern int16_t input_cursor_row;
extern uint8_t screen_first_open;    // 1 until the first open_screen
extern int16_t host_column_count;    // column count copied for the 640 x 480 host driver
extern uint8_t screen_option_byte;   // set by set_screen_option; nothing reads it

// Host text map: the characters written on the screen, one a cell, for the
// headless text dump (16-bit characters above 126 are kept as '?'). A cell is
// blanked when a fill, a horizontal line or a text clear covers its centre.
extern char screen_text_map[54][128];

// Deferred glyphs: while glyph_deferral_on is set (the host sets it for the
// CNC thread; tests and other callers draw at once) an opaque glyph's pixels
// are kept and painted when another operation touches them, when the thread
// is about to sleep, and once a tick; a later glyph in the same box replaces
// a kept one. The text planes, the text map and the cursor change at once.
extern bool glyph_deferral_on;
extern int32_t deferred_glyph_tick;  // tick of the last flush_deferred_glyphs_each_tick
// Paints the kept glyphs in the order they were drawn (CNC thread).
void flush_deferred_glyphs();
// Paints them when tick differs from the tick of the last call.
void flush_deferred_glyphs_each_tick(int32_t tick);
// Between these two calls (they nest) the operations report no rectangles to
// the window; the end reports the box around all they changed, once.
void fb_begin_mark_batch();
void fb_end_mark_batch();
// Owed text paint (see owe_text_paint in graphics_driver.h).
bool fb_owe_text_paint(void (*pay)(), int16_t col, int16_t row, int16_t cols, int16_t rows);
void fb_pay_owed_text_paint();
// The caller is about to fill every pixel of the box (viewport pixels, ends
// included): the owed paint that meets it is paid, and the kept glyphs, cells
// and runs wholly inside it are forgotten instead of painted, since the fill
// would paint over them before anything could see them.
void fb_forget_kept_under(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Moves the text cursor (and the text map's run) as a run of count cells
// of the 8 x 14 font put at the cursor would.
void fb_advance_as_text_run(int16_t count);

// --- slot operations (the wrappers of graphics_driver.h call these) ---
void fb_put_char(uint16_t ch, uint8_t colour);
void fb_put_char_inverse(uint16_t ch, uint8_t colour);
// count characters at the text cursor, each inverse where its flag is set:
// what fb_put_char and fb_put_char_inverse do one by one.
void fb_put_chars(const uint16_t* codes, const uint8_t* inverse, int16_t count, uint8_t colour);
void fb_put_char_in_place(uint16_t ch, uint8_t colour);
void fb_put_text(const char* text, uint8_t colour);
void fb_put_text_inverse(const char* text, uint8_t colour);
void fb_put_text_large(const char* text, uint8_t colour);
void fb_clear_text_viewport();
void fb_clear_viewport(uint8_t fg, uint8_t bg);
void fb_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);
void fb_draw_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t fg, uint8_t bg);
void fb_hline(int16_t x0, int16_t x1, int16_t y, uint8_t colour);
// fb_hline for each row y0 .. y1 in turn (y0 <= y1), in fewer steps.
void fb_hline_rows(int16_t x0, int16_t x1, int16_t y0, int16_t y1, uint8_t colour);
void fb_vline(int16_t x, int16_t y0, int16_t y1, uint8_t colour);
void fb_set_pixel(int16_t x, int16_t y, uint8_t colour);
uint8_t fb_get_pixel(int16_t x, int16_t y);
void fb_draw_ring_marker(int16_t x, int16_t y, uint8_t fg, uint8_t bg);
void fb_draw_plus_marker(int16_t x, int16_t y, uint8_t fg, uint8_t bg);
// The plus and then the ring at (x, y), times times over (1: the path
// marker drawn, 2: drawn and erased again): the same pixels, in one pass.
void fb_draw_path_marker(int16_t x, int16_t y, uint8_t fg, uint8_t bg, int16_t times);
// True while the frame-buffer driver's path marker (plus and ring) and solid
// line are installed: the graphics replay may then call them directly, with
// the installed record's colours, for points it knows to be not negative.
bool frame_buffer_paths_installed();
void fb_toggle_pixel(int16_t x, int16_t y, uint8_t fg, uint8_t bg);
// True when the box (corners inclusive) is on the screen with nothing kept
// under it: its pixels can be drawn directly.
bool fb_box_free(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// A level or 45-degree line drawn and at once drawn again with fb_draw_toggle_line,
// in one pass: each point ends as two toggles leave it (fg stays fg, any other
// colour becomes bg), but points on row once_a or once_b are toggled once.
// For a line in a free box (fb_box_free) only.
void fb_toggle_line_twice(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t fg, uint8_t bg, int16_t once_a,
                          int16_t once_b);
// The Z view's tool picture drawn twice over, as one pass: the tip lines[0]
// as fb_toggle_line_twice with no once rows, then face_row and (unless it is
// INT16_MIN) zero_row set from row_x0 to row_x1 in fg and zero_colour, then
// the flutes lines[1..count-1] as fb_toggle_line_twice with those two rows
// once. Level, upright or 45-degree lines, everything in a free box
// (fb_box_free); one report of the box around it all.
void fb_tool_picture_twice(const int16_t (*lines)[4], int16_t count, int16_t row_x0, int16_t row_x1, int16_t face_row,
                           int16_t zero_row, uint8_t fg, uint8_t bg, uint8_t zero_colour);
void fb_draw_bitmap(int16_t x, int16_t y, const uint8_t* bitmap);
void fb_open_screen();
void fb_set_inverse_cells(int16_t col, int16_t row, int16_t count);
void fb_clear_inverse_cells(int16_t col, int16_t row, int16_t count);
void fb_goto_text_cell(int16_t col, int16_t row);
void fb_set_cursor_cell(int16_t col, int16_t row);
void fb_clear_text_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1);
void fb_set_colour(int16_t attribute);
int16_t fb_get_colour();
void fb_clear_text_block(int16_t col, int16_t row, int16_t width, int16_t height);
void fill_screen_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);

// --- further operations ---
// Line with the driver's point rules; mode 0 solid colour, 1 toggle fg/bg,
// 2 dashed (swap fg and bg every count pixels).
void fb_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t fg, uint8_t bg, int16_t mode, int16_t count);
void draw_glyph_at_cursor(uint16_t ch, uint8_t colour, int16_t inverse);
void draw_wide_text_at_cursor(const char* text16, uint8_t colour, int16_t inverse);
void draw_text_at(const char* text16, int16_t x, int16_t y, uint8_t colour, int16_t inverse);
void draw_text_transparent_at(const char* text16, int16_t x, int16_t y, uint8_t colour, int16_t inverse);
void draw_glyph_at(uint16_t ch, int16_t x, int16_t y, uint8_t colour, int16_t inverse);
void put_blank_cell();
int16_t put_blank_cell_if_wide();  // 0 unless the language is 16-bit
void fill_text_cells(int16_t col0, int16_t row0, int16_t col1, int16_t row1, uint8_t colour);
uint8_t read_char_at_cursor();       // character under the cursor; moves the character cursor only
void advance_text_cursor(int16_t width);  // by width / 8 cells for widths 8, 16, 24 and 32
// 8-bit BMP image at (x, y); transparent -1 copies every pixel, else pixels
// equal to its low byte are skipped. Reads only inside `size` bytes.
void draw_bmp_image(int16_t x, int16_t y, const uint8_t* image, size_t size, int16_t transparent);
int32_t get_bmp_dimension(const uint8_t* image, int16_t which);  // 0 width, 1 height
void clear_text_and_area(int16_t col, int16_t row, int16_t col1, int16_t row1);
void draw_wide_text_scaled(const char* text16);
void set_screen_option(uint8_t value);

// --- host text map ---
// Writes the 54 rows of the text map, trailing blanks trimmed, '\n' after
// each, into out (cut to size, always ended by 0).
void dump_screen_text(char* out, size_t size);
void clear_screen_text_map();

// Puts this area's RAM words back to their values at program start.
void reset_frame_buffer_words();
