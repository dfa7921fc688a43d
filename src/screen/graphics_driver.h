// The graphics driver: one record holding the drawing colours, the viewport
// and the screen size, followed by a table of 32 drawing operations. Pages,
// widgets and message routines draw only through the wrappers below, which
// take the colours from the record, raise negative coordinates to 0 and call
// the installed driver's operation. Also the colour attribute encoding, the
// screen metrics, the viewport, the text-output switches, the three overlay
// save areas of the editor's popups, the screen saver and the built-in
// pictures. Runs on the CNC thread.
#pragma once
#include <cstdint>
#include <cstring>

// --- operation table, in slot order ---
struct graphics_driver_ops {
  void (*put_char)(uint16_t ch, uint8_t colour);                      // 0
  void (*put_char_inverse)(uint16_t ch, uint8_t colour);              // 1
  void (*put_char_in_place)(uint16_t ch, uint8_t colour);             // 2
  void (*put_text)(const char* text, uint8_t colour);                 // 3
  void (*put_text_inverse)(const char* text, uint8_t colour);         // 4
  void (*put_text_large)(const char* text, uint8_t colour);           // 5
  void (*clear_text_viewport)();                                      // 6
  void (*clear_viewport)(uint8_t fg, uint8_t bg);                     // 7
  void (*draw_line)(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);                // 8
  void (*draw_toggle_line)(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t fg, uint8_t bg); // 9
  void (*hline_alt)(int16_t x0, int16_t x1, int16_t y, uint8_t colour);   // 10
  void (*hline)(int16_t x0, int16_t x1, int16_t y, uint8_t colour);       // 11
  void (*vline_alt)(int16_t x, int16_t y0, int16_t y1, uint8_t colour);   // 12
  void (*vline)(int16_t x, int16_t y0, int16_t y1, uint8_t colour);       // 13
  void (*set_pixel)(int16_t x, int16_t y, uint8_t colour);                // 14
  uint8_t (*get_pixel)(int16_t x, int16_t y);                             // 15
  void (*erase_pixel)(int16_t x, int16_t y, uint8_t colour);              // 16
  void (*draw_ring_marker)(int16_t x, int16_t y, uint8_t fg, uint8_t bg); // 17
  void (*draw_plus_marker)(int16_t x, int16_t y, uint8_t fg, uint8_t bg); // 18
  void (*toggle_pixel)(int16_t x, int16_t y, uint8_t fg, uint8_t bg);     // 19
  void (*draw_bitmap)(int16_t x, int16_t y, const uint8_t* bitmap);       // 20
  void (*open_screen)();                                                  // 21
  void (*reset_screen)();                                                 // 22
  void (*set_inverse_cells)(int16_t col, int16_t row, int16_t count);     // 23
  void (*clear_inverse_cells)(int16_t col, int16_t row, int16_t count);   // 24
  void (*goto_text_cell)(int16_t col, int16_t row);                       // 25
  void (*set_cursor_cell)(int16_t col, int16_t row);                      // 26
  void (*clear_text_rect)(int16_t col0, int16_t row0, int16_t col1, int16_t row1);  // 27
  void (*set_colour)(int16_t attribute);                                  // 28
  int16_t (*get_colour)();                                                // 29
  void (*clear_text_block)(int16_t col, int16_t row, int16_t width, int16_t height);  // 30
  void (*fill_rect)(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);  // 31
};

struct graphics_driver_rec {
  uint8_t drawing_colour;   // palette byte of the character and text operations
  uint8_t foreground;       // palette byte (frame buffer) or colour code (null, 640 x 480)
  uint8_t background;
  int16_t spare;            // nothing reads it
  int16_t viewport_x;       // pixels, top left of the viewport on the screen
  int16_t viewport_y;
  int16_t viewport_column;  // the same corner in text cells
  int16_t viewport_row;
  int16_t viewport_width;   // pixels
  int16_t viewport_height;
  int16_t viewport_columns;  // text cells
  int16_t viewport_rows;
  int16_t video_type;       // 87 ('W') with the frame buffer, 2 with the 640 x 480 driver
  float aspect;             // 1.0 once installed
  graphics_driver_ops ops;
};

// Overlay save area of a popup: the pixels under a block of text cells.
struct overlay_save_rec {
  int32_t state;            // -1 free, 0 in use
  int32_t first_column;     // cells; end column and row are exclusive
  int32_t first_row;
  int32_t end_column;
  int32_t end_row;
  uint8_t* buffer;          // 134,400 bytes: 1,200 cells of 8 x 14 pixels
};

inline constexpr int16_t default_colour_attribute = 0x17;  // blue on white
inline constexpr int overlay_save_count = 3;
inline constexpr int overlay_save_cells = 1200;
// Foreground palette byte of colour codes 0-7.
inline constexpr uint8_t colour_foreground_bytes[8] = {0, 192, 56, 248, 7, 207, 63, 255};

extern graphics_driver_rec frame_buffer_driver;   // the 1024 x 768 driver's record
extern graphics_driver_rec host_screen_driver;    // shared by the null and 640 x 480 drivers
extern graphics_driver_rec* current_graphics_driver;  // the installed record; null before init_graphics
extern overlay_save_rec overlay_saves[overlay_save_count];
extern uint8_t glyph_drawing_enabled;     // 0 at start: text reaches only the text planes
extern uint8_t wide_text_language;        // 1 while the installed language is 16-bit
extern int32_t screen_saver_deadline;     // tick at which the saver may start
extern int16_t screen_saver_active;
extern int32_t screen_saver_handle_count; // jog_handle_count at the last timer restart
extern int32_t screen_saver_logo_ticks;   // ticks since the logo was last drawn
extern uint8_t graphics_initialized;      // 1 once init_graphics ran
// screen_redraw_request (-1 after restart_screen, -2 after the saver ended) is
// declared with the main loop (executive/main_loop.h), which reads it each pass.
extern int16_t video_mode_word;           // set by restart_screen (80)
extern uint8_t dashed_line_switches[2];   // both 255: dashed lines are drawn

// --- colour attribute and palette bytes ---
uint8_t colour_code_to_background_byte(int16_t code);  // 192 bit 0 + 56 bit 1 + 7 bit 2
int16_t palette_byte_to_colour_code(uint8_t byte);

// --- wrappers (negative coordinates become 0; a slot the driver leaves empty does nothing) ---
void put_char(uint16_t ch);
void put_char_inverse(uint16_t ch);
// A run of characters, each put as put_char or (its flag set) put_char_inverse.
void put_chars(const uint16_t* codes, const uint8_t* inverse, int16_t count);
// A window drawn again on every pass of a run may owe the painting of its
// box of text cells (viewport cells, the 8 x 14 font) instead of drawing it:
// true when the driver took the debt, and pay is called later to draw what
// was kept, with the colours, font and viewport of now; false when the box
// is to be drawn at once (another driver, another font, drawing not kept).
// After a true the caller moves the text cursor with advance_as_text_run as
// its drawing would have.
bool owe_text_paint(void (*pay)(), int16_t col, int16_t row, int16_t cols, int16_t rows);
void advance_as_text_run(int16_t count);
// A drawing of many small operations (a replay of the graphics ring, the
// program view's window) reports its changes to the window once, as the box
// around them, at its end; the pixels are written as before. They nest.
void begin_screen_report_batch();
void end_screen_report_batch();
void put_char_in_place(uint16_t ch);
void put_text(const char* text);
void put_text_inverse(const char* text);
void put_text_large(const char* text);
void clear_text_viewport();
void clear_viewport();
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void draw_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void erase_hline(int16_t x0, int16_t x1, int16_t y);
void draw_hline(int16_t x0, int16_t x1, int16_t y);
// Said before every pixel of the box (ends included) is filled: on the frame
// buffer, glyphs kept back wholly inside it are dropped instead of painted.
void forget_kept_glyphs_under(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void erase_vline(int16_t x, int16_t y0, int16_t y1);
void draw_vline(int16_t x, int16_t y0, int16_t y1);
void set_pixel(int16_t x, int16_t y);
uint8_t get_pixel(int16_t x, int16_t y);
void erase_pixel(int16_t x, int16_t y);
void draw_ring_marker(int16_t x, int16_t y);
void draw_plus_marker(int16_t x, int16_t y);
// The plus and then the ring marker at (x, y), times times over; the frame
// buffer does both in one pass.
void draw_path_marker(int16_t x, int16_t y, int16_t times);
// The frame buffer's one-pass form of a toggled line drawn twice (points on
// rows once_a and once_b toggled once), when the driver is the frame buffer
// and the box (x0, y0)-(x1, y1) is free: false, drawing nothing, otherwise.
bool toggle_twice_possible(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void draw_toggle_line_twice(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t once_a, int16_t once_b);
// fb_tool_picture_twice in the current colours, when toggle_twice_possible
// holds for the box around everything it draws.
void draw_tool_picture_twice(const int16_t (*lines)[4], int16_t count, int16_t row_x0, int16_t row_x1, int16_t face_row,
                             int16_t zero_row, uint8_t zero_colour);
void toggle_pixel(int16_t x, int16_t y);
void draw_bitmap(int16_t x, int16_t y, const uint8_t* bitmap);
void open_screen();
void reset_screen();
void set_inverse_cells(int16_t col, int16_t row, int16_t count);
void clear_inverse_cells(int16_t col, int16_t row, int16_t count);
void goto_text_cell(int16_t col, int16_t row);
void set_cursor_cell(int16_t col, int16_t row);
void clear_text_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1);
void set_colour(int16_t attribute);
int16_t get_colour();
void clear_text_block(int16_t col, int16_t row, int16_t width, int16_t height);
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height);
// Line alternating foreground and background every count pixels; drawn only
// while both dashed-line switches are set.
void draw_dashed_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t count);
void fill_rect_foreground(int16_t x0, int16_t y0, int16_t x1, int16_t y1);  // draw_hline per row, inclusive
void clear_text_box(int16_t col, int16_t row, int16_t width, int16_t height);

// --- colour entries ---
uint8_t set_foreground(uint8_t byte);   // also the drawing colour; returns the previous foreground
uint8_t get_foreground();
uint8_t set_background(uint8_t byte);   // returns the previous background
void set_foreground_only(uint8_t byte);
void set_contrast_colour(uint8_t byte);  // drawing colour that shows on the background
void restore_drawing_colour();

// --- screen queries and viewport ---
int16_t get_screen_metric(int16_t kind);  // kinds 1-9 and 11-13; 0 for any other kind
float get_screen_aspect(int16_t kind);    // the aspect for kind 10, else 0
int16_t get_text_cursor_column();
int16_t get_text_cursor_row();
void set_viewport(int16_t x, int16_t y, int16_t width, int16_t height);
void get_viewport(int16_t* x, int16_t* y, int16_t* width, int16_t* height);
void reset_viewport();

// --- installers and start-up ---
void install_null_driver();
void install_host_driver();
void install_frame_buffer_driver();
// Video type digit of a revision text: its first digit among the first 10 characters, else 0.
int16_t get_video_type_digit(const char* revision);
// Start-up: installs the driver the hardware revision text selects (the null
// driver when enabled is 0), sets the colours and restarts the screen.
void init_graphics(int16_t enabled);
void restart_screen(int16_t mode);
void disable_glyph_drawing();
void enable_glyph_drawing();
uint8_t is_glyph_drawing_enabled();
void set_wide_text_language();
void clear_wide_text_language();
uint8_t is_wide_text_language();
// A planar picture is 32-bit words: the mark 0x4D42, width, height, then for
// each row three plane words per group of 32 pixels. Word i of a picture:
inline uint32_t planar_word(const uint8_t* bitmap, size_t i) {
  uint32_t v;
  std::memcpy(&v, bitmap + 4 * i, 4);
  return v;
}
// Width and height of a planar picture; false when it is not one or is
// larger than 4096 in either direction.
inline bool read_planar_header(const uint8_t* bitmap, uint32_t* width, uint32_t* height) {
  if (planar_word(bitmap, 0) != 0x4D42) return false;
  *width = planar_word(bitmap, 1);
  *height = planar_word(bitmap, 2);
  return *width <= 4096 && *height <= 4096;
}

// Built-in planar picture 257 (256 x 207), 258 (448 x 97) or 259 (32 x 32); null otherwise.
const uint8_t* get_builtin_bitmap(int16_t number);

// --- overlay save areas ---
void init_overlay_saves();
void reset_overlay_saves();
// Saves and whitens the pixels of cells col0..col1-1, row0..row1-1: a handle
// (0x8000 + record), or -1 after alarm 987 (too large, or no free record).
int16_t save_overlay_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1);
// Puts saved pixels back: 0, or -1 after alarm 988 (record not in use).
int16_t restore_overlay_rect(int16_t handle);
void prepare_overlay_restore(int16_t col0, int16_t row0, int16_t col1, int16_t row1);

// --- screen saver ---
void restart_screen_saver_timer(int16_t force);  // force 0 restarts only on handle motion or a running cycle
int16_t is_screen_saver_active();
void run_screen_saver();
void draw_blinking_cursor(int16_t col, int16_t row, int32_t now);

// Puts this area's RAM words back to their values at program start.
void reset_graphics_driver_words();
