// The device-file program and its file view as RESET and the execution reset
// move them. CNC thread.
#pragma once
#include <cstdint>

int16_t get_file_program_count();      // device-file programs present
extern int16_t current_file_program;  // index of the current device-file program
int32_t get_file_program_offset(int16_t program);  // start offset of a device-file program
void seek_file_program(int32_t offset);
void set_file_view_search(int16_t view, int16_t search);
void set_file_view_line(int16_t view, int32_t offset);
int32_t get_file_view_top(int16_t view);
int32_t get_file_view_end(int16_t view);
int32_t get_file_read_line_end(int16_t view);  // the file's read-line end
void mark_file_view_changed(int16_t view);
void reselect_remote_file_view();      // the execution reset: reselect, reset and reopen the current file view
int32_t remote_file_start_position();  // the run position at the start of the device file
void start_dnc();                      // MODE_DNC after an execution reset
// Reads and tokenises the next line of the current program file into
// device_block_buffer: 0 or more, -1 a read error, -2 no file open, -3 end of file.
int16_t read_next_file_block();
extern uint8_t device_block_buffer[256];  // the block read from the device file, '@' at 0
extern int32_t device_block_position;     // file position of that block

// Puts this area's RAM words back to their values at program start.
void reset_remote_program_words();
