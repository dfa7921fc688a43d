// Stand-ins for the servo plots until the debug displays are built.
#include "diagnostics/servo_plots.h"

// PENDING: plot_state := -1, the two short lines and the dotted rows at y 160 and 284.
void draw_sample_plot_frame() {}
// PENDING: the three traces from sample_capture_ring on baselines 85, 175 and 265.
void draw_sample_plot() {}
// PENDING: store the sample-plot state word.
void set_plot_state(int16_t) {}
// PENDING: plot the next column of the live servo plot, wrapping after 489 to 1.
void step_live_servo_plot() {}
// PENDING: zero sample_capture_ring and sample_capture_index.
void clear_sample_capture() {}
