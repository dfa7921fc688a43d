// Placeholders of the lathe page variants (subsystem 16) for what their
// later issues build. Each keeps the common page working in the LATHE until
// then.
#include "lathe/pages/bar_feeder_page.h"

void run_bar_feeder_status_box() {
  // PENDING: the bar feeder's status box on the DIAGNOSTICS page (the bar feeder page issue); draws nothing yet.
}
