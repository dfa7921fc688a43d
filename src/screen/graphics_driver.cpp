// The graphics driver interface: the installed driver record and its
// wrappers, the colour attribute encoding, metrics and viewport, the three
// installers and init_graphics, the overlay save areas used by the editor's
// popups, the screen saver and the built-in pictures. Runs on the CNC
// thread; owns the driver records, the overlay buffers and the saver state.
#include "screen/graphics_driver.h"

#include <cstring>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/resources.h"
#include "emulator/screen_output.h"
#include "emulator/screen_output_640.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/executive_services.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
// sleep_time_left moves from executive_services.h to startup.h with the
// start-up area; either place serves.
#if __has_include("executive/startup.h")
#include "executive/startup.h"
#endif
#include "interpreter/execution.h"
#include "screen/frame_buffer_driver.h"
#include "screen/language_boot.h"

graphics_driver_rec frame_buffer_driver;
graphics_driver_rec host_screen_driver;
graphics_driver_rec* current_graphics_driver;
overlay_save_rec overlay_saves[overlay_save_count];
uint8_t glyph_drawing_enabled;
uint8_t wide_text_language;
int32_t screen_saver_deadline;
int16_t screen_saver_active;
int32_t screen_saver_handle_count;
int32_t screen_saver_logo_ticks;
uint8_t graphics_initialized;
int16_t video_mode_word;
// init_graphics sets element 1 when it picks the frame buffer and element 0 from the configuration
// byte. It leaves both alone for the other drivers.
uint8_t dashed_line_switches[2];

namespace {

// The host layer's hardware configuration byte: 'W' (87). Its bit 0 turns the
// first dashed-line switch on.
constexpr uint8_t hardware_config_byte = 87;
// 3000 ticks a minute is 50 a second, so the saver's 100-tick logo interval is 2 seconds and the
// cursor's 20-tick half blink is 0.4 seconds.
constexpr int32_t ticks_per_minute = 3000;

// One byte per pixel. init_overlay_saves ties each row of this array to the overlay_saves record
// of the same index.
uint8_t overlay_buffers[overlay_save_count][overlay_save_cells * 8 * 14];
// A single slot, not a stack: a second set_contrast_colour before restore_drawing_colour
// overwrites the colour saved by the first.
uint8_t remembered_drawing_colour;

graphics_driver_rec* drv() { return current_graphics_driver; }
// Raises negatives only. There is no upper limit here, so coordinates past the right or bottom
// edge reach the driver operation unchanged.
int16_t nn(int16_t v) { return v < 0 ? 0 : v; }

// --- null driver operations ---
void null_char(uint16_t, uint8_t) {}
void null_text(const char*, uint8_t) {}
void null_void() {}
void null_colours(uint8_t, uint8_t) {}
void null_line(int16_t, int16_t, int16_t, int16_t, uint8_t) {}
void null_toggle_line(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t) {}
void null_span(int16_t, int16_t, int16_t, uint8_t) {}
void null_pixel(int16_t, int16_t, uint8_t) {}
void null_marker(int16_t, int16_t, uint8_t, uint8_t) {}
void null_bitmap(int16_t, int16_t, const uint8_t*) {}
void null_cells(int16_t, int16_t, int16_t) {}
void null_cell(int16_t, int16_t) {}
void null_rect(int16_t, int16_t, int16_t, int16_t) {}

// Colour operations of the null and 640 x 480 drivers, which keep colour codes.
void code_set_colour(int16_t attribute) {
  graphics_driver_rec* d = drv();
  // The attribute holds the foreground code in the bits above the low four and the background code
  // in the low four: 0x17 gives foreground 1 and background 7.
  d->foreground = uint8_t(attribute >> 4);
  d->background = uint8_t(attribute & 15);
  // Text is drawn with a palette byte even though the record keeps codes, so foreground 1 becomes
  // 192. The test keeps the index inside the 8-entry table; higher codes give 0.
  d->drawing_colour = d->foreground < 8 ? colour_foreground_bytes[d->foreground] : 0;
}
// Packs the two codes the way code_set_colour unpacked them: foreground 1 and background 7 give 16
// + 7 = 23, which is 0x17 again.
int16_t code_get_colour() { return int16_t(drv()->background + 16 * drv()->foreground); }

uint8_t host_get_pixel(int16_t x, int16_t y) { return uint8_t(get_pixel_colour_640(x, y)); }

// Planar bitmap of the 640 x 480 driver: each row goes to the host's
// 8-pixel plane writer a byte of the three plane words at a time, at whole
// cells (x rounded down to a multiple of 8): four slices for each full group
// of 32 pixels, then the whole bytes and the partial byte of the last group.
// The big-text operation of the 640 x 480 driver draws with the colour of each cell it writes.
void host_put_text_large(const char* text, uint8_t) { put_big_text_640(text); }

void host_draw_bitmap(int16_t x, int16_t y, const uint8_t* bitmap) {
  auto word = [&](size_t i) { return planar_word(bitmap, i); };
  uint32_t width, height;
  // Anything without the planar mark, or larger than 4096 either way, draws nothing. The three
  // header words must be readable before this call.
  if (!read_planar_header(bitmap, &width, &height)) return;
  if (y < 0) y = 0;
  int32_t cell = x / 8;
  // Rounds up to whole 32-pixel groups, as the rows are stored: a width of 40 takes 2 groups, so 6
  // words a row.
  uint32_t groups = (width + 31) / 32;
  // Skips the mark, width and height. From here w runs on through all rows without being reset,
  // because the rows follow one another with no gap.
  size_t w = 3;
  for (uint32_t row = 0; row < height; ++row) {
    int16_t py = int16_t(y + int32_t(row));
    for (uint32_t g = 0; g < groups; ++g, w += 3) {
      uint32_t p0 = word(w), p1 = word(w + 1), p2 = word(w + 2);
      // The last group may be partly used: with width 40 it holds 8 pixels, so the slice loop runs
      // once for it and the padding bits are not drawn.
      uint32_t bits = (g + 1 == groups && width % 32 != 0) ? width % 32 : 32;
      for (uint32_t slice = 0; slice < 4 && 8 * slice < bits; ++slice) {
        int16_t count = int16_t(bits - 8 * slice >= 8 ? 8 : bits - 8 * slice);
        // With 12 bits left, slice 1 has count 4 and a shift of 16 + 4 = 20. The wanted pixels are
        // then the low 4 bits; the bits above them belong to slice 0, so count must go along with
        // the bytes.
        uint32_t shift = 24 - 8 * slice + (8 - uint32_t(count));  // the slice's leftmost count bits, low
        int16_t px = int16_t(8 * (cell + int32_t(4 * g + slice)));
        put_pixel_bits_640(px, py, uint8_t(p0 >> shift), uint8_t(p1 >> shift), uint8_t(p2 >> shift), count);
      }
    }
  }
}

void fill_null_ops(graphics_driver_ops& o) {
  // Clears the slots not assigned below: put_char_inverse, hline, vline_alt, vline, get_pixel,
  // clear_text_block and fill_rect stay null. The wrappers test for that before calling, so a new
  // wrapper needs the same test.
  o = {};
  o.put_char = null_char;
  o.put_char_in_place = null_char;
  o.put_text = null_text;
  o.put_text_inverse = null_text;
  o.put_text_large = null_text;
  o.clear_text_viewport = null_void;
  o.clear_viewport = null_colours;
  o.draw_line = null_line;
  o.draw_toggle_line = null_toggle_line;
  o.hline_alt = null_span;
  o.set_pixel = null_pixel;
  o.erase_pixel = null_pixel;
  o.draw_ring_marker = null_marker;
  o.draw_plus_marker = null_marker;
  o.toggle_pixel = null_marker;
  o.draw_bitmap = null_bitmap;
  o.open_screen = null_void;
  o.reset_screen = null_void;
  o.set_inverse_cells = null_cells;
  o.clear_inverse_cells = null_cells;
  o.goto_text_cell = null_cell;
  o.set_cursor_cell = null_cell;
  o.clear_text_rect = null_rect;
  // The colour pair does real work even in the null driver, so a caller that saves the colour with
  // get_colour and puts it back later still gets its own value.
  o.set_colour = code_set_colour;
  o.get_colour = code_get_colour;
}

// Sets the whole 640 x 480 screen as the viewport, in pixels and in 8 x 14 cells: 640 / 8 = 80
// columns and 480 / 14 = 34 rows, with 4 pixel rows left over.
void set_host_record_size(graphics_driver_rec& r) {
  r.viewport_x = r.viewport_y = r.viewport_column = r.viewport_row = 0;
  r.viewport_width = 640;
  r.viewport_height = 480;
  r.viewport_columns = 80;
  r.viewport_rows = 34;
}

}  // namespace

// Each of the three low bits fills one field of the palette byte: code 7 gives 192 + 56 + 7 = 255
// and code 5 gives 199. Higher bits are ignored, so code 8 gives 0.
uint8_t colour_code_to_background_byte(int16_t code) {
  return uint8_t(((code & 1) ? 192 : 0) + ((code & 2) ? 56 : 0) + ((code & 4) ? 7 : 0));
}

// A code bit is set only when its field of the byte is full. 207 has the top two and the low three
// bits set but not the middle three, so it gives 1 + 4 = 5. Each entry of colour_foreground_bytes
// maps back to its own index this way.
int16_t palette_byte_to_colour_code(uint8_t byte) {
  return int16_t((byte > 191 ? 1 : 0) | ((byte & 0x38) == 0x38 ? 2 : 0) | ((byte & 7) == 7 ? 4 : 0));
}

// --- wrappers ---

void put_char(uint16_t ch) {
  // Text operations take drawing_colour, while lines and pixels take foreground. The two can
  // differ after set_foreground_only or set_contrast_colour.
  if (drv() && drv()->ops.put_char) drv()->ops.put_char(ch, drv()->drawing_colour);
}
void put_char_inverse(uint16_t ch) {
  // Only install_frame_buffer_driver fills this slot; with the null or 640 x 480 driver the call
  // draws nothing.
  if (drv() && drv()->ops.put_char_inverse) drv()->ops.put_char_inverse(ch, drv()->drawing_colour);
}
// True while the frame-buffer driver's text operations are installed: it
// takes a run of characters in one call and may be owed a text box's paint.
static bool frame_buffer_text_installed() {
  graphics_driver_rec* d = drv();
  // Recognises the driver by its operations, not by the record's address, so putting another
  // function in either slot also turns off the calls that bypass the table.
  return d != nullptr && d->ops.put_char == fb_put_char && d->ops.put_char_inverse == fb_put_char_inverse;
}
void put_chars(const uint16_t* codes, const uint8_t* inverse, int16_t count) {
  graphics_driver_rec* d = drv();
  if (d == nullptr) return;
  // The frame-buffer driver takes the run in one call; any other driver a
  // character at a time.
  if (frame_buffer_text_installed()) {
    // The colour is read once for the whole run, and the flags go along so that normal and inverse
    // characters can be mixed in one call.
    fb_put_chars(codes, inverse, count, d->drawing_colour);
    return;
  }
  for (int16_t i = 0; i < count; ++i) inverse[i] ? put_char_inverse(codes[i]) : put_char(codes[i]);
}
bool owe_text_paint(void (*pay)(), int16_t col, int16_t row, int16_t cols, int16_t rows) {
  // The box is offered only when the frame-buffer text operations are installed. Otherwise the
  // result is false and the caller draws at once.
  return frame_buffer_text_installed() && fb_owe_text_paint(pay, col, row, cols, rows);
}
void advance_as_text_run(int16_t count) {
  if (frame_buffer_text_installed()) fb_advance_as_text_run(count);
}
// Goes to the frame buffer's batch whichever driver is installed, as does end_screen_report_batch,
// so a pair stays balanced even if the driver changes in between.
void begin_screen_report_batch() { fb_begin_mark_batch(); }
bool frame_buffer_paths_installed() {
  const graphics_driver_rec* d = drv();
  return d != nullptr && d->ops.draw_plus_marker == fb_draw_plus_marker &&
         d->ops.draw_ring_marker == fb_draw_ring_marker && d->ops.draw_line == fb_draw_line;
}
void end_screen_report_batch() { fb_end_mark_batch(); }
void put_char_in_place(uint16_t ch) {
  if (drv() && drv()->ops.put_char_in_place) drv()->ops.put_char_in_place(ch, drv()->drawing_colour);
}
void put_text(const char* text) {
  // A null text is dropped here, so the operation itself does not receive one from this wrapper.
  if (drv() && drv()->ops.put_text && text) drv()->ops.put_text(text, drv()->drawing_colour);
}
void put_text_inverse(const char* text) {
  if (drv() && drv()->ops.put_text_inverse && text) drv()->ops.put_text_inverse(text, drv()->drawing_colour);
}
void put_text_large(const char* text) {
  if (drv() && drv()->ops.put_text_large && text) drv()->ops.put_text_large(text, drv()->drawing_colour);
}
void clear_text_viewport() {
  if (drv() && drv()->ops.clear_text_viewport) drv()->ops.clear_text_viewport();
}
void clear_viewport() {
  if (drv() && drv()->ops.clear_viewport) drv()->ops.clear_viewport(drv()->foreground, drv()->background);
}
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (drv() && drv()->ops.draw_line) drv()->ops.draw_line(nn(x0), nn(y0), nn(x1), nn(y1), drv()->foreground);
}
void draw_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  if (drv() && drv()->ops.draw_toggle_line)
    drv()->ops.draw_toggle_line(nn(x0), nn(y0), nn(x1), nn(y1), drv()->foreground, drv()->background);
}
void erase_hline(int16_t x0, int16_t x1, int16_t y) {
  // Erasing is the same span operation as draw_hline with the background colour. It uses the hline
  // slot, not hline_alt, and only the frame-buffer driver fills that slot.
  if (drv() && drv()->ops.hline) drv()->ops.hline(nn(x0), nn(x1), nn(y), drv()->background);
}
void draw_hline(int16_t x0, int16_t x1, int16_t y) {
  if (drv() && drv()->ops.hline) drv()->ops.hline(nn(x0), nn(x1), nn(y), drv()->foreground);
}
void forget_kept_glyphs_under(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // The box is passed on as given, not raised to 0, so a box starting at a negative coordinate is
  // refused and the glyphs are kept.
  if (drv() && drv()->ops.hline == fb_hline && x0 >= 0 && y0 >= 0) fb_forget_kept_under(x0, y0, x1, y1);
}
void erase_vline(int16_t x, int16_t y0, int16_t y1) {
  if (drv() && drv()->ops.vline) drv()->ops.vline(nn(x), nn(y0), nn(y1), drv()->background);
}
void draw_vline(int16_t x, int16_t y0, int16_t y1) {
  if (drv() && drv()->ops.vline) drv()->ops.vline(nn(x), nn(y0), nn(y1), drv()->foreground);
}
void set_pixel(int16_t x, int16_t y) {
  if (drv() && drv()->ops.set_pixel) drv()->ops.set_pixel(nn(x), nn(y), drv()->foreground);
}
uint8_t get_pixel(int16_t x, int16_t y) {
  if (drv() && drv()->ops.get_pixel) return drv()->ops.get_pixel(nn(x), nn(y));
  // 0 is also a possible pixel value, so a caller cannot tell a missing operation from a pixel
  // that reads 0.
  return 0;
}
void erase_pixel(int16_t x, int16_t y) {
  if (drv() && drv()->ops.erase_pixel) drv()->ops.erase_pixel(nn(x), nn(y), drv()->background);
}
void draw_ring_marker(int16_t x, int16_t y) {
  if (drv() && drv()->ops.draw_ring_marker)
    drv()->ops.draw_ring_marker(nn(x), nn(y), drv()->foreground, drv()->background);
}
void draw_plus_marker(int16_t x, int16_t y) {
  if (drv() && drv()->ops.draw_plus_marker)
    drv()->ops.draw_plus_marker(nn(x), nn(y), drv()->foreground, drv()->background);
}
// Asks without drawing. The line operation must be the frame buffer's own, since the one-pass form
// goes past the table, and the start corner must not be negative because nothing raises it later.
bool toggle_twice_possible(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  return drv() && drv()->ops.draw_toggle_line == fb_draw_toggle_line && x0 >= 0 && y0 >= 0 &&
         fb_box_free(x0, y0, x1, y1);
}
// Uses the record without a null test and calls the frame buffer directly. Call it only after
// toggle_twice_possible has returned true for the box around the line.
void draw_toggle_line_twice(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t once_a, int16_t once_b) {
  fb_toggle_line_twice(x0, y0, x1, y1, drv()->foreground, drv()->background, once_a, once_b);
}
// Has the same precondition as draw_toggle_line_twice: no null test and no raising of coordinates.
// The caller checks the box around all the lines and rows first.
void draw_tool_picture_twice(const int16_t (*lines)[4], int16_t count, int16_t row_x0, int16_t row_x1, int16_t face_row,
                             int16_t zero_row, uint8_t zero_colour) {
  fb_tool_picture_twice(lines, count, row_x0, row_x1, face_row, zero_row, drv()->foreground, drv()->background,
                        zero_colour);
}
void draw_path_marker(int16_t x, int16_t y, int16_t times) {
  if (!drv()) return;
  const graphics_driver_ops& o = drv()->ops;
  // Both marker slots must be the frame buffer's own, because the one-pass form replaces both
  // calls.
  if (o.draw_plus_marker == fb_draw_plus_marker && o.draw_ring_marker == fb_draw_ring_marker) {
    fb_draw_path_marker(nn(x), nn(y), drv()->foreground, drv()->background, times);
    return;
  }
  // Keeps the order plus, then ring, on each round; times of 0 or less draws nothing. With the 640
  // x 480 driver the ring is a null operation, so only the plus appears.
  for (int16_t i = 0; i < times; ++i) {
    draw_plus_marker(x, y);
    draw_ring_marker(x, y);
  }
}
void toggle_pixel(int16_t x, int16_t y) {
  if (drv() && drv()->ops.toggle_pixel) drv()->ops.toggle_pixel(nn(x), nn(y), drv()->foreground, drv()->background);
}
void draw_bitmap(int16_t x, int16_t y, const uint8_t* bitmap) {
  if (drv() && drv()->ops.draw_bitmap && bitmap) drv()->ops.draw_bitmap(nn(x), nn(y), bitmap);
}
void open_screen() {
  if (drv() && drv()->ops.open_screen) drv()->ops.open_screen();
}
void reset_screen() {
  if (drv() && drv()->ops.reset_screen) drv()->ops.reset_screen();
}
void set_inverse_cells(int16_t col, int16_t row, int16_t count) {
  // The cell position is raised to 0 but count is passed as given, so a run starting at column -2
  // keeps its full length and starts at column 0.
  if (drv() && drv()->ops.set_inverse_cells) drv()->ops.set_inverse_cells(nn(col), nn(row), count);
}
void clear_inverse_cells(int16_t col, int16_t row, int16_t count) {
  if (drv() && drv()->ops.clear_inverse_cells) drv()->ops.clear_inverse_cells(nn(col), nn(row), count);
}
void goto_text_cell(int16_t col, int16_t row) {
  if (drv() && drv()->ops.goto_text_cell) drv()->ops.goto_text_cell(nn(col), nn(row));
}
void set_cursor_cell(int16_t col, int16_t row) {
  if (drv() && drv()->ops.set_cursor_cell) drv()->ops.set_cursor_cell(nn(col), nn(row));
}
void clear_text_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1) {
  if (drv() && drv()->ops.clear_text_rect) drv()->ops.clear_text_rect(nn(col0), nn(row0), nn(col1), nn(row1));
}
void set_colour(int16_t attribute) {
  if (drv() && drv()->ops.set_colour) drv()->ops.set_colour(attribute);
}
int16_t get_colour() {
  if (drv() && drv()->ops.get_colour) return drv()->ops.get_colour();
  return 0;
}
void clear_text_block(int16_t col, int16_t row, int16_t width, int16_t height) {
  // Sizes are raised to 0 as well as positions, so a negative width or height reaches the
  // operation as an empty block.
  if (drv() && drv()->ops.clear_text_block) drv()->ops.clear_text_block(nn(col), nn(row), nn(width), nn(height));
}
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height) {
  // Fills with the background colour, unlike fill_rect_foreground, which builds its fill from
  // foreground spans.
  if (drv() && drv()->ops.fill_rect) drv()->ops.fill_rect(nn(x), nn(y), nn(width), nn(height), drv()->background);
}

void draw_dashed_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t count) {
  // Each switch must be exactly 255; another non-zero value does not count as on.
  if (!drv() || dashed_line_switches[0] != 255 || dashed_line_switches[1] != 255) return;
  // Calls the frame buffer directly, not through the operation table, so the switches are what
  // hold it back when init_graphics chose another driver.
  fb_line(nn(x0), nn(y0), nn(x1), nn(y1), drv()->foreground, drv()->background, 2, count);
}

void fill_rect_foreground(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // The row counter is 32 bits wide so that y1 = 32767 still ends the loop. Negative rows are each
  // drawn at row 0, because draw_hline raises them; y1 below y0 draws nothing.
  for (int32_t y = y0; y <= y1; ++y) draw_hline(x0, x1, int16_t(y));
}

void clear_text_box(int16_t col, int16_t row, int16_t width, int16_t height) {
  // Turns the size into a far corner before negatives are raised: column -2 with width 5 gives
  // corner column 3, and the start then becomes 0.
  clear_text_rect(col, row, int16_t(col + width), int16_t(row + height));
}

// --- colour entries ---

uint8_t set_foreground(uint8_t byte) {
  if (!drv()) return 0;
  uint8_t previous = drv()->foreground;
  // The line colour and the text colour change together here. set_foreground_only is the entry
  // that leaves the text colour alone.
  drv()->foreground = byte;
  drv()->drawing_colour = byte;
  return previous;
}
uint8_t get_foreground() { return drv() ? drv()->foreground : 0; }
uint8_t set_background(uint8_t byte) {
  if (!drv()) return 0;
  uint8_t previous = drv()->background;
  drv()->background = byte;
  return previous;
}
void set_foreground_only(uint8_t byte) {
  if (drv()) drv()->foreground = byte;
}

void set_contrast_colour(uint8_t byte) {
  if (!drv()) return;
  // Saved before the change so that restore_drawing_colour can undo it; foreground and background
  // are not touched.
  remembered_drawing_colour = drv()->drawing_colour;
  // If the requested byte is the table entry for the background value, its complement is used:
  // background 0 with byte 0 draws in 255. Byte 192 on background 0 is taken as it is.
  uint8_t k = drv()->background;
  // Kept: the background field is taken as a colour code even when it holds a
  // palette byte, so only black (0) and red (7 read as code 7) ever match.
  if (k < 8 && byte == colour_foreground_bytes[k]) drv()->drawing_colour = uint8_t(~k);
  else drv()->drawing_colour = byte;
}

void restore_drawing_colour() {
  if (drv()) drv()->drawing_colour = remembered_drawing_colour;
}

// --- queries and viewport ---

int16_t get_text_cursor_column() { return int16_t(text_char_cursor % 128); }
// The text cursor is one running cell number with 128 cells to a row: cursor 261 is row 2, column
// 5. Both values count from the screen's corner, not the viewport's.
int16_t get_text_cursor_row() { return int16_t(text_char_cursor / 128); }

int16_t get_screen_metric(int16_t kind) {
  graphics_driver_rec* d = drv();
  if (!d) return 0;
  switch (kind) {
    case 1: return d->viewport_width;
    case 2: return d->viewport_height;
    case 3: return d->viewport_columns;
    case 4: return d->viewport_rows;
    case 5: return d->video_type;
    // Kinds 6 and 7 split the packed attribute from the driver's get_colour, while kinds 12 and 13
    // return the record's fields, which are palette bytes on the frame buffer.
    case 6: return int16_t(get_colour() >> 4);
    case 7: return int16_t(get_colour() & 15);
    // The cursor is reported relative to the viewport, so it is negative when the cursor lies left
    // of it; kind 9 does the same for a row above it.
    case 8: return int16_t(get_text_cursor_column() - d->viewport_column);
    case 9: return int16_t(get_text_cursor_row() - d->viewport_row);
    case 11: return d->drawing_colour;
    case 12: return d->foreground;
    case 13: return d->background;
    default: return 0;
  }
}

float get_screen_aspect(int16_t kind) { return (kind == 10 && drv()) ? drv()->aspect : 0.0f; }

void set_viewport(int16_t x, int16_t y, int16_t width, int16_t height) {
  graphics_driver_rec* d = drv();
  if (!d) return;
  d->viewport_x = x;
  d->viewport_y = y;
  d->viewport_width = width;
  d->viewport_height = height;
  // Cell values are rounded down apart from the pixel values: x = 20 gives column 2, which starts
  // at pixel 16. Text and graphics corners agree only when x is a multiple of 8 and y of 14.
  d->viewport_column = int16_t(x / 8);
  d->viewport_row = int16_t(y / 14);
  d->viewport_columns = int16_t(width / 8);
  d->viewport_rows = int16_t(height / 14);
}

void get_viewport(int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
  // Without a driver all four results are 0. The pointers are written without a test, so each must
  // be valid.
  graphics_driver_rec* d = drv();
  *x = d ? d->viewport_x : 0;
  *y = d ? d->viewport_y : 0;
  *width = d ? d->viewport_width : 0;
  *height = d ? d->viewport_height : 0;
}

void reset_viewport() {
  graphics_driver_rec* d = drv();
  if (!d) return;
  d->viewport_x = d->viewport_y = d->viewport_column = d->viewport_row = 0;
  d->viewport_width = screen_width;
  d->viewport_height = screen_height;
  d->viewport_columns = screen_columns;
  d->viewport_rows = screen_rows;
}

// --- installers ---

void install_null_driver() {
  flush_deferred_glyphs();  // the frame-buffer driver's kept glyphs are painted before another draws
  // The record is shared with the 640 x 480 driver. Only its viewport and operations are set here;
  // colours, aspect and video_type keep what they held.
  set_host_record_size(host_screen_driver);
  fill_null_ops(host_screen_driver.ops);
  current_graphics_driver = &host_screen_driver;
}

void install_host_driver() {
  flush_deferred_glyphs();  // the frame-buffer driver's kept glyphs are painted before another draws
  set_host_record_size(host_screen_driver);
  host_screen_driver.aspect = 1.0f;
  host_screen_driver.video_type = 2;
  graphics_driver_ops& o = host_screen_driver.ops;
  fill_null_ops(o);  // 17 and 19 do nothing; 28 and 29 the code-based colours
  // The assignments from here on replace null operations, except get_pixel, which was empty. hline
  // and vline stay empty, so draw_hline, draw_vline and the blinking cursor's bar show nothing
  // with this driver.
  o.put_char = put_text_char_640;
  o.put_char_in_place = put_text_char_stay_640;
  o.put_text = put_text_string_640;
  o.put_text_inverse = put_text_string_alt_640;
  o.put_text_large = host_put_text_large;
  o.clear_text_viewport = clear_text_screen_640;
  o.clear_viewport = fill_frame_buffer_640;
  o.draw_line = draw_line_640;
  o.draw_toggle_line = draw_toggle_line_640;
  o.hline_alt = draw_hline_640;
  o.set_pixel = set_pixel_640;
  o.get_pixel = host_get_pixel;
  // The same function serves for set and erase because the wrappers choose the colour: set_pixel
  // passes foreground and erase_pixel passes background.
  o.erase_pixel = set_pixel_640;
  o.draw_plus_marker = draw_plus_marker_640;
  o.draw_bitmap = host_draw_bitmap;
  o.open_screen = clear_host_screen_640;
  o.reset_screen = clear_host_screen_640;
  o.set_inverse_cells = highlight_text_cells_640;
  o.clear_inverse_cells = unhighlight_text_cells_640;
  o.goto_text_cell = set_text_cursor_640;
  o.set_cursor_cell = set_hardware_cursor_640;
  o.clear_text_rect = clear_text_block_640;
  current_graphics_driver = &host_screen_driver;
}

void install_frame_buffer_driver() {
  flush_deferred_glyphs();  // the frame-buffer driver's kept glyphs are painted before another draws
  graphics_driver_rec& r = frame_buffer_driver;
  // Only the viewport's size is set. Its corner keeps the record's values, which are 0 at program
  // start and after reset_graphics_driver_words.
  r.viewport_width = screen_width;
  r.viewport_height = screen_height;
  r.viewport_columns = screen_columns;
  r.viewport_rows = screen_rows;
  r.aspect = 1.0f;
  r.video_type = hardware_config_byte;
  r.spare = 0;
  graphics_driver_ops& o = r.ops;
  // All 32 slots are assigned below, so the table needs no clearing first. Several wrappers
  // compare slots with these very functions to choose a faster path, so replacing one here also
  // switches that path off.
  o.put_char = fb_put_char;
  o.put_char_inverse = fb_put_char_inverse;
  o.put_char_in_place = fb_put_char_in_place;
  o.put_text = fb_put_text;
  o.put_text_inverse = fb_put_text_inverse;
  o.put_text_large = fb_put_text_large;
  o.clear_text_viewport = fb_clear_text_viewport;
  o.clear_viewport = fb_clear_viewport;
  o.draw_line = fb_draw_line;
  o.draw_toggle_line = fb_draw_toggle_line;
  o.hline_alt = fb_hline;
  o.hline = fb_hline;
  o.vline_alt = fb_vline;
  o.vline = fb_vline;
  o.set_pixel = fb_set_pixel;
  o.get_pixel = fb_get_pixel;
  o.erase_pixel = fb_set_pixel;
  o.draw_ring_marker = fb_draw_ring_marker;
  o.draw_plus_marker = fb_draw_plus_marker;
  o.toggle_pixel = fb_toggle_pixel;
  o.draw_bitmap = fb_draw_bitmap;
  o.open_screen = fb_open_screen;
  o.reset_screen = fb_open_screen;
  o.set_inverse_cells = fb_set_inverse_cells;
  o.clear_inverse_cells = fb_clear_inverse_cells;
  o.goto_text_cell = fb_goto_text_cell;
  o.set_cursor_cell = fb_set_cursor_cell;
  o.clear_text_rect = fb_clear_text_rect;
  o.set_colour = fb_set_colour;
  o.get_colour = fb_get_colour;
  o.clear_text_block = fb_clear_text_block;
  o.fill_rect = fill_screen_rect;
  current_graphics_driver = &frame_buffer_driver;
}

int16_t get_video_type_digit(const char* revision) {
  // The null test sits in the loop condition, so a null text falls through to 0. A text such as
  // "AB 2-7" gives 2, the first digit met, and the scan stops at the terminator.
  for (int i = 0; i < 10 && revision && revision[i] != 0; ++i)
    if (revision[i] >= '0' && revision[i] <= '9') return int16_t(revision[i] - '0');
  return 0;
}

void init_graphics(int16_t enabled) {
  int16_t digit = get_video_type_digit(get_hardware_revision_text());
  graphics_initialized = 1;
  // Must run before any save: a record that is all zero has state 0, which counts as in use, so
  // without this no free record would be found.
  init_overlay_saves();
  if (enabled == 0) {
    install_null_driver();
    // The null driver path ends here, with no colour set, no screen reset and no redraw request.
    return;
  }
  // A revision text without a digit gives 0 and so selects the 640 x 480 driver.
  bool frame_buffer = digit >= 2;
  if (frame_buffer) {
    dashed_line_switches[1] = 255;
    install_frame_buffer_driver();
  } else {
    install_host_driver();
  }
  set_colour(default_colour_attribute);
  // Multiplying a code by 17 puts it in both halves of the attribute: background 7 gives 119, or
  // 0x77. The screen is then reset with foreground equal to background.
  set_colour(int16_t(17 * (get_colour() & 15)));
  if (frame_buffer && (hardware_config_byte & 1)) dashed_line_switches[0] = 255;
  restart_screen(80);
}

void restart_screen(int16_t mode) {
  screen_redraw_request = -1;
  video_mode_word = mode;
  // Goes through the installed driver, so init_graphics calls this only after an installer has
  // run.
  reset_screen();
}

void disable_glyph_drawing() { glyph_drawing_enabled = 0; }
void enable_glyph_drawing() { glyph_drawing_enabled = 1; }
uint8_t is_glyph_drawing_enabled() { return glyph_drawing_enabled; }
void set_wide_text_language() { wide_text_language = 1; }
void clear_wide_text_language() { wide_text_language = 0; }
uint8_t is_wide_text_language() { return wide_text_language != 0 ? 1 : 0; }

const uint8_t* get_builtin_bitmap(int16_t number) {
  if (number < 257 || number > 259) return nullptr;
  uint32_t size = 0;
  const uint8_t* p = find_host_resource(number, &size);
  // 12 bytes are the three header words that read_planar_header reads unchecked. size starts at 0,
  // so a lookup that leaves it alone gives null.
  return size >= 12 ? p : nullptr;
}

// --- overlay save areas ---

void init_overlay_saves() {
  for (int i = 0; i < overlay_save_count; ++i) {
    // Besides marking the record free, this sets its buffer pointer, which reset_overlay_saves
    // leaves as it is.
    overlay_saves[i] = {-1, 0, 0, 0, 0, overlay_buffers[i]};
  }
}

void reset_overlay_saves() {
  for (overlay_save_rec& r : overlay_saves) {
    // Frees the records without putting any pixels back. A handle given out earlier then raises
    // the restore alarm, unless its record has been taken again.
    r.state = -1;
    r.first_column = r.first_row = r.end_column = r.end_row = 0;
  }
}

int16_t save_overlay_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1) {
  flush_deferred_glyphs();  // the pixels read or written here hold every glyph drawn so far
  int32_t cols = col1 - col0, rows = row1 - row0;
  // An empty or inverted block saves nothing; the size test counts cells.
  if (cols < 0) cols = 0;
  if (rows < 0) rows = 0;
  // The limit is on the product, not on either side: 40 x 30 cells is exactly 1200 and fits, while
  // 61 x 20 is 1220 and is refused before a record is taken.
  if (rows * cols > overlay_save_cells) {
    post_alarm(ALARM_SCREEN_SAVE_FAULT);
    return -1;
  }
  int index = -1;
  // Takes the first free record, so handles are reused as soon as a restore frees them.
  for (int i = 0; i < overlay_save_count; ++i)
    if (overlay_saves[i].state == -1) {
      index = i;
      break;
    }
  if (index < 0) {
    post_alarm(ALARM_SCREEN_SAVE_FAULT);
    return -1;
  }
  overlay_save_rec& r = overlay_saves[index];
  r.state = 0;
  r.first_column = col0;
  r.first_row = row0;
  r.end_column = col1;
  r.end_row = row1;
  // Bytes are stored by cell row, then pixel column, then the 14 pixels down that column.
  // restore_overlay_rect must walk in exactly this order.
  uint8_t* out = r.buffer;
  for (int32_t row = row0; row < row0 + rows; ++row)
    for (int32_t x = 8 * col0; x < 8 * (col0 + cols); ++x)
      for (int32_t k = 0; k < 14; ++k) {
        int32_t y = 14 * row + k;
        // Pixels off the screen are kept as white and never written.
        if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) {
          *out++ = 255;
          continue;
        }
        *out++ = frame_buffer[y * 1024 + x];
        // The frame buffer has 1024 bytes a row. The shadow copy is whitened at the same place so
        // that the two agree on these pixels.
        frame_buffer[y * 1024 + x] = 255;
        frame_buffer_shadow[y * 1024 + x] = 255;
      }
  // As a signed 16-bit value the handles are -32768 to -32766, which cannot be mistaken for the
  // failure value -1 or for 0. Callers should test for -1, not for a negative result.
  return int16_t(0x8000 + index);
}

int16_t restore_overlay_rect(int16_t handle) {
  flush_deferred_glyphs();  // the pixels read or written here hold every glyph drawn so far
  // Values from 0 to 32767 are not handles and are accepted as nothing to restore, without an
  // alarm.
  if (uint16_t(handle) < 0x8000) return 0;
  int32_t index = int32_t(uint16_t(handle)) - 0x8000;
  // A failed save's -1 reads as 0xFFFF and gives index 32767, so passing it here ends in the
  // alarm. So does restoring the same handle twice while its record is free.
  if (index >= overlay_save_count || overlay_saves[index].state != 0) {
    post_alarm(ALARM_SCREEN_RESTORE_FAULT);
    return -1;
  }
  overlay_save_rec& r = overlay_saves[index];
  // The record is freed first, but its buffer stays intact during the copy below. Overlapping
  // saves must be restored last first, or the older popup's pixels come back on top.
  r.state = -1;
  int32_t cols = r.end_column - r.first_column, rows = r.end_row - r.first_row;
  if (cols < 0) cols = 0;
  if (rows < 0) rows = 0;
  const uint8_t* in = r.buffer;
  for (int32_t row = r.first_row; row < r.first_row + rows; ++row)
    for (int32_t x = 8 * r.first_column; x < 8 * (r.first_column + cols); ++x)
      for (int32_t k = 0; k < 14; ++k) {
        int32_t y = 14 * row + k;
        // The byte is taken before the screen test because off-screen pixels were stored too;
        // skipping it would shift all later pixels.
        uint8_t v = *in++;
        if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) continue;
        frame_buffer[y * 1024 + x] = v;
        frame_buffer_shadow[y * 1024 + x] = v;
      }
  return 0;
}

void prepare_overlay_restore(int16_t, int16_t, int16_t, int16_t) {}

// --- screen saver ---

void restart_screen_saver_timer(int16_t force) {
  // Read once, so the count that is compared is also the count that is remembered, even if the
  // handle moves meanwhile.
  int32_t handle = jog_handle_count.load();
  if (force == 0 && handle == screen_saver_handle_count && cycle_running == 0) return;
  // The delay is in minutes: 5 gives 15,000 ticks. It is widened to 64 bits before multiplying so
  // that a large setting does not overflow.
  screen_saver_deadline =
      held_deadline(tick_count.load(), int64_t(get_setting(SETTING_SCREEN_SAVER_DELAY)) * ticks_per_minute);
  screen_saver_handle_count = handle;
}

int16_t is_screen_saver_active() { return screen_saver_active; }

void run_screen_saver() {
  int32_t now = tick_count.load();
  // A delay of 0 turns the saver off. Any one of these conditions failing also ends a saver that
  // is already running, in the block at the end.
  bool may_run = get_setting(SETTING_SCREEN_SAVER_DELAY) != 0 && now - screen_saver_deadline >= 0 &&
                 alarm_count == 0 && sleep_time_left == 0 && operating_mode != MODE_JOG &&
                 current_display != DISPLAY_GRAPHICS;
  if (may_run) {
    if (!screen_saver_active) {
      screen_saver_active = 1;
      // One more than the limit tested below, so the first logo is drawn on this same pass.
      screen_saver_logo_ticks = 101;
    }
    if (screen_saver_logo_ticks > 100) {
      // Foreground is made equal to background before clearing, so both colours given to
      // clear_viewport are the same.
      set_colour(int16_t(17 * (get_colour() & 15)));
      clear_text_viewport();
      clear_viewport();
      set_colour(default_colour_attribute);
      // The position comes from the clock: t = 50 gives x = 2 * 8 = 16 and y = 16 * 14 = 224. The
      // largest x is 376 and the largest y 224, so the 256 x 207 picture fits even on 640 x 480.
      int32_t t = now % 100;
      draw_bitmap(int16_t((t % 48) * 8), int16_t((t % 17) * 14), get_builtin_bitmap(257));
      // While the saver runs, the deadline serves as the time of the last logo. Setting it to now
      // also keeps the deadline test true on later passes.
      screen_saver_deadline = now;
      // Puts the cursor below the viewport's last row, at row 35 when there are 34.
      set_cursor_cell(0, int16_t(get_screen_metric(4) + 1));
    }
    screen_saver_logo_ticks = now - screen_saver_deadline;
    return;
  }
  if (screen_saver_active) {
    screen_saver_active = 0;
    clear_text_viewport();
    clear_viewport();
    if (get_loader_screen_state() != 0) set_loader_screen_state(0);
    // Asks the main loop for a redraw, since the clears above wiped the page that was showing.
    screen_redraw_request = -2;
  }
}

// The blinking cursor: tick of its next change, which half of the blink is
// next, and where the bar was last drawn (-1 none).
static int32_t next_blink;
static bool on_half;
static int16_t shown_x = -1, shown_y = -1;

void draw_blinking_cursor(int16_t col, int16_t row, int32_t now) {
  // Not yet due: the bar and the colours stay as they are. The difference is tested instead of the
  // two ticks, as the tick count may wrap.
  if (next_blink - now > 0) return;
  // The bar stands one pixel left of the cell and two above it: column 5, row 3 gives x = 39 and y
  // = 40, with the bar running to y = 52.
  int16_t x = int16_t(8 * col - 1), y = int16_t(14 * row - 2);
  int16_t previous = get_colour();
  if (!on_half) {
    int16_t bg = int16_t(previous & 15);
    // The off half draws the bar in the background colour, which erases it.
    set_colour(int16_t(17 * bg));
    // The cursor may have moved since the bar was drawn. The bar at the old place is then erased
    // too, or it would stay on the screen.
    if (shown_x >= 0 && (shown_x != x || shown_y != y)) {
      draw_vline(shown_x, shown_y, int16_t(shown_y + 12));
      shown_x = x;
      shown_y = y;
    }
  } else {
    // Foreground code 4 over the caller's background; the position is noted so that the off half
    // can find this bar again.
    set_colour(int16_t(0x40 | (previous & 15)));
    shown_x = x;
    shown_y = y;
  }
  on_half = !on_half;
  draw_vline(x, y, int16_t(y + 12));
  // The caller's colour is put back, so blinking between other drawing calls does not change their
  // colours.
  set_colour(previous);
  next_blink = now + 20;
}

void reset_graphics_driver_words() {
  // The overlay buffers hold only what overlay_saves points at.
  frame_buffer_driver = {};
  host_screen_driver = {};
  // From here the wrappers that go through the table do nothing until an installer runs again.
  current_graphics_driver = nullptr;
  // This leaves state 0 and no buffer, which counts as in use, so saves are refused with an alarm
  // until init_overlay_saves runs.
  for (auto& s : overlay_saves) s = {};
  glyph_drawing_enabled = 0;
  wide_text_language = 0;
  screen_saver_deadline = 0;
  screen_saver_active = 0;
  screen_saver_handle_count = 0;
  screen_saver_logo_ticks = 0;
  graphics_initialized = 0;
  video_mode_word = 0;
  for (auto& s : dashed_line_switches) s = 0;
  remembered_drawing_colour = 0;
  next_blink = 0;
  on_half = false;
  shown_x = -1;
  shown_y = -1;
}
