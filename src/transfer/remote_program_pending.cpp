// Stand-ins for the device-file program services until the file devices are built.
#include "transfer/remote_program.h"

// PENDING: count the device-file programs.
int16_t get_file_program_count() { return 0; }
int16_t current_file_program;
// PENDING: the start offset of the device-file program.
int32_t get_file_program_offset(int16_t) { return 0; }
// PENDING: seek the device-file program.
void seek_file_program(int32_t) {}
// PENDING: the search state of a file view.
void set_file_view_search(int16_t, int16_t) {}
// PENDING: the shown line of a file view.
void set_file_view_line(int16_t, int32_t) {}
// PENDING: the top offset of a file view, negative when none.
int32_t get_file_view_top(int16_t) { return -1; }
// PENDING: the end offset of a file view.
int32_t get_file_view_end(int16_t) { return 0; }
// PENDING: the read-line end of the view's file.
int32_t get_file_read_line_end(int16_t) { return 0; }
// PENDING: mark the file view changed.
void mark_file_view_changed(int16_t) {}
// PENDING: reselect and rebuild the current file view.
void reselect_remote_file_view() {}
// PENDING: the start position of the device file.
int32_t remote_file_start_position() { return 0; }

// PENDING: read and tokenise the next line of the current program file; no file is open until then.
int16_t read_next_file_block() { return -2; }
// PENDING: open the named program file through the file-device requests and make it current.
int16_t open_file_program(const char*) { return 972; }
// PENDING: make the record the current program file.
void select_file_program(int16_t) {}
// PENDING: close the record's program file.
void close_file_program(int16_t) {}
// PENDING: the read position of the current program file.
int32_t tell_file_program() { return 0; }
// PENDING: "O" and five digits of the number, with the device's program-file extension.
int16_t format_file_code(int32_t, char* out, int16_t size) {
  if (size > 0) out[0] = 0;
  return 0;
}
// PENDING: search the current program file for the word, wrapping once.
int32_t find_code_in_file(int16_t, int32_t, int32_t, int32_t) { return -1; }
uint8_t device_block_buffer[256];
int32_t device_block_position;

void reset_remote_program_words() {
  current_file_program = 0;
  for (auto& b : device_block_buffer) b = 0;
  device_block_position = 0;
}
