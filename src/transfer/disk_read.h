// Reading text from a device file: the two disk line readers that hand a file
// to the program loader and the table readers line by line, the wait for the
// open answer, the progress box and the log of rejected lines. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

#include "transfer/file_mailbox.h"  // disk_command_char, finish_disk_command

// Name, "(line)", 80 characters of the line, CR and the 0: nothing is cut.
inline constexpr int16_t load_error_line_size = 7 + 13 + 80 + 2;
extern char load_error_line[load_error_line_size];  // the last rejected line, as format_load_error_line wrote it
extern int32_t disk_received_bytes;     // characters read from the open file so far
extern int16_t disk_receive_error;      // -1 after a line read ended the transfer (no "DISK DONE")
extern int16_t disk_receive_reset;      // -1 when RESET (or the exit) ended the read before the file's end
// -1 while the program loader reads: the RESET that ends the read leaves its
// action (reset_control) to the loader, which runs it once memory is whole.
extern int16_t disk_reset_action_deferred;

// Waits for the file server's answer to the open request; -1 when the
// transfer was aborted (RESET).
int16_t wait_disk_open_reply();
// Mode 0 starts the read ("WAITING..."); mode 1 reads the next line of the
// open file into token_text_buffer and returns its length, -1 when the
// transfer is over (end of file, an error or RESET). With a filter above 0
// (program text) letters outside comments become upper case, ';' a blank,
// runs of blanks one blank (every blank is kept in a directory listing), CR
// is dropped, LF ends the line, and a '%' or Ctrl-Z makes the line "%" LF.
// With filter 0 (the leader before the first '%') only a '%' is kept. Mode 2
// ends with "DISK DONE" (unless a read failed), mode 3 without it.
int16_t disk_receive_line(int16_t mode, int16_t filter);
// Line reader of the parameter receive parser (flags: 1 LF ends a line, else
// 512 characters; 2 comments kept; 4 the text before the first '%' skipped;
// 8 the second '%' ends the line; 0x10 a key is awaited after each call;
// 0x20 "WAITING..." and "DISK DONE"; 0x40 the line shown in debug display
// mode). Mode 1: the length, -1 at the end or when a letter or digit comes
// before the first '%'.
int16_t disk_read_filtered_line(int16_t mode, int16_t flags);
// The progress box of a device transfer: op 0 opens it at (x, y) (0, 0: at
// its usual place, beside the device manager or at the bottom left), 1
// closes it, 2 turns the spinner every 20000 of done, 3 shows done and
// total in thousands, 4 "SCANNING FOR NEXT PROG".
void show_disk_progress(int16_t x, int16_t y, int32_t done, int32_t total, int16_t op);
// Writes name (up to 7 characters), "(line)" and the received line into
// load_error_line, to show a line that was rejected.
void format_load_error_line(const char* name, int32_t line_number);
// Deletes the device file named after "DEL " on the input line.
int16_t delete_device_file();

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
