// The window widget: every page draws into a window_rec, a rectangle with a
// double frame with curved corners, an optional title band, optional
// vertical and horizontal scroll bars, a client area and its own colours.
// Positions given to a window are pixels relative to the current graphics
// viewport; client operations take positions relative to the client area's
// top left corner. Drawing goes through the graphics driver wrappers and the
// frame-buffer driver's text operations. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstddef>
#include <cstdint>

struct font_query_rec;

// Style bits of a window.
inline constexpr uint32_t WINDOW_TITLE_BAND = 1;  // title band (moves the client area 16 pixels down)
inline constexpr uint32_t WINDOW_TITLE_TEXT = 2;  // title text (likewise)
inline constexpr uint32_t WINDOW_VSCROLL = 4;     // vertical scroll bar
inline constexpr uint32_t WINDOW_HSCROLL = 8;     // horizontal scroll bar

// Flags of draw_window_field_text.
inline constexpr int16_t FIELD_RIGHT = 2;
inline constexpr int16_t FIELD_CENTRE = 4;
inline constexpr int16_t FIELD_INVERT = 8;

inline constexpr int window_title_size = 160;  // bytes of the title buffer, terminator included

struct scroll_bar_rec {
  int16_t track_x0, track_y0, track_x1, track_y1;  // track rectangle
  int16_t thumb_x0, thumb_y0, thumb_x1, thumb_y1;  // thumb at scroll position 0
  int32_t first;         // first value of the scroll range
  int32_t last;          // last value of the scroll range
  int32_t thumb_offset;  // pixels
  int32_t step;          // pixels per range unit; 1 after reset
};

struct window_rec {
  char title[window_title_size];  // dual text
  int16_t colour;                 // 0..255: colour attribute (frame, text) or colour byte (fields, boxes)
  uint32_t style;                 // WINDOW_* bits
  scroll_bar_rec vbar;
  scroll_bar_rec hbar;
  int16_t x0, y0, x1, y1;                         // outer rectangle, inclusive
  int16_t client_x0, client_y0, client_x1, client_y1;  // client rectangle, inclusive
  int16_t col0, row0, col1, row1;                 // outer rectangle in 8 x 14 text cells
  int16_t shown;           // -1 after a full drawing, 0 after an erase
  int16_t created;         // -1 after create_window
  int16_t custom_colours;  // -1 after set_window_highlight
  int16_t frame_colour;    // colour byte of the frame with custom colours
  int32_t background;      // colour byte of the inside with custom colours
  int32_t opaque_text;     // 1 opaque text, 0 transparent
};

// Counts of text drawn into windows, read by tests of the pages' redraw
// discipline: text calls that drew, and text cells cleared.
extern int32_t window_text_draw_count;
extern int32_t window_cell_clear_count;

// --- creation and geometry ---
// Clears the record, copies the title when it fits 160 bytes (else leaves it
// empty), stores style and colour and sets the geometry. Draws nothing.
window_rec* create_window(window_rec* win, const char* title, uint32_t style, int16_t colour, int16_t x, int16_t y,
                          int16_t w, int16_t h);
void set_window_rect(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h);
// Erases the window in white, moves it; with redraw draws it in full. Only when created.
void move_window(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h, int16_t redraw);
// full non-zero draws frame and scroll bars (shown -1); 0 erases the outer rectangle (shown 0).
void draw_window(window_rec* win, int16_t full);
void draw_window_frame(window_rec* win);
// Two plain boxes (outer rectangle and one pixel inside) and the client rows
// erased. Nothing else in the system calls it.
void draw_window_plain_boxes(window_rec* win);

// --- title ---
void draw_window_title(window_rec* win, const char* title);
void set_window_title(window_rec* win, const char* title, int16_t redraw);

// --- colours and modes (store and return; nothing is drawn) ---
int16_t set_window_colour(window_rec* win, int16_t colour);  // values outside 0..255 ignored; returns the colour
int32_t set_window_background(window_rec* win, int32_t colour);
int32_t set_window_opaque_text(window_rec* win, int32_t on);
void set_window_highlight(window_rec* win, int16_t frame_colour, int32_t background);

// --- text in the client area (only while created and shown) ---
void draw_window_text(window_rec* win, int16_t x, int16_t y, const char* text, int16_t max);
void draw_window_field_text(window_rec* win, int16_t x, int16_t y, const char* text, int16_t width, int16_t flags);
void draw_window_centred_text(window_rec* win, int16_t y, const char* text, const font_query_rec* query);
// The same in the window's colour byte, keeping neither colour nor font.
// Nothing else in the system calls it.
void draw_window_centred_text_in_colour(window_rec* win, int16_t y, const char* text, const font_query_rec* query);
// Returns the height in pixels of the rows used.
int16_t draw_window_wrapped_text(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                 int16_t flags);
void clear_window_cells(window_rec* win, int16_t x, int16_t y, int16_t cells);

// --- graphics in the client area ---
void draw_window_box(window_rec* win, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t filled);
void draw_window_line(window_rec* win, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void set_window_pixel(window_rec* win, int16_t x, int16_t y);  // nothing else in the system calls it
void draw_window_bitmap(window_rec* win, const uint8_t* bitmap, int16_t x, int16_t y);
// 8-bit BMP picture of `size` bytes at client (x, y); no created or shown test.
void draw_window_image(window_rec* win, const uint8_t* image, size_t size, int16_t x, int16_t y, int16_t transparent);

// --- scroll bars (which: WINDOW_VSCROLL or WINDOW_HSCROLL) ---
void set_window_scroll_range(window_rec* win, int32_t first, int32_t last, int16_t which, int16_t draw);
void set_window_scroll_position(window_rec* win, int16_t which, int32_t position, int16_t draw);
void draw_window_scroll_bars(window_rec* win);
void draw_scroll_bar(const scroll_bar_rec* bar, int16_t which);
void draw_scroll_arrow(int16_t x, int16_t y, int16_t kind);  // 1 up, 2 down, 3 left, 4 right
void draw_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t fill);  // fill -1 filled

// What draw_window(win, -1) leaves on the screen when full drawings of a and
// b (either may be null) follow at once: only the pixel rows and text cells
// of win that they do not draw again are drawn. A window with a title or
// scroll bars is drawn in full.
void draw_window_under(window_rec* win, const window_rec* a, const window_rec* b);

// Puts this area's RAM words back to their values at program start.
void reset_window_widget_words();
