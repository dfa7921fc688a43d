// Disk program and table transfers: the disk side of the transfer
// destinations (a character sink that counts a file in a first pass and
// writes it in 512-byte blocks in a second), programs and tables written to
// and read from the file named on the input line, the delete typed as
// "DEL name", the directory listing received as a program, the start of DNC
// from a disk file and the progress window. Every name from the input line
// passes the file-name check before it joins a path; the file server's drive
// folders confine it again. Runs on the CNC thread; owns no battery-backed
// data.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t disk_write_counting;  // 1 in the counting pass of a two-pass write
extern int16_t disk_dnc_active;      // 1 while DNC characters come from a disk file

// --- the disk writers of the transfer frame (0 done, -1 the write stopped) ---
// The text into the open disk transfer: in the counting pass only counted;
// in the writing pass stored in the block and every full block sent. With
// disk_flush_state 1 the file's last, partial block goes out after it. -1
// when a key is waiting, a block could not be sent, or no file is being
// written.
int16_t write_disk_text(const char* text);
int16_t write_disk_char(int16_t ch);         // write_disk_text of a one-character text
int16_t write_disk_line(const char* text);   // the text, then CR LF

// --- program files ---
int16_t write_program_file_start();                // EOB, '%', EOB
int16_t write_program_file_end();                  // '%', then EOB with the last block
int16_t write_program_to_disk_file(int16_t index);  // the program's blocks as lines; 0 or -1
// The program list's choice as one program file: one program, or ALL (with
// the offsets as O999999 under setting 156). -1 when nothing was written.
int16_t write_selected_programs();
// Writes the programs to the typed file (the device manager's selection when
// from_selection): -1 written, 0 refused or failed.
int16_t write_programs_to_disk(int16_t from_selection);
// Reads the programs of the typed file into memory: -1 started, 0 refused.
int16_t read_programs_from_disk();
// Posts open_command, stores the programs of the answer (the next blocks
// with next_command) and makes the last one current; 0, or -1 on a failure.
int16_t receive_programs_from_disk(char open_command, char next_command);
// An older loader kept for its format: the opened file's programs, a program
// O999999 offering its offsets ("LOAD OFFSETS (Y/N)?"). 0, or the alarm of
// the failure (431 a program without a name in ALL, 432 a bad program line,
// 433 nothing received, 434 memory full).
int16_t load_programs_with_offsets();

// --- device files ---
// Deletes the file named after "DEL " on the input line: 0 refused or not
// found, -1 deleted.
int16_t delete_device_file();
// DISK DIR: the listing of the current (or typed) directory stored as the
// program named by parameter 222. -1 listed, 0 refused.
int16_t list_disk_directory();
// Puts the device name of setting 134 into the input line (file server
// running, line not starting with '/' or '.', setting changed since the
// last time).
void put_device_name_in_input_line();
// Forgets the CONNECTION TYPE whose device name went into the input line
// last, so the next directory listing puts the device name in again.
void forget_applied_connection_type();

// --- tables ---
// Writes table kind 0..9 (0 parameters, 1 offsets, 2 settings, 3 macro
// variables, 4 block queue, 5 debug samples, 6 alarm history, 7 tool
// management, 8 pallet positions, 9 key history) as the typed file. 0, or
// the destination check's result.
int16_t save_table_to_disk(int16_t kind);
// Reads table kind 0, 1, 2, 3, 7 or 8 from the typed file. 0, or -1 when the
// file could not be opened.
int16_t load_table_from_disk(int16_t kind);
// The alarm history written as the typed file (two passes).
int16_t save_alarm_history_to_disk();

// --- DNC and the write's end ---
// The typed file becomes the DNC source: '1' is posted and the DNC reader
// takes the blocks through disk_block_ready and disk_read_char.
int16_t start_disk_dnc();
// Abandons the file being written: the server discards what it received,
// and an existing file of that name stays as it was.
void abort_disk_write();

// Puts this area's RAM words back to their values at program start.
void reset_disk_transfer_words();
