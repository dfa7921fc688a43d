// Servo plots of the debug displays: the capture ring of servo samples and
// the per-axis capture channels, the sample plot (three traces of captured
// samples), its frame, the live servo plot (a scrolling trace of X, Y, Z,
// the spindle and A and B while a cycle runs) and a cross-hair cursor.
// Pixels are drawn through the graphics driver in viewport coordinates with
// the drawing colours in force. Runs on the CNC thread; owns nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

#include "config.h"

inline constexpr int16_t sample_ring_size = 2048;      // bytes of the capture ring
inline constexpr int16_t sample_plot_columns = 1018;   // columns of a sample trace
inline constexpr int16_t sample_plot_traces = 3;
inline constexpr int16_t capture_channel_count = is_mill ? 10 : 12;  // one per axis
inline constexpr int16_t live_plot_last_column = 489;  // the live plot wraps from here to 1

// Cross-hair cursor over a plot.
struct plot_cursor_rec {
  int16_t x;            // 1..1020
  int16_t y;            // 1..764
  int16_t on;           // -1 while shown
  int16_t axis;         // 1 the jog handle moves x, 2 y
  int32_t handle_count; // jog handle count at the last look
  int32_t move_tick;    // tick_count of the last move
};

// --- state ---
extern uint8_t sample_capture_ring[sample_ring_size];
extern int16_t sample_capture_index;                     // next write position, below sample_ring_size
extern int16_t capture_channel_values[capture_channel_count];
extern int16_t capture_channel_extras[capture_channel_count];
extern uint8_t sample_plot_previous[sample_plot_traces * sample_plot_columns];  // the samples drawn last
extern int16_t plot_state;            // -1 after a plot frame, 0 when the HELP/CALC page enters a plot tab
extern int16_t live_plot_column;      // 1..489, 0 before the first column
extern int32_t live_plot_next_time;   // tick_count of the next column
extern int32_t live_plot_interval;    // ticks between the last two columns
extern plot_cursor_rec plot_cursor;

// --- plots ---
void clear_sample_capture();            // zeroes the capture ring and its write position
int16_t get_capture_channel(int16_t i);  // capture_channel_values[i]; 0 outside the channels
// Three traces of the ring's bytes (signed) on baselines 85, 175 and 265; the
// previous drawing's pixels are erased, the baselines drawn dotted.
void draw_sample_plot();
// plot_state := -1; the two short border lines and the dotted rows at y 160 and 284.
void draw_sample_plot_frame();
void set_plot_state(int16_t state);
int16_t get_plot_state();
// One step of the live plot: the pixels of this column; a new column every
// 10 ticks, wrapping from 489 to 1. Resets while no cycle runs. A trace
// whose scale divisor is 0 is not drawn.
void draw_live_servo_plot();

// --- capture writers (one byte at sample_capture_index, which then advances) ---
void capture_sample(int16_t n, int32_t value);       // debug display mode, SPARE 2 bit 0x10000 of axis n, value non-zero
void set_capture_channel(int16_t n, int16_t value);  // stores the value; its low byte with switch bit 0x80 of axis n
void load_capture_channels();                         // axes 0..5 from the first board
void load_board2_capture_channels();                  // the second board's axes, with the board only
void append_capture_channels();                       // the first board's channels into the ring
void append_board2_capture_channels();                // the second board's channels into the ring
void swap_capture_channels_4_9();

// The cross-hair: "SGC" with WRITE toggles it; jog keys choose the
// coordinate and the jog handle moves it.
void move_plot_cursor();

// Puts this area's RAM words back to their values at program start.
void reset_servo_plot_words();
