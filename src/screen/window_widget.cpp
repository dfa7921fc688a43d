// The window widget: geometry, frame, title, scroll bars and the text and
// graphics operations of a window's client area. Every operation that draws
// does nothing until the window is created; text, bitmap and field
// operations draw only while the window is shown. Runs on the CNC thread.
#include "screen/window_widget.h"

#include <cstring>

#include "executive/display_update.h"
#include "executive/main_loop.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/widget_support.h"

// Keeps a window's rectangle, client area, scroll bar tracks and text cells in its window_rec and
// draws from them. create_window fills the record and marks it created, a full draw_window paints
// it and marks it shown, and the text operations test both marks before they draw at client
// coordinates. set_window_rect derives all the geometry, so a change of place or style has to pass
// through it. draw_window_under splits the frame drawing into runs of pixel rows to skip what
// later windows paint again. Most drawing saves the driver's colours first and restores them at
// the end.
int32_t window_text_draw_count;
// Grows by the number of cells cleared, not by calls; window_text_draw_count grows by one for each
// text that draw_window_text or draw_window_field_text draws.
int32_t window_cell_clear_count;

namespace {

constexpr int window_text_buffer_size = 2048;
constexpr int16_t scroll_track_colour = 113;  // white track inside on blue
constexpr int16_t scroll_box_colour = 7;      // black on white: arrows, boxes, thumb

// Leaves first and last both 0, a range that set_window_scroll_range refuses, so the thumb has no
// place of its own until a real range is set.
void reset_scroll_bar(scroll_bar_rec& bar) {
  bar = {};
  bar.step = 1;
}

// Outer and inner ring corner points (px, py), mirrored into the four corners.
constexpr int8_t outer_ring_points[8][2] = {{0, 6}, {1, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 1}, {6, 0}};
// Used one pixel inside the outer ring, so its point (3, 1) lands 4 pixels right of and 2 below
// the window's corner.
constexpr int8_t inner_ring_points[9][2] = {{0, 6}, {0, 5}, {1, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 1}, {5, 0}, {6, 0}};
// How much the first four and the last four inside rows are shortened at both ends.
constexpr int8_t inside_row_inset_top[4] = {4, 2, 1, 1};
constexpr int8_t inside_row_inset_bottom[4] = {1, 1, 2, 4};

// Draws the rounded outline with left a, top t, right b and bottom u. The straight lines stop 7
// pixels short of the corners and the points fill the gap: with a = 10, t = 20, b = 109 and u = 60
// the top line runs from 17 to 102, and point (2, 3) sets (12, 23), (107, 23), (12, 57) and (107,
// 57).
template <size_t N>
void draw_ring(int16_t a, int16_t t, int16_t b, int16_t u, const int8_t (&points)[N][2]) {
  draw_hline(int16_t(a + 7), int16_t(b - 7), t);
  draw_hline(int16_t(a + 7), int16_t(b - 7), u);
  draw_vline(b, int16_t(t + 7), int16_t(u - 7));
  draw_vline(a, int16_t(t + 7), int16_t(u - 7));
  for (const auto& p : points) {
    set_pixel(int16_t(a + p[0]), int16_t(t + p[1]));
    set_pixel(int16_t(b - p[0]), int16_t(t + p[1]));
    set_pixel(int16_t(a + p[0]), int16_t(u - p[1]));
    set_pixel(int16_t(b - p[0]), int16_t(u - p[1]));
  }
}

// The same ring drawn only on the pixel rows first .. last.
template <size_t N>
void draw_ring_rows(int16_t a, int16_t t, int16_t b, int16_t u, const int8_t (&points)[N][2], int32_t first,
                    int32_t last) {
  if (t >= first && t <= last) draw_hline(int16_t(a + 7), int16_t(b - 7), t);
  if (u >= first && u <= last) draw_hline(int16_t(a + 7), int16_t(b - 7), u);
  // The straight sides are clipped to the asked rows; v0 ends up above v1 when the run lies wholly
  // within the corner rows, and then no side is drawn.
  const int32_t v0 = t + 7 > first ? t + 7 : first, v1 = u - 7 < last ? u - 7 : last;
  if (v0 <= v1) {
    draw_vline(b, int16_t(v0), int16_t(v1));
    draw_vline(a, int16_t(v0), int16_t(v1));
  }
  for (const auto& p : points) {
    const int32_t top = t + p[1], bottom = u - p[1];
    if (top >= first && top <= last) {
      set_pixel(int16_t(a + p[0]), int16_t(top));
      set_pixel(int16_t(b - p[0]), int16_t(top));
    }
    if (bottom >= first && bottom <= last) {
      set_pixel(int16_t(a + p[0]), int16_t(bottom));
      set_pixel(int16_t(b - p[0]), int16_t(bottom));
    }
  }
}

// Inset of inside row y (rows y0 .. y1 of the inside).
int16_t inside_row_inset(int32_t y, int32_t y0, int32_t y1) {
  // The insets start each row just right of the inner ring. On the first inside row the ring's
  // points reach 5 pixels from the window's left edge, and 2 + 4 puts the row's start at 6. The
  // bottom table mirrors this: the last row takes index 3, the row three above it index 0.
  if (y - y0 < 4) return inside_row_inset_top[y - y0];
  if (y1 - y < 4) return inside_row_inset_bottom[3 - (y1 - y)];
  return 0;
}

// draw_hline (or erase_hline) on each row y0 .. y1: on the frame buffer
// as one call for the rows.
void hline_rows(int32_t x0, int32_t x1, int32_t y0, int32_t y1, bool erase) {
  const graphics_driver_rec* d = current_graphics_driver;
  // The one-call path needs the frame buffer's own hline in the driver, at least two rows and
  // coordinates that survive the narrowing to 16 bits. Any other driver, and a single row, takes
  // the loop below, which gives the same rows one at a time.
  if (d && d->ops.hline == fb_hline && x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 > y0 && y1 <= 32767) {
    fb_hline_rows(int16_t(x0), int16_t(x1), int16_t(y0), int16_t(y1), erase ? d->background : d->foreground);
    return;
  }
  for (int32_t y = y0; y <= y1; ++y) {
    if (erase) erase_hline(int16_t(x0), int16_t(x1), int16_t(y));
    else draw_hline(int16_t(x0), int16_t(x1), int16_t(y));
  }
}

// The inside rows first .. last of a frame whose inside is top .. bottom
// (a + inset .. b - inset on each row); the foreground becomes switch_colour
// from row switch_row on (none when switch_row is below first).
void draw_inside_rows(int32_t a, int32_t b, int32_t top, int32_t bottom, int32_t first, int32_t last, bool erase,
                      int32_t switch_row = -1, uint8_t switch_colour = 0) {
  // Corner rows go one at a time because each has its own inset; the rows between them go as
  // blocks. With top 22, bottom 58 and switch_row 37, rows 22 to 25 are single, 26 to 36 one
  // block, 37 to 54 a second block in the new colour, and 55 to 58 single again.
  for (int32_t y = first; y <= last;) {
    if (y == switch_row) set_foreground(switch_colour);
    const int16_t inset = inside_row_inset(y, top, bottom);
    if (inset != 0) {
      if (erase) erase_hline(int16_t(a + inset), int16_t(b - inset), int16_t(y));
      else draw_hline(int16_t(a + inset), int16_t(b - inset), int16_t(y));
      ++y;
      continue;
    }
    // The straight rows up to the bottom corners or the colour's change.
    int32_t end = bottom - 4 < last ? bottom - 4 : last;
    // The block stops just above the switch row, so that the next pass starts exactly on it and
    // the test at the top of the loop changes the colour.
    if (switch_row > y && switch_row <= end) end = switch_row - 1;
    hline_rows(a, b, y, end, erase);
    y = end + 1;
  }
}

// Both flags use -1 for yes: create_window sets created, while draw_window sets shown on a full
// drawing and clears it on an erase.
bool can_draw_text(const window_rec* win) { return win && win->created == -1 && win->shown == -1; }

// Takes the foreground from bits 4 to 6 of the attribute; 113 gives index 7.
uint8_t attribute_foreground_byte(int16_t attribute) { return colour_foreground_bytes[(attribute >> 4) & 7]; }

}  // namespace

// --- creation and geometry ---

window_rec* create_window(window_rec* win, const char* title, uint32_t style, int16_t colour, int16_t x, int16_t y,
                          int16_t w, int16_t h) {
  int16_t frame_colour = win->frame_colour;  // kept: create_window neither sets nor clears these two
  int32_t background = win->background;
  *win = {};
  win->frame_colour = frame_colour;
  win->background = background;
  reset_scroll_bar(win->vbar);
  reset_scroll_bar(win->hbar);
  if (title) {
    // Bytes with the terminator: a 16-bit text has its mark and a 0 word.
    int32_t size = is_wide_text(title) ? 2 * get_wide_text_length(title) + 4 : int32_t(std::strlen(title)) + 1;
    // A title that does not fit with its terminator is left out whole and the title stays empty,
    // whereas set_window_title cuts it.
    if (size <= window_title_size) std::memcpy(win->title, title, size_t(size));
  }
  win->style = style;
  win->colour = colour;
  set_window_rect(win, x, y, w, h);
  // Set only after set_window_rect, so the scroll range calls made in there return at once for a
  // window that is still being created.
  win->created = -1;
  win->custom_colours = 0;
  win->opaque_text = 0;
  return win;
}

// Clamps the position to 0 and the size to at least 42 by 14, then derives the rest in a fixed
// order. Corners are inclusive: x = 10 and w = 100 give x0 = 10, x1 = 109 and a client area from
// 12 to 107 before any scroll bar. The vertical bar is placed first and narrows the client area,
// and the horizontal track is then measured from the narrowed width.
void set_window_rect(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (w < 42) w = 42;
  if (h < 14) h = 14;
  win->x0 = x;
  win->y0 = y;
  win->x1 = int16_t(x + w - 1);
  win->y1 = int16_t(y + h - 1);
  win->client_x0 = int16_t(win->x0 + 2);
  win->client_y0 = int16_t(win->y0 + 2);
  win->client_x1 = int16_t(win->x1 - 2);
  win->client_y1 = int16_t(win->y1 - 2);
  if (win->style & (WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT)) win->client_y0 = int16_t(win->y0 + 18);

  scroll_bar_rec& v = win->vbar;
  // The track starts 9 pixels inside the client area to leave room for the arrow box that
  // draw_window_scroll_bars puts beyond each end. With client_x1 = 107 the track spans 98 to 108
  // and the client area then ends at 97.
  v.track_x0 = int16_t(win->client_x1 - 9);
  v.track_y0 = int16_t(win->client_y0 + 9);
  v.track_x1 = int16_t(win->client_x1 + 1);
  v.track_y1 = int16_t(win->client_y1 - 9);
  if (win->style & WINDOW_VSCROLL) {
    win->client_x1 = int16_t(win->client_x1 - 10);
    if (win->style & WINDOW_HSCROLL) v.track_y1 = int16_t(v.track_y1 - 10);
    // The step and thumb depend on the track's length, so the kept range is applied again to the
    // new track; without this a moved window would draw its thumb at the old place.
    set_window_scroll_range(win, v.first, v.last, WINDOW_VSCROLL, 0);
  }

  scroll_bar_rec& hb = win->hbar;
  hb.track_x0 = int16_t(win->client_x0 + 9);
  hb.track_y0 = int16_t(win->client_y1 - 9);
  hb.track_x1 = int16_t(win->client_x1 - 9);
  hb.track_y1 = int16_t(win->client_y1 + 1);
  if (win->style & WINDOW_HSCROLL) {
    win->client_y1 = int16_t(win->client_y1 - 10);
    set_window_scroll_range(win, hb.first, hb.last, WINDOW_HSCROLL, 0);
  }

  // The cell rectangle is rounded outwards to 8 by 14 cells so that it holds the whole window: x0
  // = 10 gives column 1, and x1 = 109 gives 13 with a remainder, so column 14.
  win->col0 = int16_t(win->x0 / 8);
  win->row0 = int16_t(win->y0 / 14);
  win->col1 = int16_t(win->x1 / 8 + (win->x1 % 8 ? 1 : 0));
  win->row1 = int16_t(win->y1 / 14 + (win->y1 % 14 ? 1 : 0));
}

void move_window(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h, int16_t redraw) {
  if (win->created != -1) return;
  int16_t custom = win->custom_colours;
  int32_t background = win->background;
  // The erase goes through draw_window's custom colour branch, so a temporary custom background
  // paints the old area in colour 255 whatever the window's own colours are; both fields are put
  // back afterwards.
  win->custom_colours = -1;
  win->background = 255;
  draw_window(win, 0);
  win->custom_colours = custom;
  win->background = background;
  // Has to follow the erase, which works from the old corners. Without redraw the window stays
  // marked as not shown, and its text operations do nothing until the next full drawing.
  set_window_rect(win, x, y, w, h);
  if (redraw) {
    screen_redraw_request = -2;
    display_update_mask = int16_t(display_update_mask | 0x20);
    draw_window(win, -1);
  }
}

// A nonzero full clears the text cells first, then draws frame and bars over them, and marks the
// window shown; zero paints the rectangle over and marks it hidden. In both cases the driver's
// colours are unchanged on return.
void draw_window(window_rec* win, int16_t full) {
  if (win->created != -1) return;
  saved_colours keep = save_colours();
  if (full) {
    set_colour(win->colour);
    clear_text_rect(win->col0, win->row0, win->col1, win->row1);
    draw_window_frame(win);
    draw_window_scroll_bars(win);
    win->shown = -1;
  } else {
    if (win->custom_colours) set_background(uint8_t(win->background));
    else set_colour(int16_t(17 * (get_colour() & 7)));
    for (int32_t y = win->y0; y <= win->y1; ++y) erase_hline(win->x0, win->x1, int16_t(y));
    win->shown = 0;
  }
  restore_colours(keep);
}

// Draws two nested rings and then the inside. With custom colours the inside is drawn in the
// foreground, which allows a title band in frame_colour above a body in background; otherwise it
// is erased to the background of the window's colour attribute.
void draw_window_frame(window_rec* win) {
  uint8_t foreground = get_foreground();
  if (win->custom_colours) set_foreground(uint8_t(win->frame_colour));
  else set_colour(win->colour);

  // The inside is filled row by row below; the rows whose line runs from
  // edge to edge cover a box whose glyphs kept back (the rows of text drawn
  // there last) would only be painted to be painted over.
  const int32_t a = win->x0 + 2, b = win->x1 - 2, top = win->y0 + 2, bottom = win->y1 - 2;
  if (bottom - top >= 8) forget_kept_glyphs_under(int16_t(a), int16_t(top + 4), int16_t(b), int16_t(bottom - 4));

  draw_ring(win->x0, win->y0, win->x1, win->y1, outer_ring_points);
  draw_ring(int16_t(win->x0 + 1), int16_t(win->y0 + 1), int16_t(win->x1 - 1), int16_t(win->y1 - 1), inner_ring_points);

  if (win->custom_colours) {
    bool band = (win->style & WINDOW_TITLE_BAND) != 0;
    set_foreground(uint8_t(band ? win->frame_colour : win->background));
    // The band's colour ends at row client_y0 - 1, which is y0 + 17 for a window with a title.
    draw_inside_rows(a, b, top, bottom, top, bottom, false, band ? win->client_y0 - 1 : -1, uint8_t(win->background));
    set_foreground(foreground);
    // The title is drawn here only with custom colours and both title styles. Any other window
    // gets its title on screen through draw_window_title, called directly or by set_window_title.
    if ((win->style & (WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT)) == (WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT)) {
      set_colour(113);
      draw_window_title(win, win->title);
    }
  } else {
    saved_colours keep = save_colours();
    draw_inside_rows(a, b, top, bottom, top, bottom, true);
    restore_colours(keep);
  }
}

namespace {

// Whether a later full drawing of cover writes every pixel that a full
// drawing of win writes on pixel row y: both span the same columns and the
// row lies inside cover's straight sides, or among the rounded corners of an
// edge the two share (the same ring and the same shortened inside rows).
bool window_row_covered(const window_rec* win, const window_rec* cover, int32_t y) {
  // Different left or right edges rule a cover out at once, since part of win's row would then
  // stay visible.
  if (!cover || cover->created != -1 || cover->x0 != win->x0 || cover->x1 != win->x1) return false;
  if (y < cover->y0 || y > cover->y1) return false;
  // The rings' corners take up 7 rows at each end; between them a cover paints from edge to edge.
  // In its corner rows it leaves the pixels outside the curve alone, so those count only when win
  // has the same corner there.
  if (y >= cover->y0 + 7 && y <= cover->y1 - 7) return true;
  // A corner row: the same only when the other edge of neither is near.
  if (y < cover->y0 + 7) return cover->y0 == win->y0 && cover->y1 - y >= 7 && win->y1 - y >= 7;
  return cover->y1 == win->y1 && y - cover->y0 >= 7 && y - win->y0 >= 7;
}

// The last row of the run of rows from y that cover draws over (y - 1 when
// it does not draw over row y); its straight sides are passed at once.
int32_t covered_through(const window_rec* win, const window_rec* cover, int32_t y) {
  // With win on rows 100 to 300 and cover on 100 to 200, a start at row 100 gives 193: the shared
  // top corners count as covered, but cover's bottom corners, rows 194 to 200, do not.
  if (!window_row_covered(win, cover, y)) return y - 1;
  int32_t end = y;
  if (y >= cover->y0 + 7 && y <= cover->y1 - 7) end = cover->y1 - 7 < win->y1 ? cover->y1 - 7 : win->y1;
  while (end + 1 <= win->y1 && window_row_covered(win, cover, end + 1)) ++end;
  return end;
}

// Whether a and b's text rectangles together hold win's (the same clear made
// later by them).
bool window_cells_covered(const window_rec* win, const window_rec* a, const window_rec* b) {
  auto holds_columns = [win](const window_rec* c) {
    return c && c->created == -1 && c->col0 <= win->col0 && c->col1 >= win->col1;
  };
  auto holds_rows = [](const window_rec* c, int16_t r0, int16_t r1) { return c->row0 <= r0 && c->row1 >= r1; };
  // The covers count together only if each spans all of win's columns and they meet or overlap in
  // rows. A cell rectangle held only in part still needs its own clear.
  const bool ha = holds_columns(a), hb = holds_columns(b);
  if (ha && holds_rows(a, win->row0, win->row1)) return true;
  if (hb && holds_rows(b, win->row0, win->row1)) return true;
  if (!ha || !hb) return false;
  // One above the other with no row between them.
  if (a->row0 <= win->row0 && a->row1 >= b->row0 && b->row1 >= win->row1) return true;
  return b->row0 <= win->row0 && b->row1 >= a->row0 && a->row1 >= win->row1;
}

// The frame and inside of draw_window_frame, only on pixel rows first .. last,
// for a window without title band or title text.
void draw_window_frame_rows(window_rec* win, int32_t first, int32_t last) {
  uint8_t foreground = get_foreground();
  if (win->custom_colours) set_foreground(uint8_t(win->frame_colour));
  else set_colour(win->colour);

  const int32_t a = win->x0 + 2, b = win->x1 - 2, top = win->y0 + 2, bottom = win->y1 - 2;
  // The glyphs to forget are limited to the straight rows inside this run, as the corner rows are
  // not painted from edge to edge.
  const int32_t f0 = top + 4 > first ? top + 4 : first, f1 = bottom - 4 < last ? bottom - 4 : last;
  if (bottom - top >= 8 && f1 >= f0) forget_kept_glyphs_under(int16_t(a), int16_t(f0), int16_t(b), int16_t(f1));

  draw_ring_rows(win->x0, win->y0, win->x1, win->y1, outer_ring_points, first, last);
  draw_ring_rows(int16_t(win->x0 + 1), int16_t(win->y0 + 1), int16_t(win->x1 - 1), int16_t(win->y1 - 1),
                 inner_ring_points, first, last);

  // Only the drawn rows are clipped. top and bottom still go to draw_inside_rows unclipped, so the
  // corner insets fall where a full drawing puts them and the runs join without a seam.
  const int32_t r0 = top > first ? top : first, r1 = bottom < last ? bottom : last;
  if (win->custom_colours) {
    set_foreground(uint8_t(win->background));
    draw_inside_rows(a, b, top, bottom, r0, r1, false);
    set_foreground(foreground);
  } else {
    saved_colours keep = save_colours();
    draw_inside_rows(a, b, top, bottom, r0, r1, true);
    restore_colours(keep);
  }
}

}  // namespace

void draw_window_under(window_rec* win, const window_rec* a, const window_rec* b) {
  if (win->created != -1) return;
  // Title and scroll bars are not split into rows by draw_window_frame_rows, so such a window
  // takes the full drawing.
  if (win->style & (WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT | WINDOW_VSCROLL | WINDOW_HSCROLL)) {
    draw_window(win, -1);
    return;
  }
  saved_colours keep = save_colours();
  set_colour(win->colour);
  // The clear can be left out when a and b will clear the same cells themselves; otherwise cells
  // at win's rim would keep old text.
  if (!window_cells_covered(win, a, b)) clear_text_rect(win->col0, win->row0, win->col1, win->row1);
  // Every pixel of the inside is drawn over at once, by win's rows drawn
  // here or by a and b: the glyphs kept there are forgotten as a full
  // drawing forgets them, not painted by the first line that meets them.
  {
    const int32_t top = win->y0 + 2, bottom = win->y1 - 2;
    if (bottom - top >= 8)
      forget_kept_glyphs_under(int16_t(win->x0 + 2), int16_t(top + 4), int16_t(win->x1 - 2), int16_t(bottom - 4));
  }
  // Each run of rows that neither a nor b draws over.
  int32_t y = win->y0;
  // Example: win on rows 100 to 300, a on 100 to 200 and b on 201 to 300, with equal columns. a
  // covers 100 to 193 and b covers 208 to 300, so the single run drawn is 194 to 207, where the
  // rounded corners of a and b meet.
  while (y <= win->y1) {
    const int32_t through_a = covered_through(win, a, y), through_b = covered_through(win, b, y);
    if (through_a >= y || through_b >= y) {
      y = (through_a > through_b ? through_a : through_b) + 1;
      continue;
    }
    const int32_t first = y;
    while (y + 1 <= win->y1 && !window_row_covered(win, a, y + 1) && !window_row_covered(win, b, y + 1)) ++y;
    draw_window_frame_rows(win, first, y);
    ++y;
  }
  // Marked shown even if no row had to be drawn, because text operations on win depend on it.
  win->shown = -1;
  restore_colours(keep);
}

// A square-cornered form of the frame: two nested outlines and an erased client area. It leaves
// shown as it is, so it does not by itself let text be drawn.
void draw_window_plain_boxes(window_rec* win) {
  if (win->created != -1) return;
  saved_colours keep = save_colours();
  set_colour(win->colour);
  draw_frame(win->x0, win->y0, win->x1, win->y1, 1);
  draw_frame(int16_t(win->x0 + 1), int16_t(win->y0 + 1), int16_t(win->x1 - 1), int16_t(win->y1 - 1), 1);
  for (int32_t y = win->client_y0; y <= win->client_y1; ++y) erase_hline(win->client_x0, win->client_x1, int16_t(y));
  restore_colours(keep);
}

// --- title ---

void draw_window_title(window_rec* win, const char* title) {
  if (win->created != -1 || !title) return;
  // The title's colours are the body's reversed: background as the glyph colour on a ground of
  // frame_colour. The driver's background is left at the window's background on return; inside
  // draw_window the final restore_colours undoes that.
  set_background(uint8_t(win->frame_colour));
  draw_text_at(widen_text(title), int16_t(win->x0 + 8), int16_t(win->y0 + 3), uint8_t(win->background), 0);
  set_background(uint8_t(win->background));
}

void set_window_title(window_rec* win, const char* title, int16_t redraw) {
  // Sound form: a title longer than the buffer is cut, never copied past it.
  copy_dual_text_bounded(win->title, title, window_title_size);
  // draw_window_title tests created but not shown, so a redraw puts the title on the screen for a
  // hidden window too.
  if (redraw) draw_window_title(win, win->title);
}

// --- colours and modes ---

int16_t set_window_colour(window_rec* win, int16_t colour) {
  // A value outside 0 to 255 changes nothing, so a call with -1 simply reads the colour.
  if (colour >= 0 && colour <= 255) win->colour = colour;
  return win->colour;
}

int32_t set_window_background(window_rec* win, int32_t colour) { return win->background = colour; }

int32_t set_window_opaque_text(window_rec* win, int32_t on) { return win->opaque_text = on; }

void set_window_highlight(window_rec* win, int16_t frame_colour, int32_t background) {
  win->frame_colour = frame_colour;
  win->background = background;
  // Only the record changes here; the new colours appear at the next drawing. create_window turns
  // custom colours off again but keeps the two values.
  win->custom_colours = -1;
}

// --- text in the client area ---

void draw_window_text(window_rec* win, int16_t x, int16_t y, const char* text, int16_t max) {
  saved_colours keep = save_colours();
  set_colour(win->colour);
  if (can_draw_text(win) && text) {
    const char* wide;
    // max cuts 8-bit texts only; a 16-bit text is drawn whole. The 8-bit path copies at most 2047
    // characters into the static buffer and treats a negative max as 0.
    if (is_wide_text(text)) {
      wide = text;
    } else {
      static char cut[window_text_buffer_size];
      int32_t n = max < 0 ? 0 : max;
      if (n > window_text_buffer_size - 1) n = window_text_buffer_size - 1;
      copy_string_bounded(cut, text, n);
      cut[n] = 0;
      set_background(uint8_t(win->background));
      wide = widen_text(cut);
    }
    int16_t px = int16_t(x + win->client_x0), py = int16_t(y + win->client_y0);
    // The glyph colour comes from the foreground bits of the attribute here, while the field and
    // wrapped text functions use win->colour itself as the colour byte.
    uint8_t fg = attribute_foreground_byte(win->colour);
    if (win->opaque_text) draw_text_at(wide, px, py, fg, 0);
    else draw_text_transparent_at(wide, px, py, fg, 0);
    ++window_text_draw_count;
  }
  restore_colours(keep);
}

void draw_window_field_text(window_rec* win, int16_t x, int16_t y, const char* text, int16_t width, int16_t flags) {
  if (!can_draw_text(win) || !text) return;
  saved_colours keep = save_colours();
  uint8_t glyphs = uint8_t(win->colour), ground = uint8_t(win->background);
  if (flags & FIELD_INVERT) {
    uint8_t t = glyphs;
    glyphs = ground;
    ground = t;
  }
  int32_t text_width = get_text_length(text) * font_cell_width();
  int32_t px = x + win->client_x0, py = y + win->client_y0;
  int32_t shift = 0;
  // Only a text narrower than the field is aligned; one as wide or wider starts at the left edge
  // and is not cut. FIELD_RIGHT wins over FIELD_CENTRE.
  if (text_width < width) {
    int32_t spare = width - text_width;
    if (flags & FIELD_RIGHT) shift = spare;
    else if (flags & FIELD_CENTRE) shift = spare / 2;
    // The opaque form also paints the spare room on both sides, which removes a longer text drawn
    // there before. In a field 80 wide, a centred text 40 wide gets 20 pixels filled on each side.
    if (win->opaque_text) {
      set_background(ground);
      if (shift > 0) fill_rect(int16_t(px), int16_t(py), int16_t(shift), font_height());
      if (spare - shift > 0) fill_rect(int16_t(px + shift + text_width), int16_t(py), int16_t(spare - shift), font_height());
    }
  }
  set_background(ground);
  const char* wide = widen_text(text);
  if (win->opaque_text) draw_text_at(wide, int16_t(px + shift), int16_t(py), glyphs, 0);
  else draw_text_transparent_at(wide, int16_t(px + shift), int16_t(py), glyphs, 0);
  ++window_text_draw_count;
  restore_colours(keep);
}

void draw_window_centred_text(window_rec* win, int16_t y, const char* text, const font_query_rec* query) {
  font_select_rec* previous = nullptr;
  font_select_rec* font = query ? find_font_for_charset(query) : nullptr;
  bool switched = font != nullptr;
  // The font has to be selected before the text is measured, or the centring would use the
  // previous font's widths. The previous one is kept and put back at the end, and only if a switch
  // took place.
  if (switched) previous = select_font(font);
  saved_colours keep = save_colours();
  set_colour(win->colour);
  if (can_draw_text(win) && text) {
    // For a client area from 12 to 107 and a text 40 wide this gives 47 - 20 = 27, so drawing
    // starts at 39.
    int32_t x = (win->client_x1 - win->client_x0) / 2 - get_text_pixel_width(text) / 2;
    int16_t px = int16_t(x + win->client_x0), py = int16_t(y + win->client_y0);
    uint8_t fg = attribute_foreground_byte(win->colour);
    if (is_wide_text(text)) draw_text_at(text, px, py, fg, 0);
    else draw_text_transparent_at(widen_text(text), px, py, fg, 0);
  }
  restore_colours(keep);
  if (switched) restore_font(previous);
}

void draw_window_centred_text_in_colour(window_rec* win, int16_t y, const char* text, const font_query_rec* query) {
  font_select_rec* font = query ? find_font_for_charset(query) : nullptr;
  // Unlike in draw_window_centred_text, the font found for the query stays selected after the
  // return, even when nothing is drawn.
  if (font) select_font(font);
  if (!can_draw_text(win) || !text) return;
  int32_t x = (win->client_x1 - win->client_x0) / 2 - get_text_pixel_width(text) / 2;
  int16_t px = int16_t(x + win->client_x0), py = int16_t(y + win->client_y0);
  if (is_wide_text(text)) draw_text_at(text, px, py, uint8_t(win->colour), 0);
  else draw_text_transparent_at(widen_text(text), px, py, uint8_t(win->colour), 0);
}

int16_t draw_window_wrapped_text(window_rec* win, int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                 int16_t flags) {
  if (!can_draw_text(win) || !text) return 0;
  static char16_t units[widen_buffer_units];
  int32_t length = wide_units_of(text, units, widen_buffer_units);
  int16_t cell = font_cell_width(), height = font_height();
  int32_t top = y + win->client_y0, left = x + win->client_x0;
  // A line starts only if its bottom stays below top + h: with a font height of 14, h = 43 holds
  // three lines but h = 42 only two.
  int32_t limit = top + h - height;
  int32_t per_line = w / cell;
  saved_colours keep = save_colours();
  uint8_t ground = uint8_t(win->background);
  set_background(ground);
  int32_t pos = 0, row = top;
  // Sound form: with no room for one character nothing is drawn (the loop would not advance).
  while (per_line > 0 && pos < length && row < limit) {
    int32_t end;
    if (length - pos < per_line) {
      end = length;
    } else if (flags & 1) {
      end = pos + per_line;
    } else {
      // Starts at the unit just after a full line and walks back to a space. With 10 characters
      // per line, SPINDLE LOAD HIGH backs up from 10 to 7, which gives SPINDLE and then LOAD HIGH.
      end = pos + per_line;
      while (end > pos && units[end] != u' ') --end;
      // Mended: a word longer than the line breaks at the line width instead
      // of stalling (which hid the rest of the text).
      if (end == pos) end = pos + per_line;
    }
    static char line[2 * widen_buffer_units + 4];
    make_wide_text(line, units + pos, end - pos);
    if (win->opaque_text) {
      draw_text_at(line, int16_t(left), int16_t(row), uint8_t(win->colour), 0);
      int32_t used = (end - pos) * cell;
      if (used < w) fill_rect(int16_t(left + used), int16_t(row), int16_t(w - used), height);
    } else {
      draw_text_transparent_at(line, int16_t(left), int16_t(row), uint8_t(win->colour), 0);
    }
    // The space at a break is dropped so that the next line does not start with it.
    pos = (end < length && units[end] == u' ') ? end + 1 : end;
    row += height;
  }
  // For opaque text, the rest of the box below the last line is filled too, unless flag 4 asks to
  // leave it.
  if (win->opaque_text && !(flags & 4) && row < top + h) fill_rect(int16_t(left), int16_t(row), w, int16_t(top + h - row));
  restore_colours(keep);
  // The height used by the drawn lines, so a caller can continue below them: two lines of 14
  // return 28.
  return int16_t(row - top);
}

void clear_window_cells(window_rec* win, int16_t x, int16_t y, int16_t cells) {
  if (!can_draw_text(win)) return;
  window_cell_clear_count += cells;
  saved_colours keep = save_colours();
  int32_t x0 = x + win->client_x0, y0 = y + win->client_y0;
  int32_t x1 = x0 + cells * font_cell_width() - 1, y1 = y0 + font_height();
  // Custom colours fill with the foreground set to the window's background; without them the
  // background of the colour attribute does the clearing.
  if (win->custom_colours) {
    set_foreground(uint8_t(win->background));
    fill_rect_foreground(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
  } else {
    set_colour(win->colour);
    clear_area(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
  }
  restore_colours(keep);
}

// --- graphics in the client area ---

void draw_window_box(window_rec* win, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t filled) {
  // The box, line and pixel functions set the foreground and do not put it back, so it stays at
  // the window's colour after the call.
  set_foreground(uint8_t(win->colour));
  int16_t ax0 = int16_t(x0 + win->client_x0), ay0 = int16_t(y0 + win->client_y0);
  int16_t ax1 = int16_t(x1 + win->client_x0), ay1 = int16_t(y1 + win->client_y0);
  draw_line(ax0, ay0, ax1, ay0);
  draw_line(ax1, ay0, ax1, ay1);
  draw_line(ax1, ay1, ax0, ay1);
  draw_line(ax0, ay1, ax0, ay0);
  // Only bit 0 of filled counts here. The loop stops above ay1 because the outline has drawn that
  // row already.
  if (filled & 1)
    for (int32_t y = ay0; y < ay1; ++y) draw_line(ax0, int16_t(y), ax1, int16_t(y));
}

void draw_window_line(window_rec* win, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  set_foreground(uint8_t(win->colour));
  draw_line(int16_t(x0 + win->client_x0), int16_t(y0 + win->client_y0), int16_t(x1 + win->client_x0),
            int16_t(y1 + win->client_y0));
}

void set_window_pixel(window_rec* win, int16_t x, int16_t y) {
  set_foreground(uint8_t(win->colour));
  set_pixel(int16_t(x + win->client_x0), int16_t(y + win->client_y0));
}

void draw_window_bitmap(window_rec* win, const uint8_t* bitmap, int16_t x, int16_t y) {
  if (!can_draw_text(win) || !bitmap) return;
  int32_t bx = x + win->client_x0;
  // Moves the bitmap right to the next multiple of 8: 12 becomes 16, while 16 stays.
  if (bx % 8) bx += 8 - bx % 8;
  int32_t by = y + win->client_y0;
  // Only the top left corner is tested against the client area; the bitmap's own size plays no
  // part.
  if (bx < win->client_x1 && by < win->client_y1) draw_bitmap(int16_t(bx), int16_t(by), bitmap);
}

void draw_window_image(window_rec* win, const uint8_t* image, size_t size, int16_t x, int16_t y, int16_t transparent) {
  if (!image) return;
  draw_bmp_image(int16_t(x + win->client_x0), int16_t(y + win->client_y0), image, size, transparent);
}

// --- scroll bars ---

void set_window_scroll_range(window_rec* win, int32_t first, int32_t last, int16_t which, int16_t draw) {
  // An empty or reversed range is refused, which also keeps the division by n below from meeting
  // zero.
  if (win->created != -1 || first >= last) return;
  int64_t n = int64_t(last) - first;
  if (which == WINDOW_VSCROLL && (win->style & WINDOW_VSCROLL)) {
    scroll_bar_rec& b = win->vbar;
    b.first = first;
    b.last = last;
    b.thumb_x0 = int16_t(b.track_x0 + 2);
    b.thumb_y0 = int16_t(b.track_y0 + 2);
    b.thumb_x1 = int16_t(b.track_x1 - 2);
    // Pixels per unit of the range, rounded down, and also the thumb's height. A track from 29 to
    // 133 has 100 usable pixels, so a range of 0 to 10 gives a step of 10. A range with more units
    // than pixels gives 0, and the thumb then stays at the start.
    b.step = int32_t((b.track_y1 - b.track_y0 - 4) / n);
    b.thumb_y1 = int16_t(b.thumb_y0 + b.step);
    if (draw) draw_scroll_bar(&b, WINDOW_VSCROLL);
  } else if (which == WINDOW_HSCROLL && (win->style & WINDOW_HSCROLL)) {
    scroll_bar_rec& b = win->hbar;
    b.first = first;
    b.last = last;
    b.thumb_x0 = int16_t(b.track_x0 + 2);
    b.thumb_y0 = int16_t(b.track_y0 + 2);
    b.step = int32_t((b.track_x1 - b.track_x0 - 4) / n);
    b.thumb_x1 = int16_t(b.thumb_x0 + b.step);
    b.thumb_y1 = int16_t(b.track_y1 - 2);
    if (draw) draw_scroll_bar(&b, WINDOW_HSCROLL);
  }
}

void set_window_scroll_position(window_rec* win, int16_t which, int32_t position, int16_t draw) {
  if (win->created != -1 || position < 0) return;
  scroll_bar_rec* b = which == WINDOW_VSCROLL ? &win->vbar : which == WINDOW_HSCROLL ? &win->hbar : nullptr;
  // A position outside the range is ignored, not clamped, so the thumb keeps its last place.
  if (!b || position < b->first || position > b->last) return;
  // With a step of 10 and a range from 0, position 3 moves the thumb 30 pixels. The product is
  // formed in 64 bits before it is narrowed.
  b->thumb_offset = int32_t((int64_t(position) - b->first) * b->step);
  if (draw) draw_scroll_bar(b, which);
}

void draw_scroll_bar(const scroll_bar_rec* bar, int16_t which) {
  saved_colours keep = save_colours();
  set_colour(scroll_track_colour);
  // Repaints the whole inside of the track, within its border, which removes the thumb from its
  // old place before it is drawn at the new offset.
  for (int32_t x = bar->track_x0 + 1; x <= bar->track_x1 - 1; ++x)
    draw_line(int16_t(x), int16_t(bar->track_y0 + 1), int16_t(x), int16_t(bar->track_y1 - 1));
  int32_t dx = which == WINDOW_HSCROLL ? bar->thumb_offset : 0;
  int32_t dy = which == WINDOW_VSCROLL ? bar->thumb_offset : 0;
  draw_box(int16_t(bar->thumb_x0 + dx), int16_t(bar->thumb_y0 + dy), int16_t(bar->thumb_x1 + dx),
           int16_t(bar->thumb_y1 + dy), -1);
  restore_colours(keep);
}

void draw_window_scroll_bars(window_rec* win) {
  if (win->style & WINDOW_VSCROLL) {
    const scroll_bar_rec& b = win->vbar;
    draw_box(b.track_x0, b.track_y0, b.track_x1, b.track_y1, 0);
    // The arrow boxes share an edge with the track and reach 9 pixels beyond it, into the room
    // that set_window_rect kept free.
    draw_box(b.track_x0, int16_t(b.track_y0 - 9), b.track_x1, b.track_y0, 0);
    draw_box(b.track_x0, b.track_y1, b.track_x1, int16_t(b.track_y1 + 9), 0);
    draw_scroll_arrow(int16_t(b.track_x0 + 1), int16_t(b.track_y0 - 9), 1);
    draw_scroll_arrow(int16_t(b.track_x0 + 1), b.track_y1, 2);
    draw_scroll_bar(&b, WINDOW_VSCROLL);
  }
  if (win->style & WINDOW_HSCROLL) {
    const scroll_bar_rec& b = win->hbar;
    draw_box(b.track_x0, b.track_y0, b.track_x1, b.track_y1, 0);
    draw_box(int16_t(b.track_x0 - 9), b.track_y0, b.track_x0, b.track_y1, 0);
    draw_box(int16_t(b.track_x1 + 9), b.track_y0, b.track_x1, b.track_y1, 0);
    draw_scroll_arrow(int16_t(b.track_x0 - 9), b.track_y0, 3);
    draw_scroll_arrow(b.track_x1, b.track_y0, 4);
    draw_scroll_bar(&b, WINDOW_HSCROLL);
  }
}

// Each arrow is a single pixel at the tip and three lines of 3, 5 and 7 pixels behind it. For the
// up arrow the tip is at y + 3 and the widest line at y + 6. Any other kind draws nothing.
void draw_scroll_arrow(int16_t x, int16_t y, int16_t kind) {
  saved_colours keep = save_colours();
  set_colour(scroll_box_colour);
  switch (kind) {
    case 1:  // up
      set_pixel(int16_t(x + 4), int16_t(y + 3));
      for (int i = 1; i <= 3; ++i) draw_hline(int16_t(x + 4 - i), int16_t(x + 4 + i), int16_t(y + 3 + i));
      break;
    case 2:  // down
      set_pixel(int16_t(x + 4), int16_t(y + 6));
      for (int i = 1; i <= 3; ++i) draw_hline(int16_t(x + 4 - i), int16_t(x + 4 + i), int16_t(y + 6 - i));
      break;
    case 3:  // left
      set_pixel(int16_t(x + 3), int16_t(y + 5));
      for (int i = 1; i <= 3; ++i) draw_vline(int16_t(x + 3 + i), int16_t(y + 5 - i), int16_t(y + 5 + i));
      break;
    case 4:  // right
      set_pixel(int16_t(x + 6), int16_t(y + 5));
      for (int i = 1; i <= 3; ++i) draw_vline(int16_t(x + 6 - i), int16_t(y + 5 - i), int16_t(y + 5 + i));
      break;
    default:
      break;
  }
  restore_colours(keep);
}

void draw_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t fill) {
  saved_colours keep = save_colours();
  set_colour(scroll_box_colour);
  draw_line(x0, y0, x1, y0);
  draw_line(x1, y0, x1, y1);
  draw_line(x1, y1, x0, y1);
  draw_line(x0, y1, x0, y0);
  // Fill has to be exactly -1; any other value, 1 included, draws the outline alone.
  if (fill == -1)
    for (int32_t y = y0; y < y1; ++y) draw_line(x0, int16_t(y), x1, int16_t(y));
  restore_colours(keep);
}

// Clears only the two counters; the windows keep their own state in their records.
void reset_window_widget_words() {
  window_text_draw_count = 0;
  window_cell_clear_count = 0;
}
