// Placeholders of the bar feeder's page routines (subsystem 15) until the
// bar feeder issue lands: the page shows its title and kind, no value
// changes, keys and WRITE change nothing.
#include "lathe/devices/bar_feeder.h"
#include "screen/format.h"
#include "screen/window_widget.h"

int16_t poll_bar_feeder_page() {
  // PENDING: the bar feeder's change poll (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). No value is kept yet, so none changes.
  return 0;
}

void draw_bar_feeder_values(window_rec* win, int16_t kind) {
  // PENDING: the bar feeder page's values (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). Until then its title and which of the two pages it is.
  set_window_colour(win, 0);
  draw_window_text(win, 6, 2, "BAR FEEDER", 40);
  draw_window_text(win, 6, 18, kind == 4 ? "SERVO BAR FEEDER" : "BAR FEEDER", 40);
}

void handle_bar_feeder_input(int16_t) {
  // PENDING: the bar feeder page's input routine (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). No field takes a value yet.
}

void capture_bar_feeder_values() {
  // PENDING: the bar feeder page's capture on WRITE (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). No field takes a value yet.
}
