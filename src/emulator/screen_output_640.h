// The host's 640 x 480 text-mode screen: a text screen of 128 x 55 cells in
// two byte planes (characters and attributes) with its own cursor, and
// pixel drawing in colour codes 0-7 into the window bitmap. These are the
// operations the graphics driver installs for video types below 2; this host
// always reports a frame buffer, so they are built for completeness and
// nothing selects them. Every change of a plane or of the window bitmap is
// made under `screen_mutex` and stays inside the text screen and the
// 1024 x 768 picture. Runs on the CNC thread.
#pragma once
#include <cstdint>
#include <span>

#include "screen/format.h"

inline constexpr int host_text_columns = 128;
inline constexpr int host_text_rows = 55;
inline constexpr int host_text_cells = host_text_columns * host_text_rows;  // 7040
inline constexpr uint8_t host_blank_attribute = 255;
// The window operations draw with the window origin moved here.
inline constexpr int window_origin_x = 324;
inline constexpr int window_origin_y = 244;

extern int16_t host_text_cursor_column;  // text cursor of the host text screen, cells
extern int16_t host_text_cursor_row;
extern uint8_t plane_bits[8];            // colour codes of the last pixel-bits row
extern uint8_t snapshot_bits[1024 * 838];  // second canvas of the screen's size (background 1)
extern uint8_t host_glyph_background;    // 1: the glyph operations also paint unset pixels
// Host glyph table, 8 x 14 pixels a character (bit 7 leftmost), made from the
// built-in 8 x 14 font: 32-127 as the font, 128-223 and 1-31 the inverse of
// the code 96 lower and higher (the alternate set), others blank.
extern uint8_t host_glyph_table[256][14];
// Big-character table: 16 bytes a character, three rows of four cell codes
// (each 4-byte group holds its codes in the order 1, 0, 3, 2), 128 a full
// block and 32 blank, made from the same font.
extern uint8_t big_char_table[256][16];

// --- colours ---
uint32_t colour_code_to_rgb(int16_t code);   // 0xRRGGBB; 0 and codes above 7 black
uint8_t rgb_to_palette_byte(uint32_t rgb);   // nearest entry of the 3-3-2 palette
uint8_t colour_code_to_pixel(int16_t code);  // the byte a window colour of the code becomes
// Builds the snapshot canvas (colour 1), the plane row and the glyph tables.
void create_host_bitmaps_640();

// --- driver operations (slot numbers of the 640 x 480 driver) ---
void put_text_char_640(uint16_t ch, uint8_t attribute);                          // 0
void put_text_char_stay_640(uint16_t ch, uint8_t attribute);                     // 2
void put_text_string_640(const char* text, uint8_t attribute);                   // 3
void put_text_string_alt_640(const char* text, uint8_t attribute);               // 4: each code + 96
void put_big_text_640(const char* text);                                         // 5: 4 x 3 cells a character
void clear_text_screen_640();                                                    // 6
void fill_frame_buffer_640(uint8_t code_a, uint8_t code_b);                      // 7: rows 0-11 a, 12-755 b
void draw_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t code);  // 8: end pixel included
// 9: colour a when the start pixel has colour b, else b; the end pixel gets a.
void draw_toggle_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t code_a, uint8_t code_b);
void draw_hline_640(int16_t x0, int16_t x1, int16_t y, uint8_t code);            // 10
void set_pixel_640(int16_t x, int16_t y, uint8_t code);                          // 14, 16
// 15: get_pixel_colour_640 (emulator/screen_output.h).
void draw_plus_marker_640(int16_t x, int16_t y, uint8_t code_a, uint8_t code_b);  // 18: toggles a <-> b
void clear_host_screen_640();                                                    // 21, 22
void highlight_text_cells_640(int16_t column, int16_t row, int16_t count);       // 23: codes below 127 + 96
void unhighlight_text_cells_640(int16_t column, int16_t row, int16_t count);     // 24: codes with bit 7 - 96
void set_text_cursor_640(int16_t column, int16_t row);                           // 25
void set_hardware_cursor_640(int16_t column, int16_t row);                       // 26: the input cursor pair
void clear_text_block_640(int16_t col0, int16_t row0, int16_t col1, int16_t row1);  // 27: end exclusive
// Up to 8 pixels at (x, y): colour bit 2 from the first plane byte, bit 1
// from the second, bit 0 from the third, from the low count bits, most
// significant first.
void put_pixel_bits_640(int16_t x, int16_t y, uint8_t first, uint8_t second, uint8_t third, int16_t count);

// --- further operations (nothing starts them) ---
void draw_glyph_640(uint16_t ch);          // at the text cursor, with the driver's pixel operations
void draw_glyph_advance_640(uint16_t ch);  // and moves the cursor one column
void draw_text_640(const char* text);          // every character, then the window is updated
void draw_text_inverse_640(const char* text);  // the same in the alternate (inverse) set
// Every character from the text cursor on as its whole glyph (set and unset
// pixels both painted, whatever the glyph background flag), a column each;
// then the window is updated.
void draw_text_mode_string(const char* text);
// The host's stored text: nothing on this host stores one, so it stays empty.
extern char host_stored_text[256];
// Copies the host's stored text into out (256 bytes) and returns -1 when
// there is one; 0 and out untouched when it is empty.
int16_t copy_host_text(char* out);
// One glyph into the snapshot canvas at a text cell; nothing beyond the canvas.
void draw_glyph_to_snapshot(int16_t column, int16_t row, uint16_t ch, uint8_t colour);
// Formats (type-safe) into 256 bytes and writes it with the driver's text operation.
int32_t print_text_640_args(const char* format, std::span<const format_arg> args);
template <typename... A>
int32_t print_text_640(const char* format, const A&... args) {
  const format_arg list[] = {format_arg(args)..., format_arg()};
  return print_text_640_args(format, std::span<const format_arg>(list, sizeof...(A)));
}
void fill_window_background();          // the client area 1024 x 768 in the window's white
void fill_window_background_release();  // the same, for the caller that held the window context
// Black lines, white horizontal lines and black or white (code 7) pixels,
// drawn into the window bitmap with the origin at (324, 244) and shown.
void draw_window_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void draw_window_white_hline(int16_t x0, int16_t x1, int16_t y);
void set_window_pixel(int16_t x, int16_t y, int16_t code);
void set_window_pixel_alt(int16_t x, int16_t y, int16_t code);  // second entry, same effect
int32_t get_text_cursor_packed_640();          // column x 65536 + row
void set_text_cursor_packed_640(int32_t value);  // column = value >> 16, row = low 16 bits
