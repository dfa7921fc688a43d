// Loading programs from text: a program file read line by line from a device
// is stored program by program into program memory. Each "O" line starts a
// program, each further line becomes one block, and a line the tokeniser
// refuses is kept as a comment. A copy of the directory taken before the load
// lets a load that ends without its end marker leave memory as it was.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "program/program_memory.h"

struct directory_backup_rec {
  int16_t count;                            // program_count
  int16_t rows;                             // program_list_rows
  int32_t used_end;                         // memory_used_end
  int32_t offsets[directory_entries];
  int32_t numbers[directory_entries];
  uint8_t flags[directory_entries];
};
extern directory_backup_rec directory_backup;
extern int16_t overwrite_all_flag;          // -1 after the operator answered A; cleared per load
extern int32_t last_started_number;         // number of the last program the loader started
extern char program_name_digits[6];         // five digits of the last "O" line
extern char program_name_comment[82];       // the rest of the last "O" line

// A source of program text lines, read as disk_receive_line reads a device
// file: mode 0 starts, 1 puts the next line into token_text_buffer and
// returns its length (0 or less at the end), 3 ends; filter 2 is the
// program-text filter.
using program_line_source = int16_t (*)(int16_t mode, int16_t filter);

// Reads the opened device file and stores its programs; -1 when the load was
// refused or failed, 0 when it succeeded; *last_number gets the number of the
// last program stored. The caller takes the directory backup before the read.
// With a source of its own the lines come from it instead of the device, and
// a program of an existing number is replaced as after the answer A. A read
// that RESET ends (disk_receive_reset) or a stop of the thread inside a
// program removes that program and names it on the message line.
// A device file of 2 GiB or more (its size word held at the 32-bit limit)
// is refused before a byte is read: load_file_too_large.
inline constexpr int16_t load_file_too_large = -2;
int16_t load_programs_from_text(char command, int32_t* last_number, program_line_source source = nullptr);
// The alarm the last load failed with, 0 when none.
extern int16_t last_load_alarm;
// The number of the program that RESET (or the exit) cut short in the last
// load and that was removed for it, -1 when none.
extern int32_t cut_program_number;

void save_directory_backup();
void restore_directory_backup();
// The line in token_text_buffer without leading blanks, without its last
// character and the blanks before it, followed by LF; the new length.
int16_t trim_text_line(int16_t length);
// Tokenises the line and appends it as one block at memory_used_end: the item
// count, the tokeniser's negative alarm, -434 when it does not fit, -311 when
// a non-empty line gave no items.
int16_t store_text_block(int16_t length);
// Turns the line into a comment the tokeniser accepts; the new length.
int16_t make_comment_line(int16_t length);
// Reads an "O" or ":" line: 1 to 5 digits into program_name_digits, the rest
// into program_name_comment (*kind 2, else 1). 5, or -1 for a bad name.
int16_t parse_program_name_line(const char* text, int16_t* kind);
// Up to 10 digits as a number; -1 for anything else.
int32_t parse_decimal_digits(const char* text);
// Makes room for the program about to be loaded at offset: 0 go on, -1 or -2
// skip it, -3 directory full, -4 stop (RESET), -5 the old copy cannot be removed.
int16_t start_loaded_program(int32_t number, int32_t offset, int16_t started, bool* overwritten);
// Checks the header at offset and moves everything behind the program down
// over it; the length less 2 (*length the whole length), or -1.
int32_t remove_program_for_reload(int32_t offset, int32_t* length);
// Removes the program stored last from the directory and memory.
void drop_last_loaded_program();
// Asks "LOAD OFFSETS (Y/N)?" and on Y reads the offsets that follow.
void ask_load_offsets();
// Asks "OVERWRITE Onnnnn (Yes/No/All)?"; the key answered.
int16_t confirm_loaded_overwrite();

// Puts this area's RAM words back to their values at program start.
void reset_program_loader_words();
