// Disk program and table transfers: the disk side of the transfer
// destinations (a line writer that fills 512-byte blocks of the open device
// file) and the saving of one table as a text file under the name typed on
// the input line. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Writes the text and CR LF into the open disk transfer; -1 when the
// transfer failed or was aborted.
int16_t write_disk_line(const char* text);
// One character into the open disk transfer; -1 when it failed.
int16_t write_disk_char(int16_t ch);
// The text into the open disk transfer; with disk_flush_state 1 the file's
// last, partial block goes out after it. -1 when it failed.
int16_t write_disk_text(const char* text);
// Writes table kind 0..9 as a text file under the name on the input line
// (9: the key history).
void save_table_to_disk(int16_t kind);
// Reads table kind 0 parameters, 1 offsets, 2 settings, 3 macro variables,
// 7 tool management or 8 pallet positions from the file named on the input line.
void load_table_from_disk(int16_t kind);
// Writes the programs (all with 0) to the file named on the input line.
void write_programs_to_disk(int16_t from_selection);
// Loads the programs of the file named on the input line.
void read_programs_from_disk();
// Forgets the CONNECTION TYPE whose device name went into the input line
// last, so the next directory listing puts the device name in again.
void forget_applied_connection_type();

// --- program files of the disk write (write_marked_programs) ---
// Starts a program file on the disk device; 0 done, non-zero failed (reported there).
int16_t begin_disk_program_file();
// Directory entry index as text ("O%05ld:" line and its decoded blocks) into
// the open disk file; 0 done, -1 failed.
int16_t write_program_to_disk_file(int16_t index);
// Ends and closes the program file; 0 done.
int16_t end_disk_program_file();
