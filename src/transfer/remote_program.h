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
// Reads and tokenises the next line of the current program file into
// device_block_buffer: 0 or more, -1 a read error, -2 no file open, -3 end of file.
int16_t read_next_file_block();
// --- device-file programs that a running program calls ---
// Opens the program file at path (inside the drive folder) in a free record
// and makes it current; 0, or an alarm number (972 open failed, 997 table full).
int16_t open_file_program(const char* path);
void select_file_program(int16_t record);     // the record becomes the current program file
void close_file_program(int16_t record);      // closes the record's file and frees it
int32_t tell_file_program();                  // read position of the current program file
// The file name of a called program number into out (room for size bytes); its length, 0 when none can be formed.
int16_t format_file_code(int32_t number, char* out, int16_t size);
// Offset of the word letter+value in the current program file from from, else from wrap up to from; -1 none.
int32_t find_code_in_file(int16_t letter, int32_t value, int32_t from, int32_t wrap);
extern uint8_t device_block_buffer[256];  // the block read from the device file, '@' at 0
extern int32_t device_block_position;     // file position of that block

// Puts this area's RAM words back to their values at program start.
void reset_remote_program_words();
