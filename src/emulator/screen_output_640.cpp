// The host's 640 x 480 text-mode drawing: the host text screen (two planes
// of 128 x 55 cells and its cursor), pixel drawing in colour codes into the
// window bitmap, the plane row of the planar bitmap writer, the snapshot
// canvas and the glyph tables of this mode. The graphics driver installs
// these operations for video types below 2, which this host never reports.
// Every plane or pixel change is made under `screen_mutex` and is dropped
// outside the text screen or the 1024 x 768 picture. Runs on the CNC thread.
#include "emulator/screen_output_640.h"

#include <cstring>
#include <utility>

#include "emulator/resources.h"
#include "emulator/screen_output.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/line_pixels.h"

// Draws for the text mode along two separate paths: character codes stored as cells in the text
// planes, and pixels written as palette bytes into the window bitmap. Both text paths start from
// the same cursor, which callers set beforehand. Colours arrive as 3-bit codes and pass through
// colour_code_to_pixel on most pixel paths. Public operations take screen_mutex around the small
// helpers, which expect it held; it is not recursive, so a helper must not lock it again.
// create_host_bitmaps_640 has to run first, since glyphs are blank until it fills the tables.
int16_t host_text_cursor_column;
int16_t host_text_cursor_row;
// Colour codes of the last row written by put_pixel_bits_640, leftmost first; set_pixel_640
// overwrites entry 0.
uint8_t plane_bits[8];
uint8_t snapshot_bits[1024 * 838];
// Nonzero makes the clear bits of a glyph erase their pixels; zero leaves the picture showing
// through.
uint8_t host_glyph_background;
// One byte per glyph row, bit 7 leftmost. Codes 32..127 are upright glyphs and 128..223 their
// inverses, which is why adding 96 to a character selects inverse text.
uint8_t host_glyph_table[256][14];
// Twelve cell codes per character, four for each of three bands; the last four bytes stay blank.
uint8_t big_char_table[256][16];

namespace {

constexpr uint8_t snapshot_background = 1;  // palette colour the snapshot canvas is filled with
// 128 is the space plus 96, so its glyph is the inverse of an empty cell.
constexpr uint8_t big_cell_set = 128;       // alternate-set blank: a full block
constexpr uint8_t big_cell_clear = ' ';

bool on_picture(int32_t x, int32_t y) { return x >= 0 && x < screen_bitmap_width && y >= 0 && y < visible_rows; }
bool on_text_screen(int32_t col, int32_t row) {
  return col >= 0 && col < host_text_columns && row >= 0 && row < host_text_rows;
}

// Caller holds screen_mutex.
void plot(int32_t x, int32_t y, uint8_t byte) {
  if (on_picture(x, y)) frame_buffer_shadow[y * screen_bitmap_width + x] = byte;
}

// Caller holds screen_mutex. Both end pixels are drawn.
void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t byte) {
  // Clipping is done pixel by pixel in plot, so a line that leaves the picture keeps its visible
  // part and its slope.
  for_each_line_pixel(x0, y0, x1, y1, [byte](int32_t x, int32_t y) { plot(x, y, byte); });
}

// Caller holds screen_mutex.
void store_cell(int32_t col, int32_t row, uint8_t ch, uint8_t attribute) {
  if (!on_text_screen(col, row)) return;
  host_text_chars[row * host_text_columns + col] = ch;
  host_text_attrs[row * host_text_columns + col] = attribute;
}

// Toggles one pixel between the codes a and b: a becomes b, anything else a.
// Caller holds screen_mutex.
void toggle(int32_t x, int32_t y, uint8_t code_a, uint8_t code_b) {
  if (!on_picture(x, y)) return;
  // Comparing codes works because the byte made by colour_code_to_pixel reads back as the same
  // code for 0..7.
  uint8_t to = get_pixel_colour_640(x, y) == code_a ? code_b : code_a;
  plot(x, y, colour_code_to_pixel(to));
}

// Shows a rectangle of the window bitmap, cut to the picture first.
void show_clipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The corners are inclusive and may come in either order. Cutting here keeps show_screen_rect
  // from reporting a failed check, and makes the narrowing to int16_t lossless.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = x0 < 0 ? 0 : x0;
  y0 = y0 < 0 ? 0 : y0;
  x1 = x1 >= screen_bitmap_width ? screen_bitmap_width - 1 : x1;
  y1 = y1 >= visible_rows ? visible_rows - 1 : y1;
  if (x0 > x1 || y0 > y1) return;
  show_screen_rect(int16_t(x0), int16_t(y0), int16_t(x1 - x0 + 1), int16_t(y1 - y0 + 1));
}

// Row r of the built-in 8 x 14 font's glyph for code c (32..127), bit 7
// leftmost; 0 when the font is missing or has another shape.
uint8_t font_row(const uint8_t* font, uint32_t size, int c, int r) {
  // Glyph records start at byte 368 and take 30 bytes each. With a first code of 32, 'A' (65) lies
  // at 368 + 33 * 30 = 1358.
  constexpr uint32_t glyphs = 328 + 40, glyph_bytes = 2 + 2 * 14;
  if (!font || size < glyphs + 2) return 0;
  const uint8_t* seg = font + 328;
  uint32_t first = uint32_t(seg[24]) << 8 | seg[25];  // stored big-endian
  uint32_t last = uint32_t(seg[26]) << 8 | seg[27];
  if (uint32_t(c) < first || uint32_t(c) > last) return 0;
  uint32_t at = glyphs + (uint32_t(c) - first) * glyph_bytes;
  // The fixed stride holds only for glyphs 14 rows high, so another height, or a record running
  // past the end, gives an empty row.
  if (at + glyph_bytes > size || font[at] != 14) return 0;
  return font[at + 2 + 2 * r];  // high byte of the big-endian row word
}

void build_glyph_tables() {
  uint32_t size = 0;
  const uint8_t* font = find_host_resource(RES_FONT_14, &size);
  std::memset(host_glyph_table, 0, sizeof host_glyph_table);
  for (int c = 32; c < 128; ++c)
    for (int r = 0; r < 14; ++r) host_glyph_table[c][r] = font_row(font, size, c, r);
  // The inverse of 'A' (65) goes to 161. With no font the upright glyphs are empty and these
  // become solid blocks.
  for (int c = 32; c < 128; ++c)
    for (int r = 0; r < 14; ++r) host_glyph_table[c + 96][r] = uint8_t(~host_glyph_table[c][r]);
  // Codes 1..31 repeat the inverses of 97..127, so the upright glyphs must be filled in before
  // this loop.
  for (int c = 1; c < 32; ++c)
    for (int r = 0; r < 14; ++r) host_glyph_table[c][r] = uint8_t(~host_glyph_table[c + 96][r]);
  // A big character is the glyph seen through a 4 x 3 grid of 2-pixel wide
  // bands over rows 0-4, 5-9 and 10-13; a band with two set pixels is a block.
  static constexpr int band_first[3] = {0, 5, 10}, band_end[3] = {5, 10, 14};
  // The columns are stored with the bytes of each pair exchanged; put_big_text_640 reads them back
  // in the same order.
  static constexpr int byte_of_column[4] = {1, 0, 3, 2};
  for (int c = 0; c < 256; ++c) {
    std::memset(big_char_table[c], big_cell_clear, 16);
    if (c < 32 || c > 126) continue;
    for (int band = 0; band < 3; ++band)
      for (int col = 0; col < 4; ++col) {
        int set = 0;
        // Column 0 counts bits 7 and 6, column 3 bits 1 and 0. The upper two bands cover ten
        // pixels per cell and the last one eight.
        for (int r = band_first[band]; r < band_end[band]; ++r)
          set += ((host_glyph_table[c][r] >> (7 - 2 * col)) & 1) + ((host_glyph_table[c][r] >> (6 - 2 * col)) & 1);
        big_char_table[c][4 * band + byte_of_column[col]] = set >= 2 ? big_cell_set : big_cell_clear;
      }
  }
}

// One host glyph at the text cursor through the driver's pixel operations.
void draw_glyph_at_text_cursor(uint8_t ch) {
  int32_t x = 8 * host_text_cursor_column, y = 14 * host_text_cursor_row;
  for (int r = 0; r < 14; ++r)
    for (int i = 0; i < 8; ++i) {
      int32_t px = x + i, py = y + r;
      // Tested in 32 bits before the narrowing, so a far-off cursor cannot wrap round to a visible
      // position.
      if (!on_picture(px, py)) continue;
      if ((host_glyph_table[ch][r] >> (7 - i)) & 1) set_pixel(int16_t(px), int16_t(py));
      else if (host_glyph_background) erase_pixel(int16_t(px), int16_t(py));
    }
}

void draw_text_run(const char* text, uint8_t shift) {
  if (!text) return;
  // The start is taken before the loop because each glyph moves the cursor. The text stays on one
  // row: characters past the right edge are not drawn, yet the cursor still advances.
  int32_t x0 = 8 * host_text_cursor_column, y0 = 14 * host_text_cursor_row, n = 0;
  for (; text[n] != 0; ++n) draw_glyph_advance_640(uint16_t(uint8_t(uint8_t(text[n]) + shift)));
  if (n > 0) show_clipped(x0, y0, x0 + 8 * n - 1, y0 + 13);
}

void fill_window(uint8_t byte) {
  {
    // The inner block ends the lock before the platform layer is called to present the picture.
    std::lock_guard<std::mutex> hold(screen_mutex);
    std::memset(frame_buffer_shadow, byte, size_t(screen_bitmap_width) * visible_rows);
  }
  show_screen_rect(0, 0, screen_bitmap_width, visible_rows);
}

void window_pixel(int16_t x, int16_t y, int16_t code) {
  // Coordinates are relative to the window origin and are added in 32 bits, so the sum cannot
  // wrap.
  int32_t px = x + window_origin_x, py = y + window_origin_y;
  {
    std::lock_guard<std::mutex> hold(screen_mutex);
    // Code 7 gives white and any other code black.
    plot(px, py, code == 7 ? 255 : 0);
  }
  show_clipped(px, py, px, py);
}

}  // namespace

// --- colours ---

uint32_t colour_code_to_rgb(int16_t code) {
  // Bit 0 stands for blue, bit 1 for green and bit 2 for red. The 0x3F in codes 3 and 5 lightens
  // the missing channel without changing the code read back.
  switch (code) {
    case 1: return 0x0000FF;
    case 2: return 0x00FF00;
    case 3: return 0x3FFFFF;
    case 4: return 0xFF0000;
    case 5: return 0xFF3FFF;
    case 6: return 0xFFFF00;
    case 7: return 0xFFFFFF;
    default: return 0x000000;
  }
}

uint8_t rgb_to_palette_byte(uint32_t rgb) {
  // The palette is a grid of levels per channel, so the nearest entry is the
  // nearest level of each channel: 8 levels of red and green, 4 of blue.
  uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  // Adding 127 rounds to the nearest level: a channel of 63 gives (441 + 127) / 255 = 2 of 7, so
  // code 3 becomes 2 + 56 + 192 = 250.
  return uint8_t((r * 7 + 127) / 255 | ((g * 7 + 127) / 255) << 3 | ((b * 3 + 127) / 255) << 6);
}

uint8_t colour_code_to_pixel(int16_t code) { return rgb_to_palette_byte(colour_code_to_rgb(code)); }

void create_host_bitmaps_640() {
  // create_frame_buffers calls this during set-up; calling it with screen_mutex already held would
  // deadlock.
  std::lock_guard<std::mutex> hold(screen_mutex);
  std::memset(snapshot_bits, snapshot_background, sizeof snapshot_bits);
  std::memset(plane_bits, 0, sizeof plane_bits);
  build_glyph_tables();
}

// --- text screen ---

void put_text_char_640(uint16_t ch, uint8_t attribute) {
  put_text_char_stay_640(ch, attribute);
  // The column advances even when the cell was dropped, and does not wrap to the next row.
  host_text_cursor_column = int16_t(host_text_cursor_column + 1);
}

void put_text_char_stay_640(uint16_t ch, uint8_t attribute) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  store_cell(host_text_cursor_column, host_text_cursor_row, uint8_t(ch), attribute);
}

void put_text_string_640(const char* text, uint8_t attribute) {
  for (; text && *text; ++text) put_text_char_640(uint8_t(*text), attribute);
}

void put_text_string_alt_640(const char* text, uint8_t attribute) {
  for (; text && *text; ++text) put_text_char_640(uint8_t(uint8_t(*text) + 96), attribute);
}

void put_big_text_640(const char* text) {
  if (!text) return;
  // The start is kept here because goto_text_cell is called again for each band. A big character
  // takes four columns and three rows.
  int16_t col = host_text_cursor_column, row = host_text_cursor_row;
  for (; *text; ++text) {
    const uint8_t* entry = big_char_table[uint8_t(*text)];
    for (int band = 0; band < 3; ++band) {
      goto_text_cell(col, int16_t(row + band));
      const uint8_t* group = entry + 4 * band;
      // Undoes the pair exchange of byte_of_column, so the cells come out left to right.
      for (int b : {1, 0, 3, 2}) put_char(group[b]);
    }
    col = int16_t(col + 4);
  }
  // Leaves the cursor on the top row, just right of the last big character.
  goto_text_cell(col, row);
}

void clear_text_screen_640() {
  std::lock_guard<std::mutex> hold(screen_mutex);
  std::memset(host_text_chars, ' ', host_text_cells);
  std::memset(host_text_attrs, host_blank_attribute, host_text_cells);
}

void highlight_text_cells_640(int16_t column, int16_t row, int16_t count) {
  if (!on_text_screen(column, row)) return;
  std::lock_guard<std::mutex> hold(screen_mutex);
  // The run counts cells, not columns: it goes on into the next row and stops at the last cell. A
  // count of zero or less changes nothing.
  for (int32_t at = row * host_text_columns + column, i = 0; i < count && at < host_text_cells; ++i, ++at)
    if (host_text_chars[at] < 127) host_text_chars[at] = uint8_t(host_text_chars[at] + 96);
}

// Reverses the highlight through bit 7: 'A' went from 65 to 161 and comes back to 65. Printable
// codes 32..126 become 128..222, so highlighting them twice adds 96 once.
void unhighlight_text_cells_640(int16_t column, int16_t row, int16_t count) {
  if (!on_text_screen(column, row)) return;
  std::lock_guard<std::mutex> hold(screen_mutex);
  for (int32_t at = row * host_text_columns + column, i = 0; i < count && at < host_text_cells; ++i, ++at)
    if (host_text_chars[at] & 0x80) host_text_chars[at] = uint8_t(host_text_chars[at] - 96);
}

void set_text_cursor_640(int16_t column, int16_t row) {
  // Stored unchecked; positions off the screen are dropped later, when a cell or pixel is written.
  host_text_cursor_column = column;
  host_text_cursor_row = row;
}

void set_hardware_cursor_640(int16_t column, int16_t row) {
  // Records the input cursor alone; the position where text is written does not move.
  input_cursor_column = column;
  input_cursor_row = row;
}

void clear_text_block_640(int16_t col0, int16_t row0, int16_t col1, int16_t row1) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  // col1 and row1 are exclusive, so equal bounds clear nothing. Cells off the screen are skipped
  // one by one.
  for (int32_t r = row0; r < row1; ++r)
    for (int32_t c = col0; c < col1; ++c) store_cell(c, r, ' ', host_blank_attribute);
}

int32_t get_text_cursor_packed_640() {
  // Column 10, row 5 packs to 0x000A0005. The uint16_t casts keep a negative row from spilling
  // into the column half.
  return int32_t(uint32_t(uint16_t(host_text_cursor_column)) << 16 | uint16_t(host_text_cursor_row));
}

void set_text_cursor_packed_640(int32_t value) {
  host_text_cursor_column = int16_t(value >> 16);
  host_text_cursor_row = int16_t(value & 0xFFFF);
}

// --- pixels ---

void fill_frame_buffer_640(uint8_t code_a, uint8_t code_b) {
  // Sets whole channels, so code 3 gives 248 here and 250 from colour_code_to_pixel; both read
  // back as 3.
  auto byte = [](uint8_t code) { return uint8_t((code & 1) * 192 + ((code >> 1) & 1) * 56 + ((code >> 2) & 1) * 7); };
  std::lock_guard<std::mutex> hold(screen_mutex);
  std::memset(frame_buffer_shadow, byte(code_a), size_t(screen_bitmap_width) * 12);
  // 12 + 744 = 756 lines, the height of 54 text rows; the last 12 visible lines keep their
  // content. Nothing is presented here.
  std::memset(frame_buffer_shadow + screen_bitmap_width * 12, byte(code_b), size_t(screen_bitmap_width) * 744);
}

void draw_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t code) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  line(x0, y0, x1, y1, colour_code_to_pixel(code));
}

void draw_toggle_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t code_a, uint8_t code_b) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  // The start pixel picks one pen for the whole line: code_b there draws in code_a, anything else
  // draws in code_b.
  uint8_t pen = get_pixel_colour_640(x0, y0) == code_b ? code_a : code_b;
  line(x0, y0, x1, y1, colour_code_to_pixel(pen));
  // The end pixel is left in code_a, so a line started from it draws in code_b when the two codes
  // differ.
  plot(x1, y1, colour_code_to_pixel(code_a));
}

void draw_hline_640(int16_t x0, int16_t x1, int16_t y, uint8_t code) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  line(x0, y, x1, y, colour_code_to_pixel(code));
}

void set_pixel_640(int16_t x, int16_t y, uint8_t code) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  plot(x, y, colour_code_to_pixel(code));
  // Stored even when the pixel itself falls outside the picture.
  plane_bits[0] = code;
}

void draw_plus_marker_640(int16_t x, int16_t y, uint8_t code_a, uint8_t code_b) {
  std::lock_guard<std::mutex> hold(screen_mutex);
  // The centre lies on both arms and is toggled twice, so a centre in code_a or code_b ends as it
  // began. Drawing the marker again restores pixels that held one of the two codes; other colours
  // are lost.
  for (int32_t i = -4; i <= 4; ++i) toggle(x + i, y, code_a, code_b);
  for (int32_t i = -4; i <= 4; ++i) toggle(x, y + i, code_a, code_b);
}

void clear_host_screen_640() {
  clear_text_viewport();
  clear_viewport();
}

void put_pixel_bits_640(int16_t x, int16_t y, uint8_t first, uint8_t second, uint8_t third, int16_t count) {
  if (count <= 0) return;
  if (count > 8) count = 8;
  std::lock_guard<std::mutex> hold(screen_mutex);
  for (int i = 0; i < count; ++i) {
    // The low count bits are used, highest leftmost. With count 3, first = 4 and the others 0, the
    // codes are 4, 0, 0.
    int bit = count - 1 - i;
    plane_bits[i] = uint8_t(((first >> bit) & 1) << 2 | ((second >> bit) & 1) << 1 | ((third >> bit) & 1));
  }
  for (int i = 0; i < count; ++i) plot(x + i, y, colour_code_to_pixel(plane_bits[i]));
}

// --- further operations ---

void draw_glyph_640(uint16_t ch) { draw_glyph_at_text_cursor(uint8_t(ch)); }

void draw_glyph_advance_640(uint16_t ch) {
  draw_glyph_at_text_cursor(uint8_t(ch));
  host_text_cursor_column = int16_t(host_text_cursor_column + 1);
}

void draw_text_640(const char* text) { draw_text_run(text, 0); }
void draw_text_inverse_640(const char* text) { draw_text_run(text, 96); }

void draw_text_mode_string(const char* text) {
  // Clear bits have to erase for this one call, so the caller's setting is put back afterwards.
  const uint8_t kept = host_glyph_background;
  host_glyph_background = 1;
  draw_text_run(text, 0);
  host_glyph_background = kept;
}

char host_stored_text[256];

int16_t copy_host_text(char* out) {
  // An empty text returns 0 and leaves out untouched. Otherwise out must have room for 256 bytes,
  // the last of which is forced to zero, and the result is -1.
  if (host_stored_text[0] == 0) return 0;
  std::memcpy(out, host_stored_text, sizeof host_stored_text);
  out[sizeof host_stored_text - 1] = 0;
  return -1;
}

void draw_glyph_to_snapshot(int16_t column, int16_t row, uint16_t ch, uint8_t colour) {
  // The canvas is 838 lines high, so rows 0..58 fit (59 * 14 = 826), four more than the text
  // screen has.
  if (column < 0 || column >= host_text_columns || row < 0 || 14 * (row + 1) > 838) return;
  std::lock_guard<std::mutex> hold(screen_mutex);
  for (int r = 0; r < 14; ++r)
    for (int i = 0; i < 8; ++i) {
      // Clear bits write the background colour, so a glyph fully replaces what its cell held.
      bool on = (host_glyph_table[uint8_t(ch)][r] >> (7 - i)) & 1;
      snapshot_bits[(14 * row + r) * screen_bitmap_width + 8 * column + i] = on ? colour : snapshot_background;
    }
}

int32_t print_text_640_args(const char* format, std::span<const format_arg> args) {
  char buffer[256];
  // The result is the formatter's own, whatever put_text then does with the text.
  int32_t n = format_string_args(buffer, sizeof buffer, format, args);
  put_text(buffer);
  return n;
}

void fill_window_background() { fill_window(255); }
void fill_window_background_release() { fill_window(255); }

void draw_window_line_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // The ends may come in any order, as show_clipped sorts them before presenting the box around
  // the line.
  int32_t ax = x0 + window_origin_x, ay = y0 + window_origin_y;
  int32_t bx = x1 + window_origin_x, by = y1 + window_origin_y;
  {
    std::lock_guard<std::mutex> hold(screen_mutex);
    line(ax, ay, bx, by, 0);
  }
  show_clipped(ax, ay, bx, by);
}

void draw_window_white_hline(int16_t x0, int16_t x1, int16_t y) {
  int32_t ax = x0 + window_origin_x, bx = x1 + window_origin_x, py = y + window_origin_y;
  {
    std::lock_guard<std::mutex> hold(screen_mutex);
    // 255 is a palette byte, not a colour code, and gives white.
    line(ax, py, bx, py, 255);
  }
  show_clipped(ax, py, bx, py);
}

void set_window_pixel(int16_t x, int16_t y, int16_t code) { window_pixel(x, y, code); }
void set_window_pixel_alt(int16_t x, int16_t y, int16_t code) { window_pixel(x, y, code); }
