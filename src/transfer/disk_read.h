// Reading program text from a device file: the disk line reader that hands a
// file to the program loader line by line, the device command it rides on,
// its progress box, the log of rejected lines, and the device-file delete
// typed as "DEL name". Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "transfer/file_mailbox.h"  // disk_command_char, finish_disk_command

// Name, "(line)", 80 characters of the line, CR and the 0: nothing is cut.
inline constexpr int16_t load_error_line_size = 7 + 13 + 80 + 2;
extern char load_error_line[load_error_line_size];  // the last rejected line, as format_load_error_line wrote it
extern int32_t disk_received_bytes;     // bytes read from the open file so far

// Waits for the file server's answer to the open request; -1 when the
// transfer was aborted (RESET).
int16_t wait_disk_open_reply();
// Mode 0 starts the read; mode 1 reads the next line of the open file into
// token_text_buffer and returns its length (0 or less at the end); with a
// filter above 0 (program text) ';' becomes a blank, letters outside comments
// become upper case, runs of blanks become one, CR is dropped, LF ends the
// line and a '%' makes the line "%" LF. Modes 2 and 3 end the read.
int16_t disk_receive_line(int16_t mode, int16_t filter);
// The progress box of a device transfer: op 0 opens, 1 closes, 2 spins, 3 counts.
void show_disk_progress(int16_t x, int16_t y, int32_t done, int32_t total, int16_t op);
// Writes name (up to 7 characters), "(line)" and the received line into
// load_error_line, to show a line that was rejected.
void format_load_error_line(const char* name, int32_t line_number);
// Deletes the device file named after "DEL " on the input line.
void delete_device_file();

// Host stand-in of the open request: the file the next read delivers.
bool open_disk_read_file(const char* host_path);

// The program-text filter of a device read, one printable character at a
// time: outside comments ';' becomes a blank and letters upper case; a blank
// after a blank is dropped. Returns the character to keep, -1 to drop it.
inline int filter_program_text_char(int c, bool* in_comment, bool* after_blank) {
  if (!*in_comment) {
    if (c == '(') *in_comment = true;
    else if (c == ';') c = ' ';
    else if (c >= 'a' && c <= 'z') c -= 32;
  } else if (c == ')') {
    *in_comment = false;
  }
  if (c == ' ' && *after_blank) return -1;
  *after_blank = c == ' ';
  return c;
}

// Puts this area's RAM words back to their values at program start.
void reset_disk_read_words();
void reset_load_error_line_words();
