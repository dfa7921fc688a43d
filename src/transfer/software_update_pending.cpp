// Stand-ins for the software updater until it is built.
#include "transfer/software_update.h"

int16_t updater_active;

// PENDING: count a failed write in the updater's error counts.
void count_update_write_error() {}
// PENDING: count a failed read in the updater's error counts.
void count_update_read_error() {}
// PENDING: by the active image's load state run the automatic initialisation
// (1, 3) or the reload of the saved data files (2).
void resume_after_update() {}

void reset_software_update_words() {
  updater_active = 0;
}
