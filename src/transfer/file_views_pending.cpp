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

// PENDING: load and draw the view's lines around its current line.
int16_t update_file_view(int16_t) { return -1; }
// PENDING: -1 once the view's lines are loaded.
int16_t file_view_loaded(int16_t) { return -1; }
// PENDING: the cursor keys move the view's current line.
void handle_file_view_key(int16_t, int16_t) {}
// PENDING: store the view's text area.
void place_file_view(int16_t, int16_t, int16_t, int16_t, int16_t) {}
// PENDING: the view's file name and folder path.
const char* get_file_view_name(int16_t) { return ""; }
const char* get_file_view_path(int16_t) { return ""; }
// PENDING: store the view's file name.
void set_file_view_name(int16_t, const char*) {}
// PENDING: the path of the program-file record that runs.
const char* get_file_program_path() { return ""; }
// PENDING: name and path of a device file slot.
const char* get_file_slot_name(int16_t) { return ""; }
const char* get_file_slot_path(int16_t) { return ""; }

void reset_file_view_words() {
  current_file_view = 0;
}
int16_t file_view_is_current(int16_t) { return -1; }
void set_file_view_window(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
