// Stand-ins for the encoder and servo data pages until the diagnostics pages are built.
#include "diagnostics/servo_pages.h"

// PENDING: the first board's per-axis servo values (gains, currents, errors) in text cells.
void draw_servo_data_page() {}
// PENDING: the same for the second board's axes.
void draw_board2_servo_data_page() {}
// PENDING: the linear-scale encoder board's readings per axis.
void draw_encoder_page() {}
