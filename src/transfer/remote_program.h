// Programs run from device files (FNC): the interpreter asks for one block at
// a time and gets the next line of the file read through the file request
// layer, trimmed, tokenised and framed as a program-memory block in
// file_block_buffer. Called programs (M98) open further files beside the FNC
// file, up to 25 at once in file_program_table. Also the searches of program
// text for address words: at once for the interpreter, and spread over passes
// for the file view. Every path reaches the host only through
// open_file_any_case and the file server's drive folders. CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

inline constexpr int16_t file_program_limit = 25;      // open program files
inline constexpr int16_t file_path_size = 128;         // bytes of a path field, NUL included
inline constexpr int16_t file_block_buffer_size = 512;
inline constexpr int16_t number_text_limit = 16;       // characters of a value normalize_number_text takes

// One open program file.
struct file_program_rec {
  char path[file_path_size];  // the path as opened
  uint8_t loaded;             // 1 once the line after the first '%' was found
  int32_t position;           // offset of the next line to read
  int32_t start_offset;       // offset of the first line after the '%' line
  int32_t size;               // file size
  int16_t slot;               // file request slot, 0 when closed
};

// --- state ---
extern file_program_rec file_program_table[file_program_limit];
extern int16_t current_file_program;  // record the interpreter reads, -1 none
extern int16_t file_program_count;    // open records
extern int16_t file_subfile_flag;     // 0 the FNC file alone, 1 a called file is open, 2 the view reopened since
extern char file_program_path[file_path_size];  // the FNC file chosen in the device manager
extern int32_t file_program_pos;      // the position kept for the current file between reads
extern uint8_t use_view_start;        // 1: the next start search takes the file view's start
extern uint8_t file_block_buffer[file_block_buffer_size];  // the block of the last line read, '@' at 0
extern int32_t device_block_position;  // file offset of the line that block came from
extern int16_t file_line_length;       // length of the last line after trimming
extern int32_t file_view_read_end;     // the FNC view's line a cycle start or RESET last read on from

// --- records ---
// Closes all records; current -1; the next start search takes the view's start.
void reset_file_programs();
// Opens path (a bare name: in the folder of the current record) in a free
// record and makes it current: 0, or the alarm to raise (972 not opened or
// the path does not fit, 997 too many files open).
int16_t open_file_program(const char* path);
void close_file_program(int16_t record);      // closes the record's slot
file_program_rec* get_file_program(int16_t record);  // nullptr outside 0..24
void select_file_program(int16_t record);     // the record becomes current
int32_t get_file_program_offset(int16_t record);  // its start offset (0 before it is loaded)
int32_t get_file_program_position();          // the current record's position
int32_t tell_file_program();                  // the same, as the interpreter calls it
void seek_file_program(int32_t offset);       // the current record reads on from offset
// Reads the block at offset into file_block_buffer and seeks back to offset: read_next_file_block's result.
int16_t read_file_program_block_at(int32_t offset);
int16_t get_file_program_slot();              // the slot of the current record (no caller)
int16_t get_current_file_program();           // current_file_program (no caller)
void set_file_program_path(const char* path);  // bounded; a path that does not fit is refused ("PATH IS TOO LONG")
const char* get_file_program_path();
const char* get_file_program_name(int16_t record);          // the part after the last '/' or '\'
void get_file_program_folder(int16_t record, char* out);     // the part before it (file_path_size bytes)
void set_file_program_count(int16_t n);       // the sub-file flag
int16_t get_file_program_count();

// --- blocks ---
// 0 block ready (or the '%' line passed), -1 tokeniser error (queued as an
// alarm block), -2 the start was not found, -3 end of file.
int16_t read_next_file_block();
int32_t file_read_line_end(int32_t offset);   // offset after the line at offset (position kept)
// The read-line end of the current program file, as RESET positions the view.
int32_t get_file_read_line_end(int16_t view);
int32_t remote_file_start_position();         // start offset of the current program file
// "O" and the number in 5 digits with ".nc" (n = -1: out keeps its text and
// gets the extension); its length, 0 when it does not fit size.
int16_t format_file_code(int32_t number, char* out, int16_t size);

// --- searches ---
// The value after an address letter with leading zeros and trailing zeros
// after the point dropped, sign in front: its length, -1 for a value of 16
// characters or more.
int16_t normalize_number_text(const char* text, char* out);
// The address word letter in line (for 'N' only at its start; comments are
// skipped): the letter's position, nullptr when none.
const char* find_address_word(const char* line, char letter);
// 0 with *pointer on the first ch within the line (file_line_length), else -1.
int16_t find_char_in_line(const char** pointer, char ch);
// Offset of the first line at or after from holding letter with value, else
// from wrap up to from; -1 when none (current record).
int32_t find_code_in_file(int16_t letter, int32_t value, int32_t from, int32_t wrap);
// While a program runs: the N value search of find_code_in_file through the
// index of the file's N lines (built by the first search of the run); false
// when the index cannot answer it and the file is to be read instead.
bool find_label_in_file_index(const file_program_rec& r, int32_t value, int32_t from, int32_t wrap, int32_t size,
                              int32_t* found);
// Drops the index of the running file's N lines (a CYCLE START: the file may have changed).
void forget_file_label_index();
// Puts the index's RAM words back to their values at program start.
void reset_file_label_index_words();
// For "END" and n 1..3: the offset after the next line from holding END n; -1 when none.
int32_t find_end_in_file(const char* word, int16_t n, int32_t from);
// The searches at once on a slot between from and to (value text normalised; empty matches any).
int32_t search_file_forward(int16_t slot, char letter, const char* value, int32_t from, int32_t to);
int32_t search_file_backward(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit);

// --- the spread search of the file view (one at a time) ---
void start_forward_search(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit);
void start_backward_search(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit);
int16_t search_forward_step();   // one step of at most 10 lines; 0 when the search ended
int16_t search_backward_step();
// Runs the search's step when one is under way (each pass of the program pages).
void run_file_search_task();
extern int16_t (*file_search_task)();  // the step of the search under way, nullptr none

// --- the execution reset ---
void reselect_remote_file_view();  // reselects, resets and reopens the current file view

// Puts this area's RAM words back to their values at program start.
void reset_remote_program_words();

#include "transfer/file_views.h"  // the views that RESET positions with the program file
