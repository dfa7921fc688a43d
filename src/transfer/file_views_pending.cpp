// Stand-in for the device-file views until they are built.
#include "transfer/file_views.h"

// PENDING: close every open device-file program record.
void reset_file_programs() {}
// PENDING: mark every file view unloaded and clear its path.
void close_all_file_views() {}

int16_t current_file_view;
// PENDING: mark the file view as not loaded.
void invalidate_file_view(int16_t) {}
// PENDING: close the file slot of the view.
void close_file_view(int16_t) {}
// PENDING: set the view's path and reopen it.
void set_file_view_path(int16_t, const char*) {}
// PENDING: copy the program-file path.
void set_file_program_path(const char*) {}
// PENDING: fnc_active := 0, the view's device bits cleared, the memory program reopened.
void leave_device_program() {}

void reset_file_view_words() {
  current_file_view = 0;
}
