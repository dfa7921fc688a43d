// Servo plots of the debug displays: three traces of captured servo samples
// and a scrolling live trace of the axis positions and the spindle while a
// cycle runs. Runs on the CNC thread.
#pragma once
#include <cstdint>

void draw_sample_plot_frame();           // clears the plot state, draws the border lines, labels and dotted rows
void draw_sample_plot();                 // the three traces of the captured samples, the previous ones erased
void set_plot_state(int16_t state);
void clear_sample_capture();            // zeroes the capture ring and its write position      // the sample-plot state word; -1 restarts the live plot
void step_live_servo_plot();             // the next column of the live plot while a cycle runs, else the column reset
