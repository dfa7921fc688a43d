// The frame-buffer driver's operations: text planes and cursor, glyph
// output, lines, pixels, fills, markers, planar bitmaps and 8-bit BMP
// pictures, each reporting its changed rectangle to show_screen_rect. Runs on
// the CNC thread; owns `frame_buffer`, the text planes and the host text map.
//
// Sound form: every pixel and every cell is clipped to the screen and the
// planes, so no coordinate can make an operation write outside them, and
// every rectangle reported to the window lies on the screen. Every operation
// writes both pixel arrays (the window copy and `frame_buffer`), so the
// overlay saves, which read `frame_buffer`, keep the text under a popup.
#include "screen/frame_buffer_driver.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "config.h"
#include "diagnostics/text_trace.h"
#include "emulator/screen_output.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"

alignas(16) uint8_t frame_buffer[1024 * 768];
uint8_t text_char_plane[text_plane_size];
uint8_t text_attr_plane[text_plane_size];
int32_t text_char_cursor;
int32_t text_attr_cursor;
int16_t input_cursor_column;
int16_t input_cursor_row;
uint8_t screen_first_open = 1;
int16_t host_column_count;
uint8_t screen_option_byte;
bool glyph_deferral_on;
int32_t deferred_glyph_tick;
char screen_text_map[54][128];

namespace {

// Single-character buffer of the fallback path: mark, character, 0 word.
alignas(2) char single_char_text[6];

graphics_driver_rec& rec() { return current_graphics_driver ? *current_graphics_driver : frame_buffer_driver; }

bool on_screen(int32_t x, int32_t y) { return x >= 0 && x < screen_width && y >= 0 && y < screen_height; }

// A batch of drawing reports the box around everything it changed to the
// window once, at its end, instead of one rectangle an operation: the window
// copies its pixels from the same buffer either way, and a replay of the
// graphics ring draws thousands of short lines and markers a second.
int32_t mark_batch_depth;
int32_t mark_batch_x0, mark_batch_y0, mark_batch_x1, mark_batch_y1;  // end exclusive; empty when x1 <= x0

// --- deferred glyphs ---
// On the CNC thread an opaque glyph wholly on the screen is not painted at
// once: its rows are kept in a list and painted when anything else is about
// to touch its pixels, before the thread sleeps and at the first pass of a
// tick. A glyph drawn again at the same place with the same box replaces the
// kept one, so a window that is drawn again several times within a tick (the
// program view, once per block of a run) is painted once. Everything else a
// glyph does (text map, text cursor) happens at once.
constexpr int pending_glyph_limit = 4096;
constexpr int pending_glyph_rows = 20;  // the tallest built-in font
constexpr int pending_slot_count = 8192;  // power of two, twice the list
struct pending_glyph_rec {
  int16_t x, y;         // absolute pixel position
  uint8_t pixels;       // pixels written a row
  uint8_t width;        // reported width
  uint8_t height;
  uint8_t set_colour, clear_colour;
  uint8_t live;         // 0 once a later glyph in the same box replaced it
  const uint8_t* glyph;  // the font's rows, two bytes each (fonts are painted out before they change)
};
pending_glyph_rec pending_glyphs[pending_glyph_limit];
int32_t pending_glyph_count;
// Counts every change of the list's entries (a glyph kept, the list painted,
// compacted or glyphs forgotten): while it stands, the list is as it was.
uint32_t pending_glyph_generation;
int16_t pending_slots[pending_slot_count];  // list index + 1 of the glyph at a place, 0 free
int32_t pending_x0, pending_y0, pending_x1, pending_y1;  // bounds of the kept glyphs, end exclusive

uint32_t pending_slot_of(int32_t x, int32_t y) {
  uint32_t k = uint32_t(y) * 1024u + uint32_t(x);
  return (k * 2654435761u) >> 19 & (pending_slot_count - 1);
}


// Glyphs of the 8 x 14 font at text cells (all text drawn at the text
// cursor in that font, the program view's lines among it) are kept in a grid
// of cells instead of the list: keeping one stores its eight-pixel rows and
// colours in its cell, where a later glyph simply takes its place, and the
// painting writes each row as one eight-byte word. The list's glyphs are
// painted before the cells' at a flush; a list glyph about to be kept over a
// kept cell has everything painted first, so the order stays that of the
// drawing.
constexpr int cell_grid_columns = 128, cell_grid_rows = 54;
struct pending_cell_rec {
  uint8_t rows[14];  // the glyph's eight pixels a row, leftmost in bit 7
  uint8_t set_colour, clear_colour;
};
pending_cell_rec pending_cells[cell_grid_rows][cell_grid_columns];
uint64_t pending_cell_bits[cell_grid_rows][cell_grid_columns / 64];  // the cells kept
int32_t pending_cell_count;
// Counts every cell kept and every run kept: while it stands, no cell bit
// has been set.
uint32_t cell_bits_generation;
// A box (end exclusive) found to have no kept cell or run under it, at
// cell_bits_generation clear_box_generation: a text's glyphs drawn one by
// one inside it need not look again. Empty when x1 <= x0.
int32_t clear_box_x0, clear_box_y0, clear_box_x1, clear_box_y1;
uint32_t clear_box_generation;

// A row of such glyphs handed over as one run (the program view's lines) is
// kept whole: its codes, colours and font, in the order the runs came. A
// later run from the same cell that covers at least as many cells replaces
// it, so a view drawn again for every block of a run is expanded into pixels
// once, when the kept glyphs are painted. The text map and the text cursor
// move at once, as for any glyph. Kept cells under a new run never show and
// are dropped; the runs are painted after the list and before the cells, and
// a list glyph about to be kept over a run has everything painted first.
constexpr int kept_run_limit = 512;
constexpr int kept_run_cells = 128;
struct kept_run_rec {
  int16_t x, y;    // absolute pixel position of the first cell
  int16_t count;   // cells
  uint8_t colour, background;
  bool live;       // false once a later run from the same cell replaced it
  uint16_t first_code;    // the font's first code
  const uint8_t* glyphs;  // the font's glyphs (2 + 2 * 14 bytes each)
  uint16_t codes[kept_run_cells];
  uint8_t inverse[kept_run_cells];
};
kept_run_rec kept_runs[kept_run_limit];
int32_t kept_run_count;
int16_t kept_run_at[cell_grid_rows][cell_grid_columns];   // index + 1 of the newest run from a cell, 0 none
uint64_t kept_run_bits[cell_grid_rows][cell_grid_columns / 64];  // cells under a kept run

// A box of text cells whose painting is owed: a window drawn again on every
// pass of a run (the program view's lines) keeps what it would draw and lets
// the driver call pay when the box is to be painted: before anything else is
// drawn over it or its text map is written, and wherever the kept glyphs are
// painted. A later owed paint of a box that covers this one replaces it. pay
// runs with the driver's record, font and glyph-run state as they were when
// the paint was owed; the cursor and everything else come back afterwards.
struct owed_text_paint_rec {
  void (*pay)() = nullptr;  // none: nothing is owed
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // absolute pixels, end exclusive
  graphics_driver_rec driver{};
  font_select_rec* font = nullptr;
  int32_t run_next_x = -1, run_y = -1, run_col = 0;
};
owed_text_paint_rec owed_paint;

bool glyphs_pending() {
  return pending_glyph_count != 0 || pending_cell_count != 0 || kept_run_count != 0 || owed_paint.pay != nullptr;
}

// Pays the owed paint when the box (absolute pixels, end exclusive) meets it.
void pay_owed_under(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (owed_paint.pay != nullptr && x1 > owed_paint.x0 && x0 < owed_paint.x1 && y1 > owed_paint.y0 &&
      y0 < owed_paint.y1)
    fb_pay_owed_text_paint();
}

// The bits of columns [from, to) of a grid row that fall in its word w.
uint64_t column_bits(int32_t from, int32_t to, int32_t w) {
  const int32_t lo = from > 64 * w ? from - 64 * w : 0, hi = to < 64 * (w + 1) ? to - 64 * w : 64;
  if (hi <= lo) return 0;
  const uint64_t upto = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
  return upto & ~((uint64_t(1) << lo) - 1);
}


// Widens the bounds of what is kept by a box (end exclusive).
void grow_pending_bounds(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!glyphs_pending()) {
    pending_x0 = x0, pending_y0 = y0, pending_x1 = x1, pending_y1 = y1;
    return;
  }
  if (x0 < pending_x0) pending_x0 = x0;
  if (y0 < pending_y0) pending_y0 = y0;
  if (x1 > pending_x1) pending_x1 = x1;
  if (y1 > pending_y1) pending_y1 = y1;
}

bool fits_cell_grid(int32_t x, int32_t y, int32_t pixels, int32_t width, int32_t height) {
  return pixels == 8 && width == 8 && height == 14 && (x & 7) == 0 && y % 14 == 0 && x + 8 <= 1024 &&
         y + 14 <= cell_grid_rows * 14;
}

void keep_cell(int32_t x, int32_t y, const uint8_t* glyph, uint8_t set_colour, uint8_t clear_colour) {
  pay_owed_under(x, y, x + 8, y + 14);
  const int32_t column = x >> 3, row = y / 14;
  pending_cell_rec& c = pending_cells[row][column];
  for (int32_t r = 0; r < 14; ++r) c.rows[r] = glyph[2 * r];
  c.set_colour = set_colour;
  c.clear_colour = clear_colour;
  uint64_t& bits = pending_cell_bits[row][column >> 6];
  const uint64_t bit = uint64_t(1) << (column & 63);
  if (bits & bit) return;  // the older glyph of the cell would never show
  grow_pending_bounds(x, y, x + 8, y + 14);
  bits |= bit;
  ++pending_cell_count;
  ++cell_bits_generation;
}

// True when a kept cell or a kept run lies under the box (end exclusive).
bool cells_under(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (pending_cell_count == 0 && kept_run_count == 0) return false;
  const int32_t row1 = (y1 - 1) / 14 < cell_grid_rows - 1 ? (y1 - 1) / 14 : cell_grid_rows - 1;
  const int32_t column1 = (x1 - 1) >> 3 < cell_grid_columns - 1 ? (x1 - 1) >> 3 : cell_grid_columns - 1;
  const int32_t column0 = x0 >> 3;
  if (column1 < column0) return false;
  // A word of a row's bits at a time: the columns column0..column1 of each.
  for (int32_t row = y0 / 14; row <= row1; ++row)
    for (int32_t w = column0 >> 6; w <= column1 >> 6; ++w)
      if ((pending_cell_bits[row][w] | kept_run_bits[row][w]) & column_bits(column0, column1 + 1, w)) return true;
  return false;
}

// Eight pixels of a row byte: 0xFF in each byte whose pixel is set.
struct row_expansion {
  uint64_t masks[256];
  constexpr row_expansion() : masks() {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b >> (7 - i) & 1) masks[b] |= uint64_t(0xFF) << (8 * i);
  }
};
constexpr row_expansion row_masks{};

// A kept glyph's rows, eight pixels at a time through the row masks.
void paint_glyph_rows(const pending_glyph_rec& g) {
  const uint64_t set = uint64_t(g.set_colour) * 0x0101010101010101u;
  const uint64_t clear = uint64_t(g.clear_colour) * 0x0101010101010101u;
  for (int32_t r = 0; r < g.height; ++r) {
    // Bits past the glyph's pixels are never copied.
    const uint64_t left = row_masks.masks[g.glyph[2 * r]], right = row_masks.masks[g.glyph[2 * r + 1]];
    uint64_t row[2] = {(set & left) | (clear & ~left), (set & right) | (clear & ~right)};
    std::memcpy(frame_buffer + (g.y + r) * 1024 + g.x, row, size_t(g.pixels));
    std::memcpy(frame_buffer_shadow + (g.y + r) * 1024 + g.x, row, size_t(g.pixels));
  }
}

void paint_cell(int32_t column, int32_t row) {
  const pending_cell_rec& c = pending_cells[row][column];
  const uint64_t set = uint64_t(c.set_colour) * 0x0101010101010101u;
  const uint64_t clear = uint64_t(c.clear_colour) * 0x0101010101010101u;
  const int32_t at = row * 14 * 1024 + column * 8;
  for (int32_t r = 0; r < 14; ++r) {
    const uint64_t mask = row_masks.masks[c.rows[r]];
    const uint64_t pixels = (set & mask) | (clear & ~mask);
    std::memcpy(frame_buffer + at + r * 1024, &pixels, 8);
    std::memcpy(frame_buffer_shadow + at + r * 1024, &pixels, 8);
  }
}

void mark(int32_t x, int32_t y, int32_t w, int32_t h);

// Paints the kept cells row by row; each run of neighbouring cells is
// reported to the window as one box.
void flush_cells() {
  if (pending_cell_count == 0) return;
  pending_cell_count = 0;
  for (int32_t row = 0; row < cell_grid_rows; ++row) {
    int32_t run_start = -1;
    for (int32_t column = 0; column <= cell_grid_columns; ++column) {
      const bool kept = column < cell_grid_columns && (pending_cell_bits[row][column >> 6] >> (column & 63) & 1);
      if (kept) {
        paint_cell(column, row);
        if (run_start < 0) run_start = column;
      } else if (run_start >= 0) {
        mark(run_start * 8, row * 14, (column - run_start) * 8, 14);
        run_start = -1;
      }
    }
    pending_cell_bits[row][0] = pending_cell_bits[row][1] = 0;
  }
}

// Paints the live runs in the order they were kept, each reported to the
// window as one box, and forgets them all.
void flush_runs() {
  if (kept_run_count == 0) return;
  const int32_t count = kept_run_count;
  kept_run_count = 0;
  for (int32_t k = 0; k < count; ++k) {
    const kept_run_rec& r = kept_runs[k];
    const int32_t row = r.y / 14, column0 = r.x >> 3;
    kept_run_at[row][column0] = 0;
    for (int32_t w = 0; w < cell_grid_columns / 64; ++w)
      kept_run_bits[row][w] &= ~column_bits(column0, column0 + r.count, w);
    if (!r.live) continue;
    for (int32_t i = 0; i < r.count; ++i) {
      const uint8_t* glyph = r.glyphs + size_t(r.codes[i] - r.first_code) * size_t(2 * 14 + 2) + 2;
      const uint8_t set_colour = r.inverse[i] ? r.background : r.colour;
      const uint8_t clear_colour = r.inverse[i] ? r.colour : r.background;
      const uint64_t set = uint64_t(set_colour) * 0x0101010101010101u;
      const uint64_t clear = uint64_t(clear_colour) * 0x0101010101010101u;
      const int32_t at = r.y * 1024 + r.x + 8 * i;
      for (int32_t y = 0; y < 14; ++y) {
        const uint64_t mask = row_masks.masks[glyph[2 * y]];
        const uint64_t pixels = (set & mask) | (clear & ~mask);
        std::memcpy(frame_buffer + at + y * 1024, &pixels, 8);
        std::memcpy(frame_buffer_shadow + at + y * 1024, &pixels, 8);
      }
    }
    mark(r.x, r.y, 8 * r.count, 14);
  }
}

// A full run list drops the runs that were replaced; it is painted when
// most of it still shows.
void make_room_for_run() {
  int32_t n = 0;
  for (int32_t k = 0; k < kept_run_count; ++k) {
    const kept_run_rec& r = kept_runs[k];
    kept_run_at[r.y / 14][r.x >> 3] = 0;
    if (!r.live) continue;
    if (n != k) kept_runs[n] = r;
    kept_run_at[r.y / 14][r.x >> 3] = int16_t(n + 1);
    ++n;
  }
  kept_run_count = n;
  if (n > kept_run_limit / 2) flush_deferred_glyphs();
}

// Keeps a run of count glyphs of the 8 x 14 font at (x, y), a text cell:
// every code lies in the font and the run ends inside the grid's row.
void keep_run(int32_t x, int32_t y, const uint16_t* codes, const uint8_t* inverse, int16_t count, uint8_t colour,
              uint8_t background, const font_select_rec* font) {
  pay_owed_under(x, y, x + 8 * count, y + 14);
  if (kept_run_count == kept_run_limit) make_room_for_run();
  const int32_t row = y / 14, column0 = x >> 3;
  if (const int16_t old = kept_run_at[row][column0]; old != 0 && kept_runs[old - 1].count <= count)
    kept_runs[old - 1].live = false;  // painted wholly over: it would never show
  for (int32_t w = 0; w < cell_grid_columns / 64; ++w) {
    const uint64_t under = column_bits(column0, column0 + count, w);
    if (const uint64_t older = pending_cell_bits[row][w] & under; older != 0) {  // older cells never show
      pending_cell_bits[row][w] &= ~older;
      pending_cell_count -= __builtin_popcountll(older);
    }
    kept_run_bits[row][w] |= under;
    ++cell_bits_generation;
  }
  grow_pending_bounds(x, y, x + 8 * count, y + 14);
  kept_run_rec& r = kept_runs[kept_run_count];
  r.x = int16_t(x), r.y = int16_t(y), r.count = count;
  r.colour = colour, r.background = background;
  r.live = true;
  r.first_code = uint16_t(font->first_code);
  r.glyphs = font->glyphs;
  std::memcpy(r.codes, codes, size_t(count) * sizeof codes[0]);
  std::memcpy(r.inverse, inverse, size_t(count));
  ++kept_run_count;
  kept_run_at[row][column0] = int16_t(kept_run_count);
}

// The slot of the newest kept glyph at (x, y), or the free slot for it.
uint32_t find_pending_slot(int32_t x, int32_t y) {
  uint32_t slot = pending_slot_of(x, y);
  while (pending_slots[slot] != 0) {
    const pending_glyph_rec& old = pending_glyphs[pending_slots[slot] - 1];
    if (old.x == x && old.y == y) break;
    slot = (slot + 1) & (pending_slot_count - 1);
  }
  return slot;
}

// A full list drops the glyphs that were replaced; it is painted only when
// most of it still shows.
void make_room_for_glyph() {
  ++pending_glyph_generation;
  int32_t n = 0;
  for (int32_t i = 0; i < pending_glyph_count; ++i)
    if (pending_glyphs[i].live) pending_glyphs[n++] = pending_glyphs[i];
  pending_glyph_count = n;
  std::memset(pending_slots, 0, sizeof pending_slots);
  for (int32_t i = 0; i < n; ++i) pending_slots[find_pending_slot(pending_glyphs[i].x, pending_glyphs[i].y)] = int16_t(i + 1);
  if (n > pending_glyph_limit / 2) flush_deferred_glyphs();
}

void keep_glyph(const pending_glyph_rec& g) {
  pay_owed_under(g.x, g.y, g.x + g.pixels, g.y + g.height);
  ++pending_glyph_generation;
  if (pending_glyph_count == pending_glyph_limit) make_room_for_glyph();
  uint32_t slot = pending_slot_of(g.x, g.y);
  while (pending_slots[slot] != 0) {
    pending_glyph_rec& old = pending_glyphs[pending_slots[slot] - 1];
    if (old.x == g.x && old.y == g.y) {
      // The same box painted wholly again: the older glyph would never show.
      if (old.pixels == g.pixels && old.height == g.height) old.live = 0;
      break;
    }
    slot = (slot + 1) & (pending_slot_count - 1);
  }
  grow_pending_bounds(g.x, g.y, g.x + g.pixels, g.y + g.height);
  pending_glyphs[pending_glyph_count] = g;
  pending_glyphs[pending_glyph_count].live = 1;
  ++pending_glyph_count;
  pending_slots[slot] = int16_t(pending_glyph_count);
}

// True when the rectangle (end exclusive) meets the bounds of what is kept.
bool meets_kept(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!glyphs_pending()) return false;
  return !(x1 <= pending_x0 || x0 >= pending_x1 || y1 <= pending_y0 || y0 >= pending_y1);
}

// Paints the kept glyphs when the rectangle (end exclusive) meets them.
void flush_glyphs_under(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (meets_kept(x0, y0, x1, y1)) flush_deferred_glyphs();
}

// True when the rectangle (end exclusive) lies wholly on the screen and meets
// nothing kept: its pixels can be written directly, with no clip and no
// check of the kept glyphs a pixel.
bool free_on_screen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x0 >= 0 && y0 >= 0 && x1 <= screen_width && y1 <= screen_height && !meets_kept(x0, y0, x1, y1);
}

// One pixel written, or toggled between fg and bg, with no clip: the caller
// made sure of the screen and the kept glyphs for the whole shape.
inline void put_free(int32_t x, int32_t y, uint8_t colour) {
  frame_buffer[y * 1024 + x] = colour;
  frame_buffer_shadow[y * 1024 + x] = colour;
}
inline void toggle_free(int32_t x, int32_t y, uint8_t fg, uint8_t bg) {
  put_free(x, y, frame_buffer[y * 1024 + x] == fg ? bg : fg);
}

void mark(int32_t x, int32_t y, int32_t w, int32_t h);

void plot(int32_t x, int32_t y, uint8_t colour) {
  if (!on_screen(x, y)) return;
  flush_glyphs_under(x, y, x + 1, y + 1);
  frame_buffer[y * 1024 + x] = colour;
  frame_buffer_shadow[y * 1024 + x] = colour;
}

// Reports a rectangle, clipped to the screen, to the window; inside a batch
// it only widens the batch's box.
void mark(int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int32_t x1 = x + w > screen_width ? screen_width : x + w;
  int32_t y1 = y + h > screen_height ? screen_height : y + h;
  if (x1 <= x0 || y1 <= y0) return;
  if (mark_batch_depth > 0) {
    if (mark_batch_x1 <= mark_batch_x0) {
      mark_batch_x0 = x0, mark_batch_y0 = y0, mark_batch_x1 = x1, mark_batch_y1 = y1;
      return;
    }
    if (x0 < mark_batch_x0) mark_batch_x0 = x0;
    if (y0 < mark_batch_y0) mark_batch_y0 = y0;
    if (x1 > mark_batch_x1) mark_batch_x1 = x1;
    if (y1 > mark_batch_y1) mark_batch_y1 = y1;
    return;
  }
  show_screen_rect(int16_t(x0), int16_t(y0), int16_t(x1 - x0), int16_t(y1 - y0));
}

// --- host text map ---
void map_put(int32_t col, int32_t row, char ch) {
  if (col < 0 || col >= 128 || row < 0 || row >= 54) return;
  pay_owed_under(col * 8, row * 14, col * 8 + 8, row * 14 + 14);
  std::atomic_ref<char>(screen_text_map[row][col]).store(ch, std::memory_order_relaxed);
}
void map_put_offset(int32_t offset, char ch) { map_put(offset % 128, offset / 128, ch); }
char map_char_of_code(uint16_t code) {
  if (code < 32) return ' ';
  if (code > 126) return '?';
  return char(code);
}
// First cell whose centre (step * i + step / 2) is at or after pixel p.
int32_t first_cell_from(int32_t p, int32_t step) {
  int32_t d = p - step / 2;
  return d <= 0 ? 0 : (d + step - 1) / step;
}
// Blanks the cells whose centre lies in the pixel rectangle.
void map_blank_pixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t row1 = y1 < 7 ? -1 : (y1 - 7) / 14, col1 = x1 < 4 ? -1 : (x1 - 4) / 8;
  if (row1 > 53) row1 = 53;
  if (col1 > 127) col1 = 127;
  for (int32_t row = first_cell_from(y0, 14); row <= row1; ++row)
    for (int32_t col = first_cell_from(x0, 8); col <= col1; ++col) map_put(col, row, ' ');
}
// Blanks the cells where a glyph drawn with its top-left corner in the cell
// (the way map_glyph places text) would lie wholly inside the pixel rectangle:
// a fill that erases such a glyph in the picture erases it in the map too,
// even where the glyph's pixel row sits below its cell's centre.
void map_blank_glyph_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t last_x = x1 - 7, last_y = y1 - 13;  // last glyph corner that still fits
  if (last_x < x0 || last_y < y0) return;
  int32_t col0 = x0 < 0 ? 0 : x0 / 8, row0 = y0 < 0 ? 0 : y0 / 14;
  int32_t col1 = last_x / 8 > 127 ? 127 : last_x / 8, row1 = last_y / 14 > 53 ? 53 : last_y / 14;
  for (int32_t row = row0; row <= row1; ++row)
    for (int32_t col = col0; col <= col1; ++col) map_put(col, row, ' ');
}
// A glyph drawn right after the previous one on the same pixel row goes into
// the next cell, so text in wider or narrower fonts still reads as one run.
int32_t glyph_run_next_x = -1, glyph_run_y = -1, glyph_run_col = 0;
void map_glyph(int32_t x, int32_t y, int32_t advance, char ch) {
  int32_t col = (y == glyph_run_y && x == glyph_run_next_x) ? glyph_run_col + 1 : x / 8;
  map_put(col, y / 14, ch);
  glyph_run_y = y;
  glyph_run_next_x = x + advance;
  glyph_run_col = col;
}

// --- text planes ---
void store_cell(int32_t offset, uint8_t ch, uint8_t colour) {
  if (offset < 0 || offset >= text_plane_size) return;
  text_char_plane[offset] = ch;
  text_attr_plane[offset] = colour;
  map_put_offset(offset, char(ch));
}
void store_at_cursor_and_move(uint8_t ch, uint8_t colour) {
  if (text_char_cursor >= 0 && text_char_cursor < text_plane_size) text_char_plane[text_char_cursor] = ch;
  if (text_attr_cursor >= 0 && text_attr_cursor < text_plane_size) text_attr_plane[text_attr_cursor] = colour;
  map_put_offset(text_char_cursor, char(ch));
  ++text_char_cursor;
  ++text_attr_cursor;
}
// Blanks columns col0..col1-1 of rows row0..row1-1 (absolute) in the character plane.
void blank_plane_cells(int32_t col0, int32_t row0, int32_t col1, int32_t row1) {
  if (col0 < 0) col0 = 0;
  if (row0 < 0) row0 = 0;
  if (col1 > 128) col1 = 128;
  if (row1 > text_plane_rows) row1 = text_plane_rows;
  for (int32_t r = row0; r < row1; ++r)
    for (int32_t c = col0; c < col1; ++c) {
      text_char_plane[r * 128 + c] = ' ';
      map_put(c, r, ' ');
    }
}

int32_t cursor_x() { return 8 * (text_char_cursor % 128); }
int32_t cursor_y() { return 14 * (text_char_cursor / 128); }

// Sixteen pixels of one colour, stored as one unaligned word.
typedef uint8_t fill_word16 __attribute__((vector_size(16)));

// n pixels (n >= 16) from at, in both copies of the screen: 64 at a time,
// then 16 at a time, the last 16 ending at the row's end (overlapping the
// ones before). Plain wide stores: a memset of a row runs as a string store
// that costs one step for every eight bytes.
inline void fill_row_wide(int32_t at, int32_t n, fill_word16 word) {
  uint8_t* const a = frame_buffer + at;
  uint8_t* const b = frame_buffer_shadow + at;
  int32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    std::memcpy(a + i, &word, 16);
    std::memcpy(a + i + 16, &word, 16);
    std::memcpy(a + i + 32, &word, 16);
    std::memcpy(a + i + 48, &word, 16);
    std::memcpy(b + i, &word, 16);
    std::memcpy(b + i + 16, &word, 16);
    std::memcpy(b + i + 32, &word, 16);
    std::memcpy(b + i + 48, &word, 16);
  }
  for (; i + 16 < n; i += 16) {
    std::memcpy(a + i, &word, 16);
    std::memcpy(b + i, &word, 16);
  }
  std::memcpy(a + n - 16, &word, 16);
  std::memcpy(b + n - 16, &word, 16);
}

// n pixels (1 to 15) from at, in both copies: two overlapping words of the
// widest size that fits, or one byte.
inline void fill_row_short(int32_t at, int32_t n, uint64_t word) {
  uint8_t* const a = frame_buffer + at;
  uint8_t* const b = frame_buffer_shadow + at;
  if (n >= 8) {
    std::memcpy(a, &word, 8), std::memcpy(a + n - 8, &word, 8);
    std::memcpy(b, &word, 8), std::memcpy(b + n - 8, &word, 8);
  } else if (n >= 4) {
    const uint32_t w4 = uint32_t(word);
    std::memcpy(a, &w4, 4), std::memcpy(a + n - 4, &w4, 4);
    std::memcpy(b, &w4, 4), std::memcpy(b + n - 4, &w4, 4);
  } else if (n >= 2) {
    const uint16_t w2 = uint16_t(word);
    std::memcpy(a, &w2, 2), std::memcpy(a + n - 2, &w2, 2);
    std::memcpy(b, &w2, 2), std::memcpy(b + n - 2, &w2, 2);
  } else {
    *a = uint8_t(word), *b = uint8_t(word);
  }
}

// Fills w x h pixels at (x, y) (absolute) with one colour.
void fill_pixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int32_t x1 = x + w > screen_width ? screen_width : x + w;
  int32_t y1 = y + h > screen_height ? screen_height : y + h;
  if (x1 <= x0) return;
  flush_glyphs_under(x0, y0, x1, y1);
  const int32_t n = x1 - x0;
  if (n == 1) {
    // A column (a frame's side): one byte a row in each copy.
    for (int32_t at = y0 * 1024 + x0, end = y1 * 1024 + x0; at < end; at += 1024)
      frame_buffer[at] = colour, frame_buffer_shadow[at] = colour;
  } else if (n < 16) {
    const uint64_t word = uint64_t(colour) * 0x0101010101010101u;
    for (int32_t at = y0 * 1024 + x0, end = y1 * 1024 + x0; at < end; at += 1024) fill_row_short(at, n, word);
  } else {
    fill_word16 word;
    std::memset(&word, colour, 16);
    for (int32_t at = y0 * 1024 + x0, end = y1 * 1024 + x0; at < end; at += 1024) fill_row_wide(at, n, word);
  }
}

// How a glyph row is written.
enum class glyph_mode { cursor, background, transparent };

// Draws one code at absolute pixel (x, y) with the current font and returns
// how far the pixel position moves. Moves the text cursor by the same amount.
int32_t draw_one_glyph(uint16_t code, int32_t x, int32_t y, uint8_t colour, int16_t inverse, glyph_mode mode) {
  font_select_rec* font = select_font(nullptr);
  uint8_t background = rec().background;
  if (font == nullptr || font->glyphs == nullptr) {
    advance_text_cursor(8);
    return 8;
  }
  int32_t h = font->height, w = font->width;
  if (code < font->first_code || code > font->last_code) {
    if (code > font->last_code || code > 127) {
      // A character the font lacks shows as a background cell at its own place.
      fill_pixels(x, y, 8, h, background);
      mark(x, y, 8, h);
      map_glyph(x, y, 8, map_char_of_code(code));
      advance_text_cursor(8);
      return 8;
    }
    // Below the font's first code: the fallback font draws it (raised to a blank below 32).
    font_select_rec* fallback = get_fallback_font();
    if (fallback == nullptr || fallback == font || fallback->glyphs == nullptr ||
        fallback->first_code > (code < 32 ? 32 : code)) {
      fill_pixels(x, y, 8, h, background);
      mark(x, y, 8, h);
      map_glyph(x, y, 8, ' ');
      advance_text_cursor(8);
      return 8;
    }
    font_select_rec* previous = select_font(fallback);
    uint16_t raised = code < 32 ? 32 : code;
    int32_t moved = draw_one_glyph(raised, x, y, colour, inverse,
                                   mode == glyph_mode::transparent ? glyph_mode::transparent : glyph_mode::background);
    restore_font(previous);
    return moved;
  }
  uint8_t set_colour_byte = inverse ? background : colour;
  uint8_t clear_colour_byte = inverse ? colour : background;
  const uint8_t* glyph = font->glyphs + size_t(code - font->first_code) * size_t(2 * h + 2) + 2;
  int32_t pixels = mode == glyph_mode::cursor ? (w / 4) * 4 : mode == glyph_mode::background ? ((w + 3) / 4) * 4 : w;
  if (pixels > 16) pixels = 16;
  if (glyph_deferral_on && mode != glyph_mode::transparent && h <= pending_glyph_rows && x >= 0 && y >= 0 &&
      x + pixels <= screen_width && y + h <= screen_height) {
    if (fits_cell_grid(x, y, pixels, w, h)) {
      keep_cell(x, y, glyph, set_colour_byte, clear_colour_byte);
      map_glyph(x, y, w, map_char_of_code(code));
      advance_text_cursor(int16_t(w));
      return w;
    }
    const bool known_clear = clear_box_generation == cell_bits_generation && x >= clear_box_x0 &&
                             x + pixels <= clear_box_x1 && y >= clear_box_y0 && y + h <= clear_box_y1;
    if (!known_clear && cells_under(x, y, x + pixels, y + h)) flush_deferred_glyphs();
    pending_glyph_rec g;
    g.x = int16_t(x), g.y = int16_t(y);
    g.pixels = uint8_t(pixels), g.width = uint8_t(w), g.height = uint8_t(h);
    g.set_colour = set_colour_byte, g.clear_colour = clear_colour_byte;
    g.glyph = glyph;
    keep_glyph(g);
    map_glyph(x, y, w, map_char_of_code(code));
    advance_text_cursor(int16_t(w));
    return w;
  }
  flush_glyphs_under(x, y, x + 16, y + h);
  if (x >= 0 && y >= 0 && x + pixels <= screen_width && y + h <= screen_height) {
    // Wholly on the screen (the usual case): each row goes out as a run of
    // bytes, or as its set pixels alone when transparent, with no per-pixel clip.
    const uint16_t row_mask = uint16_t(0xFFFF0000u >> pixels);
    for (int32_t r = 0; r < h; ++r) {
      const uint16_t bits = uint16_t(((glyph[2 * r] << 8) | glyph[2 * r + 1]) & row_mask);
      uint8_t* out = frame_buffer + (y + r) * 1024 + x;
      uint8_t* shadow = frame_buffer_shadow + (y + r) * 1024 + x;
      if (mode == glyph_mode::transparent) {
        for (uint32_t m = bits; m != 0; m &= m - 1) {
          const int32_t i = 15 - __builtin_ctz(m);
          out[i] = set_colour_byte;
          shadow[i] = set_colour_byte;
        }
        continue;
      }
      uint8_t row[16];
      for (int32_t i = 0; i < pixels; ++i) row[i] = (bits >> (15 - i)) & 1 ? set_colour_byte : clear_colour_byte;
      std::memcpy(out, row, size_t(pixels));
      std::memcpy(shadow, row, size_t(pixels));
    }
    mark(x, y, w, h);
    map_glyph(x, y, w, map_char_of_code(code));
    advance_text_cursor(int16_t(w));
    return w;
  }
  for (int32_t r = 0; r < h; ++r) {
    uint16_t bits = uint16_t((glyph[2 * r] << 8) | glyph[2 * r + 1]);
    for (int32_t i = 0; i < pixels; ++i) {
      bool set = (bits >> (15 - i)) & 1;
      if (mode == glyph_mode::transparent && !set) continue;
      plot(x + i, y + r, set ? set_colour_byte : clear_colour_byte);
    }
  }
  mark(x, y, w, h);
  map_glyph(x, y, w, map_char_of_code(code));
  advance_text_cursor(int16_t(w));
  return w;
}

void trace_text(const char* text16, uint8_t colour, int16_t inverse, int32_t x, int32_t y, bool cursor_op) {
  if (screen_text_trace_on == 0) return;
  font_select_rec* f = select_font(nullptr);
  if (f == nullptr) return;
  uint8_t set_c = inverse ? rec().background : colour, clear_c = inverse ? colour : rec().background;
  const char* name = reinterpret_cast<const char*>(f->header + 32);
  int16_t ty = int16_t(cursor_op ? (text_char_cursor / 128) * f->height : y);
  int16_t tx = int16_t(cursor_op ? (text_char_cursor % 128) * f->width : x);
  send_text_trace(set_c, clear_c, name, int16_t(f->height), ty, tx, text16);
}

// The same text drawn again at the same place, in the same colours and font,
// while its glyphs are still the last ones kept in the list (a window title
// drawn on every pass of a run): nothing kept since can lie over them, so
// keeping them again would paint the same pixels in the same order. The kept
// glyphs stay; the text map, the glyph run and the text cursor move as the
// drawing would. False, and nothing done, when anything differs.
// The last text keep_again found kept, with the list's state at the time.
struct kept_again_rec {
  uint32_t generation = 0;
  int32_t count = -1;
  int32_t n = 0, x = 0, y = 0, w = 0, h = 0;
  uint8_t set_colour = 0, clear_colour = 0;
  const font_select_rec* font = nullptr;
  const uint8_t* glyphs = nullptr;
  char text[2 * 128 + 2];  // the mark and up to 127 units, as the text holds them
};
kept_again_rec kept_again_last;

bool keep_again(const char* text16, int32_t n, int32_t x, int32_t y, uint8_t colour, int16_t inverse) {
  if (!glyph_deferral_on || n <= 0 || n > pending_glyph_count) return false;
  const font_select_rec* font = select_font(nullptr);
  if (font == nullptr || font->glyphs == nullptr) return false;
  const int32_t h = font->height, w = font->width;
  const int32_t pixels = ((w + 3) / 4) * 4 > 16 ? 16 : ((w + 3) / 4) * 4;
  if (h > pending_glyph_rows || y < 0 || y + h > screen_height) return false;
  const uint8_t background = rec().background;
  const uint8_t set_colour_byte = inverse ? background : colour, clear_colour_byte = inverse ? colour : background;
  const pending_glyph_rec* kept = pending_glyphs + (pending_glyph_count - n);
  // The same text as the last one found kept, with the list unchanged since:
  // its glyphs are still the last ones kept, as they were then.
  kept_again_rec& last = kept_again_last;
  const size_t text_bytes = 2 * (size_t(n) + 1);
  const bool as_last = last.generation == pending_glyph_generation && last.count == pending_glyph_count &&
                       last.n == n && last.x == x && last.y == y && last.w == w && last.h == h && last.set_colour == set_colour_byte &&
                       last.clear_colour == clear_colour_byte && last.font == font && last.glyphs == font->glyphs &&
                       text_bytes <= sizeof last.text && std::memcmp(last.text, text16, text_bytes) == 0;
  if (!as_last) {
    // The glyphs lie w apart from x: all on the screen when the first and the
    // last are, and all on the cell grid or none when one is (w is 8 there).
    if (x < 0 || x + (n - 1) * w + pixels > screen_width || fits_cell_grid(x, y, pixels, w, h)) return false;
    const uint16_t first_code = font->first_code, last_code = font->last_code;
    const uint8_t* const glyphs = font->glyphs + 2;
    const size_t stride = size_t(2 * h + 2);
    for (int32_t i = 0, gx = x; i < n; ++i, gx += w) {
      uint16_t code;
      std::memcpy(&code, text16 + 2 * (size_t(i) + 1), 2);  // the text's 16-bit unit i + 1
      if (code < first_code || code > last_code) return false;
      const pending_glyph_rec& g = kept[i];
      if (!g.live || g.x != gx || g.y != y || g.pixels != pixels || g.width != w || g.height != h ||
          g.set_colour != set_colour_byte || g.clear_colour != clear_colour_byte ||
          g.glyph != glyphs + size_t(code - first_code) * stride)
        return false;
    }
    if (text_bytes <= sizeof last.text) {
      last.generation = pending_glyph_generation;
      last.count = pending_glyph_count;
      last.n = n, last.x = x, last.y = y, last.w = w, last.h = h;
      last.set_colour = set_colour_byte, last.clear_colour = clear_colour_byte;
      last.font = font, last.glyphs = font->glyphs;
      std::memcpy(last.text, text16, text_bytes);
    }
  }
  // Keeping would paint what is kept or owed under the text first.
  const int32_t x1 = x + (n - 1) * w + pixels;
  if (cells_under(x, y, x1, y + h)) return false;
  if (owed_paint.pay != nullptr && x1 > owed_paint.x0 && x < owed_paint.x1 && y + h > owed_paint.y0 &&
      y < owed_paint.y1)
    return false;
  // The text map as map_glyph would write it glyph by glyph: the first
  // glyph's cell (or the one after the run it continues), then one cell to
  // the right each. What is owed under the cells is paid once, before any is
  // written (it covers none of the others).
  const int32_t row = y / 14;
  const int32_t col0 = (y == glyph_run_y && x == glyph_run_next_x) ? glyph_run_col + 1 : x / 8;
  if (row < 54) {
    const int32_t first = col0 < 0 ? 0 : col0, end = col0 + n > 128 ? 128 : col0 + n;
    if (first < end) pay_owed_under(first * 8, row * 14, end * 8, row * 14 + 14);
    for (int32_t c = first; c < end; ++c) {
      uint16_t code;
      std::memcpy(&code, text16 + 2 * (size_t(c - col0) + 1), 2);
      std::atomic_ref<char>(screen_text_map[row][c]).store(map_char_of_code(code), std::memory_order_relaxed);
    }
  }
  glyph_run_y = y;
  glyph_run_next_x = x + (n - 1) * w + w;
  glyph_run_col = col0 + n - 1;
  if (w == 8 || w == 16 || w == 24 || w == 32) {
    text_char_cursor += n * (w / 8);
    text_attr_cursor += n * (w / 8);
  }
  return true;
}

// A 16-bit text at absolute pixel (x, y); the pixel position moves glyph by glyph.
void draw_text_run(const char* text16, int32_t x, int32_t y, uint8_t colour, int16_t inverse, glyph_mode mode) {
  int32_t n = get_wide_text_length(text16);
  if (mode == glyph_mode::background && keep_again(text16, n, x, y, colour, inverse)) return;
  // Where no cell or run is kept under the whole text (as far as its glyphs
  // can reach in the current font), one look stands for each glyph's own:
  // the glyphs drawn keep no cell under a later one, and a cell kept by
  // anything else ends it.
  clear_box_x1 = clear_box_x0;
  if (n > 1 && glyph_deferral_on && (pending_cell_count != 0 || kept_run_count != 0)) {
    const font_select_rec* font = select_font(nullptr);
    if (font != nullptr && font->glyphs != nullptr && x >= 0 && y >= 0) {
      const int32_t x1 = x + (n - 1) * font->width + 16, y1 = y + font->height;
      if (!cells_under(x, y, x1, y1)) {
        clear_box_x0 = x, clear_box_y0 = y, clear_box_x1 = x1, clear_box_y1 = y1;
        clear_box_generation = cell_bits_generation;
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) x += draw_one_glyph(get_text_unit(text16, size_t(i) + 1), x, y, colour, inverse, mode);
  clear_box_x1 = clear_box_x0;
}

void toggle_at(int32_t x, int32_t y, uint8_t fg, uint8_t bg) {
  if (!on_screen(x, y)) return;
  flush_glyphs_under(x, y, x + 1, y + 1);
  plot(x, y, frame_buffer[y * 1024 + x] == fg ? bg : fg);
}

struct offset_pair {
  int8_t dx, dy;
};
constexpr offset_pair ring_quadrant_points[12] = {{1, 8}, {2, 8}, {3, 8}, {4, 7}, {5, 7}, {6, 7},
                                                  {7, 6}, {8, 5}, {8, 4}, {9, 3}, {9, 2}, {9, 1}};
constexpr offset_pair lathe_arc_points[42] = {
    {0, -3},   {0, -4},   {1, -5},   {1, -6},   {1, -7},   {2, -8},   {2, -9},   {3, -10},  {3, -11},
    {4, -11},  {5, -12},  {6, -13},  {7, -13},  {8, -14},  {9, -14},  {10, -15}, {11, -15}, {12, -16},
    {13, -16}, {14, -16}, {15, -16}, {16, -15}, {16, -14}, {16, -13}, {16, -12}, {15, -11}, {15, -10},
    {15, -9},  {14, -8},  {14, -7},  {13, -6},  {13, -5},  {12, -5},  {11, -4},  {10, -3},  {9, -3},
    {8, -2},   {7, -2},   {6, -1},   {5, -1},   {4, 0},    {3, 0}};

// Hands the points of the line from (x0, y0) to (x1, y1) to visit, in the
// order the line is drawn: a step along the longer axis each point, and along
// the shorter one when the error term runs out. An end coordinate once
// reached stops that axis.
template <typename Visit>
inline void walk_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit&& visit) {
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const bool x_major = dy < dx;
  int32_t e = x_major ? dx : dy;
  int32_t x = x0, y = y0;
  while (sx != 0 || sy != 0) {
    visit(x, y);
    if (x == x1) sx = 0;
    if (y == y1) sy = 0;
    if (x_major) {
      x += sx;
      if (e - dy <= 0) {
        y += sy;
        e += dx - dy;
      } else {
        e -= dy;
      }
    } else {
      y += sy;
      if (e - dx <= 0) {
        x += sx;
        e += dy - dx;
      } else {
        e -= dx;
      }
    }
  }
}

}  // namespace

// --- text plane operations ---

void fb_put_char(uint16_t ch, uint8_t colour) {
  if (glyph_drawing_enabled) {
    draw_glyph_at_cursor(ch, colour, 0);
    return;
  }
  if (ch <= 253) store_at_cursor_and_move(uint8_t(ch), colour);
}

void fb_put_char_inverse(uint16_t ch, uint8_t colour) {
  if (glyph_drawing_enabled) {
    draw_glyph_at_cursor(ch, colour, 1);
    return;
  }
  if (ch <= 253) store_at_cursor_and_move(uint8_t(ch), colour);
}

namespace {

// The current font when the CNC thread's glyphs of it go into the kept cells
// (an 8 x 14 font, glyphs deferred, no text trace), else none.
font_select_rec* kept_cell_font() {
  font_select_rec* font = glyph_drawing_enabled ? select_font(nullptr) : nullptr;
  const bool cells = font != nullptr && font->glyphs != nullptr && glyph_deferral_on && screen_text_trace_on == 0 &&
                     font->width == 8 && font->height == 14;
  return cells ? font : nullptr;
}

// The cell glyphs of the CNC thread's 8 x 14 text (font: kept_cell_font())
// go straight into the kept cells as one run, with the checks of a glyph
// made once for the run: the same pixels, text map and text cursor as the
// glyphs drawn one by one at the cursor. False, and nothing done, when the
// run cannot be kept so.
bool keep_text_run(font_select_rec* font, const uint16_t* codes, const uint8_t* inverse, int16_t count,
                   uint8_t colour) {
  const uint8_t background = rec().background;
  if (font != nullptr && count > 0 && count <= kept_run_cells && text_char_cursor >= 0) {
    const int32_t x = cursor_x(), y = cursor_y();
    const uint16_t first = uint16_t(font->first_code), last = uint16_t(font->last_code);
    bool in_font = true;
    for (int16_t i = 0; i < count; ++i) in_font &= codes[i] >= first && codes[i] <= last;
    if (in_font && (x >> 3) + count <= cell_grid_columns && fits_cell_grid(x, y, 8, 8, 14) && y + 14 <= screen_height) {
      keep_run(x, y, codes, inverse, count, colour, background, font);
      // The map and the cursor as the glyphs one by one leave them; the
      // cell grid lies inside the map, so only the row's end clips.
      const int32_t column0 = (y == glyph_run_y && x == glyph_run_next_x) ? glyph_run_col + 1 : x / 8;
      char* map_row = screen_text_map[y / 14];
      for (int32_t i = 0, n = column0 + count <= 128 ? count : 128 - column0; i < n; ++i)
        std::atomic_ref<char>(map_row[column0 + i]).store(map_char_of_code(codes[i]), std::memory_order_relaxed);
      glyph_run_y = y;
      glyph_run_next_x = x + 8 * count;
      glyph_run_col = column0 + count - 1;
      text_char_cursor += count;
      text_attr_cursor += count;
      return true;
    }
  }
  return false;
}

// An 8-bit text at the cursor as one kept run, when every character lies
// below 127 (the widening keeps such codes as they are) and the run can be
// kept; inverse for every character or none.
bool keep_narrow_text_run(const char* text, uint8_t colour, uint8_t inverse) {
  font_select_rec* font = kept_cell_font();
  if (font == nullptr) return false;
  uint16_t codes[kept_run_cells];
  uint8_t inverse_of[kept_run_cells];
  int16_t n = 0;
  for (; text[n] != 0; ++n) {
    if (n == kept_run_cells || uint8_t(text[n]) >= 127) return false;
    codes[n] = uint8_t(text[n]);
    inverse_of[n] = inverse;
  }
  return keep_text_run(font, codes, inverse_of, n, colour);
}

}  // namespace

void fb_put_chars(const uint16_t* codes, const uint8_t* inverse, int16_t count, uint8_t colour) {
  font_select_rec* font = kept_cell_font();
  if (keep_text_run(font, codes, inverse, count, colour)) return;
  // Any other glyph takes the way of a single character.
  const bool cells = font != nullptr;
  const uint8_t background = rec().background;
  for (int16_t i = 0; i < count; ++i) {
    const uint16_t code = codes[i];
    const int32_t x = cursor_x(), y = cursor_y();
    if (cells && code >= font->first_code && code <= font->last_code && text_char_cursor >= 0 &&
        fits_cell_grid(x, y, 8, 8, 14) && y + 14 <= screen_height) {
      const uint8_t* glyph = font->glyphs + size_t(code - font->first_code) * size_t(2 * 14 + 2) + 2;
      keep_cell(x, y, glyph, inverse[i] ? background : colour, inverse[i] ? colour : background);
      map_glyph(x, y, 8, map_char_of_code(code));
      advance_text_cursor(8);
    } else if (inverse[i]) {
      fb_put_char_inverse(code, colour);
    } else {
      fb_put_char(code, colour);
    }
  }
}

void fb_put_char_in_place(uint16_t ch, uint8_t colour) {
  if (ch < 127) {
    store_cell(text_char_cursor, uint8_t(ch), colour);
    return;
  }
  draw_glyph_at_cursor(ch, colour, 0);
}

void fb_put_text(const char* text, uint8_t colour) {
  if (!glyph_drawing_enabled) {
    if (uint8_t(text[0]) >= 127) return;
    int32_t n = get_text_length(text);
    for (int32_t i = 0; i < n; ++i) store_at_cursor_and_move(uint8_t(text[i]), colour);
    return;
  }
  if (uint8_t(text[0]) < 127) {
    if (keep_narrow_text_run(text, colour, 0)) return;
    text = widen_text(text);
  }
  draw_wide_text_at_cursor(text, colour, 0);
}

void fb_put_text_inverse(const char* text, uint8_t colour) {
  if (uint8_t(text[0]) < 127 && keep_narrow_text_run(text, colour, 1)) return;
  draw_wide_text_at_cursor(widen_text(text), colour, 1);
}

void fb_put_text_large(const char* text, uint8_t colour) {
  font_query_rec query{20, 12, 1, {0, 0, 0}, get_font_charset()};
  font_select_rec* large = find_font_for_charset(&query);
  font_select_rec* previous = large ? select_font(large) : nullptr;
  if (glyph_drawing_enabled && !is_wide_text(text)) {
    // The large font's own cells above 127 (the spacer and the bold decimal
    // point of the large positions) are taken as the codes they are, not
    // sign-extended as the common widening does.
    alignas(2) char wide[2 * 64];
    size_t n = 0;
    set_text_unit(wide, 0, wide_text_mark);
    for (; text[n] != 0 && n < 62; ++n) set_text_unit(wide, n + 1, char16_t(uint8_t(text[n])));
    set_text_unit(wide, n + 1, 0);
    draw_wide_text_at_cursor(wide, colour, 0);
  } else {
    put_text(text);
  }
  if (previous) restore_font(previous);
}

void fb_clear_text_viewport() { clear_text_block(0, 0, rec().viewport_columns, rec().viewport_rows); }

void fb_clear_viewport(uint8_t, uint8_t bg) {
  fill_screen_rect(0, 0, rec().viewport_width, rec().viewport_height, bg);
}

void fb_set_inverse_cells(int16_t col, int16_t row, int16_t count) {
  int32_t start = int32_t(row) * 128 + col;
  for (int32_t i = 0; i < count; ++i) {
    int32_t o = start + i;
    if (o < 0 || o >= text_plane_size) break;
    uint8_t c = text_char_plane[o];
    if (c >= 32 && c <= 96) text_char_plane[o] = uint8_t(c + 96);
    else if (c >= 97 && c <= 127) text_char_plane[o] = uint8_t(c - 96);
  }
}

void fb_clear_inverse_cells(int16_t col, int16_t row, int16_t count) {
  int32_t start = (int32_t(row) + rec().viewport_row) * 128 + col + rec().viewport_column;
  for (int32_t i = 0; i < count; ++i) {
    int32_t o = start + i;
    if (o < 0 || o >= text_plane_size) break;
    uint8_t c = text_char_plane[o];
    if (c >= 128) text_char_plane[o] = uint8_t(c - 96);
    else if (c < 32) text_char_plane[o] = uint8_t(c + 96);
  }
}

void fb_goto_text_cell(int16_t col, int16_t row) {
  int32_t c = int32_t(col) + rec().viewport_column, r = int32_t(row) + rec().viewport_row;
  text_char_cursor = text_attr_cursor = r * 128 + c;
}

void fb_set_cursor_cell(int16_t col, int16_t row) {
  input_cursor_column = int16_t(col + rec().viewport_column);
  input_cursor_row = int16_t(row + rec().viewport_row);
}

void fb_clear_text_rect(int16_t col0, int16_t row0, int16_t col1, int16_t row1) {
  int32_t vc = rec().viewport_column, vr = rec().viewport_row;
  blank_plane_cells(col0 + vc, row0 + vr, col1 + vc, row1 + vr);
}

void fb_clear_text_block(int16_t col, int16_t row, int16_t width, int16_t height) {
  int32_t c = col + rec().viewport_column, r = row + rec().viewport_row;
  blank_plane_cells(c, r, c + width, r + height);
}

void fb_set_colour(int16_t attribute) {
  graphics_driver_rec& d = rec();
  d.foreground = colour_foreground_bytes[(attribute >> 4) & 7];
  d.background = colour_code_to_background_byte(int16_t(attribute & 7));
  d.drawing_colour = d.foreground;
}

int16_t fb_get_colour() {
  return int16_t(16 * palette_byte_to_colour_code(rec().foreground) + palette_byte_to_colour_code(rec().background));
}

// --- pixels, lines and fills ---

namespace {

// What a toggle between fg and bg makes of each colour, once and twice over
// (fg stays fg, any other colour becomes bg): a pixel of a toggled shape is
// then a load of the map instead of a compare and a choice. Made again when
// the colours change (the GRAPHICS page draws its toggles in one pair).
struct toggle_maps_rec {
  uint8_t once[256];
  uint8_t twice[256];
  uint8_t fg, bg;
  bool made;
};
toggle_maps_rec toggle_maps_of_colours;

void make_toggle_maps(uint8_t fg, uint8_t bg) {
  toggle_maps_rec& m = toggle_maps_of_colours;
  std::memset(m.once, fg, sizeof m.once);
  std::memset(m.twice, bg, sizeof m.twice);
  m.once[fg] = bg;
  m.twice[fg] = fg;
  m.fg = fg, m.bg = bg, m.made = true;
}

inline const toggle_maps_rec& toggle_maps(uint8_t fg, uint8_t bg) {
  const toggle_maps_rec& m = toggle_maps_of_colours;
  if (!m.made || m.fg != fg || m.bg != bg) make_toggle_maps(fg, bg);
  return m;
}

// mark for a box known to lie on the screen (end exclusive, not empty): inside
// a batch that has begun its box, only the widening.
inline void mark_on_screen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (mark_batch_depth > 0 && mark_batch_x1 > mark_batch_x0) {
    if (x0 < mark_batch_x0) mark_batch_x0 = x0;
    if (y0 < mark_batch_y0) mark_batch_y0 = y0;
    if (x1 > mark_batch_x1) mark_batch_x1 = x1;
    if (y1 > mark_batch_y1) mark_batch_y1 = y1;
    return;
  }
  mark(x0, y0, x1 - x0, y1 - y0);
}

// The points of walk_line as offsets into the pixel arrays, for a line
// known to lie on the screen. The walk's error term keeps the shorter axis
// at floor(k * shorter / longer) after k steps, so it reaches its end exactly
// with the longer one: the line is max(dx, dy) + 1 points and neither end
// needs a test.
template <typename Visit>
inline void walk_free_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit&& visit) {
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1024 : 1024;
  int32_t at = y0 * 1024 + x0;
  if (dy < dx) {
    for (int32_t i = 0, e = dx; i <= dx; ++i) {
      visit(at);
      at += sx;
      if (e - dy <= 0) {
        at += sy;
        e += dx - dy;
      } else {
        e -= dy;
      }
    }
  } else {
    for (int32_t i = 0, e = dy; i <= dy; ++i) {
      visit(at);
      at += sy;
      if (e - dx <= 0) {
        at += sx;
        e += dy - dx;
      } else {
        e -= dx;
      }
    }
  }
}

// A run of n pixels in a row set to colour, in both copies, through the
// wide stores fill_pixels' rows use.
inline void fill_run(int32_t at, int32_t n, uint8_t colour) {
  if (n >= 16) {
    fill_word16 word;
    std::memset(&word, colour, 16);
    fill_row_wide(at, n, word);
  } else if (n > 0) {
    fill_row_short(at, n, uint64_t(colour) * 0x0101010101010101u);
  }
}

// n pixels from at through a map of colours (a toggle once or twice over).
inline void map_pixels(int32_t at, int32_t step, int32_t n, const uint8_t* map) {
  for (int32_t i = 0; i < n; ++i, at += step) {
    const uint8_t colour = map[frame_buffer[at]];
    frame_buffer[at] = colour;
    frame_buffer_shadow[at] = colour;
  }
}

// A run of n pixels in a row drawn twice with a toggle: fg stays fg, any
// other colour becomes bg. Sixteen at a time; the rule gives the same
// colour when it meets a pixel again, so the last sixteen may overlap.
typedef uint8_t pixels16 __attribute__((vector_size(16)));
void toggle_run_twice(int32_t at, int32_t n, uint8_t fg, uint8_t bg, const uint8_t* twice) {
  if (n < 16) {
    map_pixels(at, 1, n, twice);
    return;
  }
  pixels16 fgs, bgs;
  std::memset(&fgs, fg, 16);
  std::memset(&bgs, bg, 16);
  for (int32_t i = 0;; i += 16) {
    if (i > n - 16) i = n - 16;
    pixels16 now;
    std::memcpy(&now, frame_buffer + at + i, 16);
    const pixels16 is_fg = pixels16(now == fgs);
    const pixels16 colour = (is_fg & fgs) | (~is_fg & bgs);
    std::memcpy(frame_buffer + at + i, &colour, 16);
    std::memcpy(frame_buffer_shadow + at + i, &colour, 16);
    if (i == n - 16) return;
  }
}

// A level, upright or 45-degree line drawn twice with a toggle, its points
// on rows once_a and once_b (viewport rows) toggled once; absolute
// coordinates, the line on the screen and clear of kept glyphs.
inline void toggle_line_twice_free(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row_of_y0, int32_t once_a,
                            int32_t once_b, uint8_t fg, uint8_t bg, const toggle_maps_rec& maps) {
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  if (dy == 0) {
    const int32_t at = y0 * 1024 + (x0 < x1 ? x0 : x1);
    if (row_of_y0 == once_a || row_of_y0 == once_b)
      map_pixels(at, 1, dx + 1, maps.once);
    else
      toggle_run_twice(at, dx + 1, fg, bg, maps.twice);
    return;
  }
  // One point a row: the points of the once rows keep their colour before
  // the pass, and are toggled once from it after.
  const int32_t sy = y1 < y0 ? -1 : 1;
  const int32_t step = sy * 1024 + (dx == 0 ? 0 : x1 < x0 ? -1 : 1);
  const int32_t points = dy + 1;
  const int32_t at = y0 * 1024 + x0;
  const int32_t ia = (once_a - row_of_y0) * sy, ib = (once_b - row_of_y0) * sy;
  const bool has_a = ia >= 0 && ia < points, has_b = ib >= 0 && ib < points;
  const uint8_t before_a = has_a ? frame_buffer[at + ia * step] : 0;
  const uint8_t before_b = has_b ? frame_buffer[at + ib * step] : 0;
  map_pixels(at, step, points, maps.twice);
  if (has_a) frame_buffer[at + ia * step] = frame_buffer_shadow[at + ia * step] = maps.once[before_a];
  if (has_b) frame_buffer[at + ib * step] = frame_buffer_shadow[at + ib * step] = maps.once[before_b];
}

}  // namespace

namespace {

// fb_line's work, inlined into the solid line with its mode known.
[[gnu::always_inline]] inline void line_of_mode(int16_t x0_in, int16_t y0_in, int16_t x1_in, int16_t y1_in, uint8_t fg,
                                                uint8_t bg, int16_t mode, int16_t count) {
  const int32_t x0 = x0_in + rec().viewport_x, y0 = y0_in + rec().viewport_y;
  const int32_t x1 = x1_in + rec().viewport_x, y1 = y1_in + rec().viewport_y;
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int32_t left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
  if (!free_on_screen(left, top, left + dx + 1, top + dy + 1)) {
    // Partly off the screen or over kept glyphs: point by point, each
    // clipped and painting what is kept under it first.
    uint8_t a = fg, b = bg;
    int32_t dash = 0;
    walk_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
      if (mode == 1) {
        toggle_at(x, y, fg, bg);
        return;
      }
      plot(x, y, a);
      if (mode == 2 && count > 0 && ++dash >= count) {
        std::swap(a, b);
        dash = 0;
      }
    });
    mark(left, top, dx + 1, dy + 1);
    return;
  }
  if (mode == 1 && (dx == dy || dx == 0 || dy == 0)) {
    // Level, upright and 45-degree lines (the Z view's tool picture is made
    // of them): the walk's points are one fixed step apart.
    const int32_t step = (dy == 0 ? 0 : y1 < y0 ? -1024 : 1024) + (dx == 0 ? 0 : x1 < x0 ? -1 : 1);
    map_pixels(y0 * 1024 + x0, step, (dx > dy ? dx : dy) + 1, toggle_maps(fg, bg).once);
  } else if (mode == 1) {
    const uint8_t* const once = toggle_maps(fg, bg).once;
    walk_free_line(x0, y0, x1, y1, [&](int32_t at) {
      const uint8_t colour = once[frame_buffer[at]];
      frame_buffer[at] = colour;
      frame_buffer_shadow[at] = colour;
    });
  } else if (mode == 2 && count > 0) {
    uint8_t a = fg, b = bg;
    int32_t dash = 0;
    walk_free_line(x0, y0, x1, y1, [&](int32_t at) {
      frame_buffer[at] = a;
      frame_buffer_shadow[at] = a;
      if (++dash >= count) {
        std::swap(a, b);
        dash = 0;
      }
    });
  } else if (dy == 0) {
    // A level solid line is one run of bytes.
    fill_run(y0 * 1024 + left, dx + 1, fg);
  } else {
    walk_free_line(x0, y0, x1, y1, [&](int32_t at) {
      frame_buffer[at] = fg;
      frame_buffer_shadow[at] = fg;
    });
  }
  mark_on_screen(left, top, left + dx + 1, top + dy + 1);
}

}  // namespace

void fb_line(int16_t x0_in, int16_t y0_in, int16_t x1_in, int16_t y1_in, uint8_t fg, uint8_t bg, int16_t mode,
             int16_t count) {
  line_of_mode(x0_in, y0_in, x1_in, y1_in, fg, bg, mode, count);
}

namespace {

// A solid line partly off the screen or over kept glyphs: point by point,
// each clipped and painting what is kept under it first (absolute
// coordinates). Out of line, so that the free line's work around its few
// pixels saves no registers for it.
[[gnu::noinline, gnu::cold]] void solid_line_not_free(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  walk_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { plot(x, y, colour); });
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  mark(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, dx + 1, dy + 1);
}

}  // namespace

// line_of_mode's solid line (the graphics replay draws dozens a block, most
// of a handful of pixels), with the line that is not free out of line.
void fb_draw_line(int16_t x0_in, int16_t y0_in, int16_t x1_in, int16_t y1_in, uint8_t colour) {
  const graphics_driver_rec& d = rec();
  const int32_t x0 = x0_in + d.viewport_x, y0 = y0_in + d.viewport_y;
  const int32_t x1 = x1_in + d.viewport_x, y1 = y1_in + d.viewport_y;
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int32_t left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
  if (!free_on_screen(left, top, left + dx + 1, top + dy + 1)) {
    solid_line_not_free(x0, y0, x1, y1, colour);
    return;
  }
  if (dy == 0) {
    fill_run(y0 * 1024 + left, dx + 1, colour);  // a level line is one run of bytes
  } else {
    walk_free_line(x0, y0, x1, y1, [&](int32_t at) {
      frame_buffer[at] = colour;
      frame_buffer_shadow[at] = colour;
    });
  }
  mark_on_screen(left, top, left + dx + 1, top + dy + 1);
}

void fb_draw_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t fg, uint8_t bg) {
  fb_line(x0, y0, x1, y1, fg, bg, 1, 0);
}

void fb_hline(int16_t x0_in, int16_t x1_in, int16_t y_in, uint8_t colour) {
  int32_t x0 = x0_in, x1 = x1_in;
  if (x1 < x0) std::swap(x0, x1);
  x0 += rec().viewport_x;
  x1 += rec().viewport_x;
  int32_t y = y_in + rec().viewport_y;
  fill_pixels(x0, y, x1 - x0 + 1, 1, colour);
  mark(x0, y, x1 - x0 + 1, 1);
  // Areas are cleared row by row with horizontal lines: a line over a cell's
  // centre pixel blanks the cell in the text map.
  map_blank_pixels(x0, y, x1, y);
}

void fb_hline_rows(int16_t x0_in, int16_t x1_in, int16_t y0_in, int16_t y1_in, uint8_t colour) {
  int32_t x0 = x0_in, x1 = x1_in;
  if (x1 < x0) std::swap(x0, x1);
  x0 += rec().viewport_x;
  x1 += rec().viewport_x;
  const int32_t top = y0_in + rec().viewport_y, bottom = y1_in + rec().viewport_y;
  for (int32_t y = top; y <= bottom; ++y) {
    // Rows that nothing kept meets (nor the text cells their map blanks
    // reach) neither flush nor pay anything: the rest go out as one box,
    // with the same pixels, the same blanked cells and the same area shown.
    if (!glyphs_pending() || !meets_kept(x0 - 8, y - 14, x1 + 9, bottom + 15)) {
      fill_pixels(x0, y, x1 - x0 + 1, bottom - y + 1, colour);
      mark(x0, y, x1 - x0 + 1, bottom - y + 1);
      map_blank_pixels(x0, y, x1, bottom);
      return;
    }
    fill_pixels(x0, y, x1 - x0 + 1, 1, colour);
    mark(x0, y, x1 - x0 + 1, 1);
    map_blank_pixels(x0, y, x1, y);
  }
}

void fb_vline(int16_t x_in, int16_t y0_in, int16_t y1_in, uint8_t colour) {
  int32_t y0 = y0_in, y1 = y1_in;
  if (y1 < y0) std::swap(y0, y1);
  y0 += rec().viewport_y;
  y1 += rec().viewport_y;
  int32_t x = x_in + rec().viewport_x;
  fill_pixels(x, y0, 1, y1 - y0 + 1, colour);
  mark(x, y0, 1, y1 - y0 + 1);
}

void fb_set_pixel(int16_t x_in, int16_t y_in, uint8_t colour) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  plot(x, y, colour);
  mark(x, y, 1, 1);
}

uint8_t fb_get_pixel(int16_t x_in, int16_t y_in) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  flush_glyphs_under(x, y, x + 1, y + 1);
  return on_screen(x, y) ? frame_buffer[y * 1024 + x] : 0;
}

// The points of the ring marker, in the order they are toggled.
template <typename Toggle>
static constexpr void ring_marker_points(int32_t x, int32_t y, Toggle&& toggle) {
  if constexpr (is_lathe) {
    for (const offset_pair& p : lathe_arc_points) toggle(x + p.dx, y + p.dy);
  } else {
    toggle(x, y + 8);
    toggle(x, y - 8);
    for (const offset_pair& p : ring_quadrant_points) {
      toggle(x + p.dx, y + p.dy);
      toggle(x + p.dx, y - p.dy);
      toggle(x - p.dx, y + p.dy);
      toggle(x - p.dx, y - p.dy);
    }
    toggle(x + 9, y);
    toggle(x - 9, y);
  }
}

void fb_draw_ring_marker(int16_t x_in, int16_t y_in, uint8_t fg, uint8_t bg) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  // Every point of either ring lies in its reported box.
  if (free_on_screen(x - 20, y - 20, x + 20, y + 20))
    ring_marker_points(x, y, [&](int32_t px, int32_t py) { toggle_free(px, py, fg, bg); });
  else
    ring_marker_points(x, y, [&](int32_t px, int32_t py) { toggle_at(px, py, fg, bg); });
  mark(x - 20, y - 20, 40, 40);
}

void fb_draw_plus_marker(int16_t x_in, int16_t y_in, uint8_t fg, uint8_t bg) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  if (free_on_screen(x - 4, y - 4, x + 5, y + 5)) {
    for (int32_t i = -4; i <= 4; ++i) toggle_free(x + i, y, fg, bg);
    for (int32_t i = -4; i <= 4; ++i) toggle_free(x, y + i, fg, bg);
  } else {
    for (int32_t i = -4; i <= 4; ++i) toggle_at(x + i, y, fg, bg);
    for (int32_t i = -4; i <= 4; ++i) toggle_at(x, y + i, fg, bg);
  }
  mark(x - 4, y - 4, 9, 9);
}

namespace {

// The path marker: the plus and then the ring at one point, as the graphics
// ring's replay draws it. Each toggle reads only its own pixel, so what the
// two do to a pixel depends only on how often they toggle it: an odd number
// of times, one toggle; an even number (two or more), fg stays fg and any
// other colour becomes bg. The marker, and the marker drawn and at once
// drawn again (erased) at the same point, is then one pass over its distinct
// pixels.
struct path_marker_table {
  int32_t offsets[128]{};  // y * 1024 + x from the point: the odd pixels first, then the even
  int32_t odd_count = 0, count = 0;
};

constexpr path_marker_table make_path_marker() {
  uint8_t times[41][41] = {};  // dy + 20, dx + 20
  auto toggle = [&](int32_t dx, int32_t dy) { ++times[dy + 20][dx + 20]; };
  for (int32_t i = -4; i <= 4; ++i) toggle(i, 0);
  for (int32_t i = -4; i <= 4; ++i) toggle(0, i);
  ring_marker_points(0, 0, toggle);
  path_marker_table t;
  for (int32_t odd = 1; odd >= 0; --odd) {
    for (int32_t dy = -20; dy <= 20; ++dy)
      for (int32_t dx = -20; dx <= 20; ++dx)
        if (const uint8_t n = times[dy + 20][dx + 20]; n != 0 && (n & 1) == odd) t.offsets[t.count++] = dy * 1024 + dx;
    if (odd) t.odd_count = t.count;
  }
  return t;
}
constexpr path_marker_table path_marker = make_path_marker();

// The marker's pixels with their offsets as constants: a replay makes
// dozens of marker passes a block, and the unrolled pass leaves out the
// table and the loop around each pixel. Odd: one toggle; else fg stays fg
// and any other colour becomes bg.
template <size_t K>
inline void path_marker_pixel(uint8_t* pixels, uint8_t* shadow, const uint8_t* map) {
  constexpr int32_t p = path_marker.offsets[K];
  const uint8_t colour = map[pixels[p]];
  pixels[p] = colour;
  shadow[p] = colour;
}

template <size_t First, size_t... I>
inline void path_marker_pixels(uint8_t* pixels, uint8_t* shadow, const uint8_t* map, std::index_sequence<I...>) {
  (path_marker_pixel<First + I>(pixels, shadow, map), ...);
}

}  // namespace

void fb_draw_path_marker(int16_t x_in, int16_t y_in, uint8_t fg, uint8_t bg, int16_t times) {
  if (times <= 0) return;
  const int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  // Near an edge of the screen or over kept glyphs: the two markers one by one.
  if (!free_on_screen(x - 20, y - 20, x + 20, y + 20)) {
    for (int16_t i = 0; i < times; ++i) {
      fb_draw_plus_marker(x_in, y_in, fg, bg);
      fb_draw_ring_marker(x_in, y_in, fg, bg);
    }
    return;
  }
  uint8_t* const pixels = frame_buffer + y * 1024 + x;
  uint8_t* const shadow = frame_buffer_shadow + y * 1024 + x;
  constexpr size_t odd = size_t(path_marker.odd_count), all = size_t(path_marker.count);
  // The pixels one marker toggles an odd number of times: one toggle when
  // the marker is drawn an odd number of times.
  const toggle_maps_rec& maps = toggle_maps(fg, bg);
  path_marker_pixels<0>(pixels, shadow, (times & 1) != 0 ? maps.once : maps.twice, std::make_index_sequence<odd>{});
  // Toggled an even number of times in all: fg stays, anything else becomes bg.
  path_marker_pixels<odd>(pixels, shadow, maps.twice, std::make_index_sequence<all - odd>{});
  mark_on_screen(x - 20, y - 20, x + 20, y + 20);  // holds the plus's box too
}

bool fb_box_free(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const int32_t vx = rec().viewport_x, vy = rec().viewport_y;
  return x0 <= x1 && y0 <= y1 && free_on_screen(x0 + vx, y0 + vy, x1 + vx + 1, y1 + vy + 1);
}

void fb_toggle_line_twice(int16_t x0_in, int16_t y0_in, int16_t x1_in, int16_t y1_in, uint8_t fg, uint8_t bg,
                          int16_t once_a, int16_t once_b) {
  const int32_t x0 = x0_in + rec().viewport_x, y0 = y0_in + rec().viewport_y;
  const int32_t x1 = x1_in + rec().viewport_x, y1 = y1_in + rec().viewport_y;
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  toggle_line_twice_free(x0, y0, x1, y1, y0_in, once_a, once_b, fg, bg, toggle_maps(fg, bg));
  const int32_t left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
  mark_on_screen(left, top, left + dx + 1, top + dy + 1);
}

void fb_tool_picture_twice(const int16_t (*lines)[4], int16_t count, int16_t row_x0, int16_t row_x1, int16_t face_row,
                           int16_t zero_row, uint8_t fg, uint8_t bg, uint8_t zero_colour) {
  const int32_t vx = rec().viewport_x, vy = rec().viewport_y;
  const toggle_maps_rec& maps = toggle_maps(fg, bg);
  // The box around every primitive's box, reported once as their reports would widen a batch.
  int32_t bx0 = row_x0 + vx, bx1 = row_x1 + vx, by0 = face_row + vy, by1 = face_row + vy;
  auto widen = [&](int32_t x, int32_t y) {
    bx0 = x < bx0 ? x : bx0, bx1 = x > bx1 ? x : bx1;
    by0 = y < by0 ? y : by0, by1 = y > by1 ? y : by1;
  };
  auto line = [&](const int16_t* l, int32_t once_a, int32_t once_b) {
    const int32_t x0 = l[0] + vx, y0 = l[1] + vy, x1 = l[2] + vx, y1 = l[3] + vy;
    toggle_line_twice_free(x0, y0, x1, y1, l[1], once_a, once_b, fg, bg, maps);
    widen(x0, y0);
    widen(x1, y1);
  };
  line(lines[0], INT16_MIN, INT16_MIN);  // the tip, before the rows are set
  fill_run((face_row + vy) * 1024 + row_x0 + vx, row_x1 - row_x0 + 1, fg);
  if (zero_row != INT16_MIN) {
    fill_run((zero_row + vy) * 1024 + row_x0 + vx, row_x1 - row_x0 + 1, zero_colour);
    widen(row_x0 + vx, zero_row + vy);
  }
  for (int16_t i = 1; i < count; ++i) line(lines[i], face_row, zero_row);
  mark_on_screen(bx0, by0, bx1 + 1, by1 + 1);
}

void fb_toggle_pixel(int16_t x_in, int16_t y_in, uint8_t fg, uint8_t bg) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  if (!on_screen(x, y)) return;
  flush_glyphs_under(x, y, x + 1, y + 1);
  plot(x, y, frame_buffer_shadow[y * 1024 + x] == fg ? bg : fg);
  mark(x, y, 1, 1);
}

void fill_screen_rect(int16_t x_in, int16_t y_in, int16_t width, int16_t height, uint8_t colour) {
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  fill_pixels(x, y, width, height, colour);
  mark(x, y, width, height);
  if (width > 0 && height > 0) {
    map_blank_pixels(x, y, x + width - 1, y + height - 1);
    map_blank_glyph_cells(x, y, x + width - 1, y + height - 1);
  }
}

void fill_text_cells(int16_t col0, int16_t row0, int16_t col1, int16_t row1, uint8_t colour) {
  // The viewport's cell origin counts once (goto_text_cell adds it).
  fb_goto_text_cell(col0, row0);
  int32_t width = col1 - col0, height = row1 - row0;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  font_select_rec* font = select_font(nullptr);
  int32_t pixel_height = height * (font ? font->height : text_cell_height);
  int32_t x = cursor_x(), y = cursor_y();
  fill_pixels(x, y, 8 * width, pixel_height, colour);
  mark(x, y, 8 * width, pixel_height);
  map_blank_pixels(x, y, x + 8 * width - 1, y + pixel_height - 1);
}

// --- bitmaps ---

void fb_draw_bitmap(int16_t x_in, int16_t y_in, const uint8_t* bitmap) {
  auto word = [&](size_t i) { return planar_word(bitmap, i); };
  uint32_t width, height;
  if (!read_planar_header(bitmap, &width, &height)) return;
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  uint32_t groups = (width + 31) / 32;
  size_t w = 3;
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t g = 0; g < groups; ++g, w += 3) {
      uint32_t p0 = word(w), p1 = word(w + 1), p2 = word(w + 2);
      uint32_t bits = (g + 1 == groups && width % 32 != 0) ? width % 32 : 32;
      for (uint32_t i = 0; i < bits; ++i) {
        uint32_t b0 = (p0 >> (31 - i)) & 1, b1 = (p1 >> (31 - i)) & 1, b2 = (p2 >> (31 - i)) & 1;
        plot(x + int32_t(32 * g + i), y + int32_t(row), uint8_t(7 * b0 + 56 * b1 + 192 * b2));
      }
    }
  }
  mark(x, y, int32_t(width), int32_t(height));
}

int32_t get_bmp_dimension(const uint8_t* image, int16_t which) {
  if (!((image[0] == 'B' && image[1] == 'M') || (image[0] == 'M' && image[1] == 'B'))) return 0;
  int32_t v;
  if (which == 0) std::memcpy(&v, image + 18, 4);
  else if (which == 1) std::memcpy(&v, image + 22, 4);
  else return 0;
  return v;
}

void draw_bmp_image(int16_t x_in, int16_t y_in, const uint8_t* image, size_t size, int16_t transparent) {
  if (image == nullptr || size < 54) return;
  uint32_t data_offset;
  int32_t width, height;
  uint16_t bits;
  std::memcpy(&data_offset, image + 10, 4);
  std::memcpy(&width, image + 18, 4);
  std::memcpy(&height, image + 22, 4);
  std::memcpy(&bits, image + 28, 2);
  // The picture's header is checked before anything is marked: its sizes
  // come from outside and may be anything.
  if (bits != 8 || width <= 0 || height <= 0 || width > 65535 || height > 65535) return;
  uint64_t stride = (uint64_t(width) + 3) & ~uint64_t(3);
  // A picture whose rows would reach past its bytes draws nothing.
  if (uint64_t(data_offset) + stride * uint64_t(height) > size) return;
  int32_t x = x_in + rec().viewport_x, y = y_in + rec().viewport_y;
  mark(x, y, width, height);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* row = image + data_offset + stride * uint64_t(r);
    int32_t py = y + height - 1 - r;
    for (int32_t i = 0; i < width; ++i) {
      if (transparent != -1 && row[i] == uint8_t(transparent)) continue;
      plot(x + i, py, row[i]);
    }
  }
}

// --- screen ---

void fb_open_screen() {
  if (screen_first_open) {
    reset_viewport();
    std::memset(text_char_plane, ' ', 128 * 54);
    clear_screen_text_map();
    clear_viewport();
    screen_first_open = 0;
  } else {
    clear_text_viewport();
    clear_viewport();
  }
  text_char_cursor = text_attr_cursor = 0;
  host_column_count = screen_columns;
}

// --- glyph output ---

void advance_text_cursor(int16_t width) {
  if (width == 8 || width == 16 || width == 24 || width == 32) {
    text_char_cursor += width / 8;
    text_attr_cursor += width / 8;
  }
}

void draw_glyph_at_cursor(uint16_t ch, uint8_t colour, int16_t inverse) {
  if (screen_text_trace_on != 0) {
    font_select_rec* f = select_font(nullptr);
    if (f) {
      uint8_t set_c = inverse ? rec().background : colour, clear_c = inverse ? colour : rec().background;
      send_char_trace(set_c, clear_c, reinterpret_cast<const char*>(f->header + 32), int16_t(f->height),
                      int16_t((text_char_cursor / 128) * f->height), int16_t((text_char_cursor % 128) * f->width), ch);
    }
  }
  draw_one_glyph(ch, cursor_x(), cursor_y(), colour, inverse, glyph_mode::cursor);
}

void draw_wide_text_at_cursor(const char* text16, uint8_t colour, int16_t inverse) {
  trace_text(text16, colour, inverse, 0, 0, true);
  draw_text_run(text16, cursor_x(), cursor_y(), colour, inverse, glyph_mode::cursor);
}

void draw_text_at(const char* text16, int16_t x, int16_t y, uint8_t colour, int16_t inverse) {
  int32_t ax = x + rec().viewport_x, ay = y + rec().viewport_y;
  trace_text(text16, colour, inverse, ax, ay, false);
  draw_text_run(text16, ax, ay, colour, inverse, glyph_mode::background);
}

void draw_text_transparent_at(const char* text16, int16_t x, int16_t y, uint8_t colour, int16_t inverse) {
  int32_t ax = x + rec().viewport_x, ay = y + rec().viewport_y;
  trace_text(text16, colour, inverse, ax, ay, false);
  draw_text_run(text16, ax, ay, colour, inverse, glyph_mode::transparent);
}

void draw_glyph_at(uint16_t ch, int16_t x, int16_t y, uint8_t colour, int16_t inverse) {
  set_text_unit(single_char_text, 0, wide_text_mark);
  set_text_unit(single_char_text, 1, ch);
  set_text_unit(single_char_text, 2, 0);
  draw_text_at(single_char_text, x, y, colour, inverse);
}

void put_blank_cell() {
  int32_t x = cursor_x(), y = cursor_y();
  fill_pixels(x, y, 8, text_cell_height, rec().background);
  if (glyph_drawing_enabled) {
    map_put(x / 8, y / 14, ' ');
    advance_text_cursor(8);
  } else {
    put_char(' ');
  }
  mark(x, y, 8, text_cell_height);
}

int16_t put_blank_cell_if_wide() {
  if (!is_wide_text_language()) return 0;
  int32_t x = cursor_x(), y = cursor_y();
  fill_pixels(x, y, 8, text_cell_height, rec().background);
  map_put(x / 8, y / 14, ' ');
  advance_text_cursor(8);
  mark(x, y, 8, text_cell_height);
  return -1;
}

uint8_t read_char_at_cursor() {
  uint8_t c = (text_char_cursor >= 0 && text_char_cursor < text_plane_size) ? text_char_plane[text_char_cursor] : ' ';
  ++text_char_cursor;
  return c;
}

void clear_text_and_area(int16_t col, int16_t row, int16_t col1, int16_t row1) {
  clear_text_rect(col, row, col1, row1);
  clear_area(int16_t(8 * col), int16_t(14 * row), int16_t(8 * col1), int16_t(14 * row1 + 14));
}

void draw_wide_text_scaled(const char* text16) {
  int32_t n = get_wide_text_length(text16);
  int32_t x = cursor_x(), y = cursor_y();
  uint8_t colour = rec().drawing_colour, background = rec().background;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t code = get_text_unit(text16, size_t(i) + 1);
    if (language_glyph_data == nullptr || code < language_first_code || code > language_last_code) {
      set_text_unit(single_char_text, 0, wide_text_mark);
      set_text_unit(single_char_text, 1, code);
      set_text_unit(single_char_text, 2, 0);
      put_text_large(single_char_text);
      continue;
    }
    const uint8_t* glyph = language_glyph_data + size_t(code - language_first_code) * 32;
    for (int32_t r = 0; r < 16; ++r) {
      uint16_t bits = uint16_t((glyph[2 * r] << 8) | glyph[2 * r + 1]);
      for (int32_t c = 0; c < 16; ++c) {
        uint8_t v = ((bits >> (15 - c)) & 1) ? colour : background;
        fill_pixels(x + 4 * c, y + 4 * r, 4, 4, v);
      }
    }
    mark(x, y, 64, 64);
    map_glyph(x, y, 64, map_char_of_code(code));
    x += 64;
  }
}

void set_screen_option(uint8_t value) { screen_option_byte = value; }

// --- host text map ---

void clear_screen_text_map() {
  for (int r = 0; r < 54; ++r)
    for (int c = 0; c < 128; ++c) map_put(c, r, ' ');
}

void dump_screen_text(char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  size_t n = 0;
  // A script's wait-text reads the whole map every tick: each row is looked
  // at from its end for its last character, then copied up to there.
  auto cell = [](int r, int c) { return std::atomic_ref<char>(screen_text_map[r][c]).load(std::memory_order_relaxed); };
  for (int r = 0; r < 54; ++r) {
    int len = 128;
    while (len > 0) {
      const char ch = cell(r, len - 1);
      if (ch != 0 && ch != ' ') break;
      --len;
    }
    for (int c = 0; c < len && n + 1 < size; ++c) {
      const char ch = cell(r, c);
      out[n++] = ch == 0 ? ' ' : ch;
    }
    if (n + 1 < size) out[n++] = '\n';
  }
  out[n] = 0;
}

// --- deferred glyphs, painted ---

void fb_begin_mark_batch() { ++mark_batch_depth; }

void fb_end_mark_batch() {
  if (mark_batch_depth <= 0 || --mark_batch_depth > 0) return;
  const int32_t x0 = mark_batch_x0, y0 = mark_batch_y0, x1 = mark_batch_x1, y1 = mark_batch_y1;
  mark_batch_x0 = mark_batch_y0 = mark_batch_x1 = mark_batch_y1 = 0;
  if (x1 > x0 && y1 > y0) show_screen_rect(int16_t(x0), int16_t(y0), int16_t(x1 - x0), int16_t(y1 - y0));
}

void flush_deferred_glyphs() {
  fb_pay_owed_text_paint();
  if (pending_glyph_count != 0) {
    ++pending_glyph_generation;
    const int32_t count = pending_glyph_count;
    pending_glyph_count = 0;
    for (int32_t i = 0; i < count; ++i) {
      const pending_glyph_rec& g = pending_glyphs[i];
      if (!g.live) continue;
      paint_glyph_rows(g);
      mark(g.x, g.y, g.width, g.height);
    }
    std::memset(pending_slots, 0, sizeof pending_slots);
  }
  flush_runs();
  flush_cells();
}

void flush_deferred_glyphs_each_tick(int32_t tick) {
  if (tick != deferred_glyph_tick) {
    deferred_glyph_tick = tick;
    flush_deferred_glyphs();
  }
}

bool fb_owe_text_paint(void (*pay)(), int16_t col, int16_t row, int16_t cols, int16_t rows) {
  // Only the 8 x 14 cell text that would be kept as runs anyway is owed.
  const font_select_rec* font = glyph_drawing_enabled ? select_font(nullptr) : nullptr;
  if (font == nullptr || font->glyphs == nullptr || !glyph_deferral_on || screen_text_trace_on != 0 ||
      font->width != 8 || font->height != 14 || cols <= 0 || rows <= 0)
    return false;
  const int32_t x0 = (int32_t(col) + rec().viewport_column) * 8, y0 = (int32_t(row) + rec().viewport_row) * 14;
  const int32_t x1 = x0 + 8 * cols, y1 = y0 + 14 * rows;
  if (x0 < 0 || y0 < 0 || x1 > cell_grid_columns * 8 || y1 > cell_grid_rows * 14 || y1 > screen_height) return false;
  // An owed box the new one covers would never show; any other is paid first.
  if (owed_paint.pay != nullptr &&
      (x0 > owed_paint.x0 || y0 > owed_paint.y0 || x1 < owed_paint.x1 || y1 < owed_paint.y1))
    fb_pay_owed_text_paint();
  // Taken off first, so the bounds start from the new box when nothing else is kept.
  owed_paint.pay = nullptr;
  grow_pending_bounds(x0, y0, x1, y1);
  owed_paint.pay = pay;
  owed_paint.x0 = x0, owed_paint.y0 = y0, owed_paint.x1 = x1, owed_paint.y1 = y1;
  owed_paint.driver = rec();
  owed_paint.font = current_font;
  owed_paint.run_next_x = glyph_run_next_x, owed_paint.run_y = glyph_run_y, owed_paint.run_col = glyph_run_col;
  return true;
}

void fb_pay_owed_text_paint() {
  if (owed_paint.pay == nullptr) return;
  void (*pay)() = owed_paint.pay;
  owed_paint.pay = nullptr;
  const graphics_driver_rec driver = rec();
  font_select_rec* const font = current_font;
  const int32_t char_cursor = text_char_cursor, attr_cursor = text_attr_cursor;
  const int32_t run_next_x = glyph_run_next_x, run_y = glyph_run_y, run_col = glyph_run_col;
  rec() = owed_paint.driver;
  current_font = owed_paint.font;
  glyph_run_next_x = owed_paint.run_next_x, glyph_run_y = owed_paint.run_y, glyph_run_col = owed_paint.run_col;
  pay();
  rec() = driver;
  current_font = font;
  text_char_cursor = char_cursor, text_attr_cursor = attr_cursor;
  glyph_run_next_x = run_next_x, glyph_run_y = run_y, glyph_run_col = run_col;
}

void fb_forget_kept_under(int16_t x0_in, int16_t y0_in, int16_t x1_in, int16_t y1_in) {
  const int32_t x0 = x0_in + rec().viewport_x, y0 = y0_in + rec().viewport_y;
  const int32_t x1 = x1_in + rec().viewport_x + 1, y1 = y1_in + rec().viewport_y + 1;  // end exclusive
  if (x1 <= x0 || y1 <= y0 || !meets_kept(x0, y0, x1, y1)) return;
  // Paid first: its rows may be kept inside the box, and its text map goes
  // in now, in the order of the drawing.
  pay_owed_under(x0, y0, x1, y1);
  auto inside = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    return x >= x0 && y >= y0 && x + w <= x1 && y + h <= y1;
  };
  ++pending_glyph_generation;
  for (int32_t i = 0; i < pending_glyph_count; ++i) {
    pending_glyph_rec& g = pending_glyphs[i];
    if (g.live && inside(g.x, g.y, g.pixels, g.height)) g.live = 0;
  }
  for (int32_t k = 0; k < kept_run_count; ++k) {
    kept_run_rec& r = kept_runs[k];
    if (r.live && inside(r.x, r.y, 8 * r.count, 14)) r.live = false;
  }
  if (pending_cell_count != 0) {
    const int32_t row0 = (y0 + 13) / 14, row1 = y1 / 14 < cell_grid_rows ? y1 / 14 : cell_grid_rows;
    const int32_t column0 = (x0 + 7) / 8, column1 = x1 / 8 < cell_grid_columns ? x1 / 8 : cell_grid_columns;
    for (int32_t row = row0; row < row1; ++row)
      for (int32_t w = 0; w < cell_grid_columns / 64; ++w)
        if (const uint64_t under = pending_cell_bits[row][w] & column_bits(column0, column1, w); under != 0) {
          pending_cell_bits[row][w] &= ~under;
          pending_cell_count -= __builtin_popcountll(under);
        }
  }
}

void fb_advance_as_text_run(int16_t count) {
  const int32_t x = cursor_x(), y = cursor_y();
  const int32_t column0 = (y == glyph_run_y && x == glyph_run_next_x) ? glyph_run_col + 1 : x / 8;
  glyph_run_y = y;
  glyph_run_next_x = x + 8 * count;
  glyph_run_col = column0 + count - 1;
  text_char_cursor += count;
  text_attr_cursor += count;
}

void reset_frame_buffer_words() {
  // Kept: glyph_deferral_on is the host's choice for the CNC thread. Kept
  // glyphs are painted first, so the window's copy keeps them as before.
  flush_deferred_glyphs();
  deferred_glyph_tick = 0;
  mark_batch_depth = 0;
  mark_batch_x0 = mark_batch_y0 = mark_batch_x1 = mark_batch_y1 = 0;
  pending_cell_count = 0;
  // The counts start again with their memos cleared: a reset leaves the same
  // words whatever ran before it.
  cell_bits_generation = 0;
  clear_box_x0 = clear_box_y0 = clear_box_x1 = clear_box_y1 = 0;
  clear_box_generation = 0;
  std::memset(pending_cells, 0, sizeof pending_cells);
  std::memset(pending_cell_bits, 0, sizeof pending_cell_bits);
  kept_run_count = 0;
  pending_glyph_generation = 0;
  kept_again_last = kept_again_rec{};
  std::memset(kept_runs, 0, sizeof kept_runs);
  std::memset(kept_run_at, 0, sizeof kept_run_at);
  std::memset(kept_run_bits, 0, sizeof kept_run_bits);
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  std::memset(text_char_plane, 0, sizeof text_char_plane);
  std::memset(text_attr_plane, 0, sizeof text_attr_plane);
  text_char_cursor = 0;
  text_attr_cursor = 0;
  input_cursor_column = 0;
  input_cursor_row = 0;
  screen_first_open = 1;
  host_column_count = 0;
  screen_option_byte = 0;
  // The host's thread reads the text map while a new CNC thread starts.
  for (auto& row : screen_text_map)
    for (char& ch : row) std::atomic_ref<char>(ch).store(0, std::memory_order_relaxed);
  glyph_run_next_x = -1;
  glyph_run_y = -1;
  glyph_run_col = 0;
  // Cleared byte by byte, padding included, as at program start.
  std::memset(&owed_paint, 0, sizeof owed_paint);
  owed_paint.run_next_x = -1;
  owed_paint.run_y = -1;
  toggle_maps_of_colours = {};  // made again for the next colours
}
