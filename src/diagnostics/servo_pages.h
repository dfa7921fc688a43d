// The encoder and servo data pages of the diagnostics: per-axis servo
// values of the first and the second controller board and the linear-scale
// encoder readings, drawn in text cells of an 80-column screen. Runs on the
// CNC thread; owns no battery-backed data.
#pragma once

void draw_servo_data_page();         // the first board's axes
void draw_board2_servo_data_page();  // the second board's axes
void draw_encoder_page();            // the linear-scale encoder board
