// The graphics segment ring: the tool-path simulation does not draw, it
// appends drawing orders (segments) to a ring of 12000, and the GRAPHICS page
// drains the ring on every screen pass and draws each order, so that only new
// orders are drawn and the path already on the screen stays. Everything that
// moves with the tool (the marker, the Z-view tool picture) is drawn by
// toggling pixels, so drawing it again at the same place removes it. A slot
// carries its own full mark (type other than -1): the reader stops at the
// first empty slot; a writer that laps the reader overwrites the oldest
// unread orders, which only affects what is drawn. Producer and consumer both
// run on the CNC thread, one after the other.
#pragma once
#include <cstdint>

// One drawing order.
struct graphics_segment_rec {
  int16_t type;    // GSEG_*; -1 an empty slot
  int16_t x1, y1;  // first point (type 101: depth and phase of the old tool picture)
  int16_t x2, y2;  // second point (type 101: of the new picture; 0 for 102)
};

// Kinds of order.
inline constexpr int16_t GSEG_EMPTY = -1;
inline constexpr int16_t GSEG_MOVE = 1;         // tool marker moved without a line
inline constexpr int16_t GSEG_LINE = 2;         // marker moved along a line
inline constexpr int16_t GSEG_MARKER = 3;       // marker shown at (x1, y1)
inline constexpr int16_t GSEG_INSET_LINE = 100; // inset-view line, already inside rectangle 2
inline constexpr int16_t GSEG_Z_TOOL = 101;     // Z-view tool picture: old erased, new drawn
inline constexpr int16_t GSEG_DRILL_POINT = 102; // 7 x 7 cross at (x1, y1)

inline constexpr int16_t graphics_ring_size = 12000;

struct graphics_segment_ring_rec {
  graphics_segment_rec slots[graphics_ring_size];
  int16_t write_index;  // 0..11999
  int16_t read_index;   // 0..11999
};

// --- state ---
extern graphics_segment_ring_rec graphics_segment_ring;
extern int16_t work_zero_line_row;  // row of the Z view's work-zero line as last drawn; -1 none

// --- the ring ---
void clear_graphics_ring();  // every slot empty, both indices 0
void add_graphics_segment(int16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Takes the order at the read index into out: -1, or 0 when the slot is empty.
int16_t take_graphics_segment(graphics_segment_rec* out);
// Draws every waiting order, in the current foreground colour.
void replay_graphics_segments();

// --- the Z view ---
void draw_z_view_tool(int16_t depth, int16_t phase);  // depth in Z-view pixels below the home row
void reset_work_zero_line();

// Puts this area's RAM words back to their values at program start.
void reset_graphics_ring_words();
