// The program directory and the operations on whole programs: find, insert
// and remove entries, create a program from a typed name, select, delete one
// or all, duplicate, store a program that arrived from RS-232 or a device,
// turn the MDI program into a named program, and empty the memory. Refusals
// show their message and change nothing. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int32_t second_edit_number_offset = 200000;  // SECOND EDIT copies sort after all programs

// --- queries ---
int16_t find_program(int32_t number);         // directory index 0..count-1, -1 if none
int32_t find_program_offset(int32_t number);  // start offset of that entry, -1 if none
// The number typed on the input line as "O" and 1 to 5 digits; -1 otherwise.
int32_t parse_program_number_input();
// The first comment within three blocks of offset, as "(" up to 32 characters ")";
// empty when there is none.
void get_program_comment(char* text, int32_t offset);
// mode 1 restarts; mode 2 puts the next "O" name of text into the input line
// and returns true, false at the end of the text.
bool next_program_name_from_list(int16_t mode, const char* text, int16_t length);
bool macro_programs_locked(int32_t number);   // setting 23 on and number in 9000..9999

// --- directory entries ---
// Inserts (number, offset) in number order; the new index, or -1 ("DIR FULL").
int16_t insert_directory_entry(int32_t number, int32_t offset, bool rewrite_check_word);
// The loader's insertion: after entries of equal number; -1 ("DIR FULL").
int16_t insert_directory_entry_after_equal(int32_t number, int32_t offset);
// Removes the entry of number (its text stays); "PROG NOT FOUND" when none.
void remove_program_entry(int32_t number);
// Removes the program's bytes at offset; 0, or -1 (alarm 250) when it cannot be measured.
int16_t delete_program_text(int32_t offset);

// --- operations ---
void clear_program_memory();   // the empty memory: MDI program and O00000
void erase_all_programs();     // all programs, the locked macro programs kept
int16_t confirm_program_delete();                // asks and, on yes, erases all; -1 after it
int16_t confirm_program_name(int16_t index);     // asks for one program: 0 yes, -1 no
int16_t delete_program_command();                // ERASE PROG of the program list; 0 or -1
int16_t duplicate_program();                     // the selected program under the typed number
int16_t duplicate_tail_program();                // the program being edited under the typed number
// Registers the program written from memory_used_end up to end under number;
// asks before overwriting when ask is set (*answer 'A' overwrites from then on).
// 0 done or dropped, -1 refused or aborted.
int16_t store_received_program(int32_t number, int32_t end, bool ask, char* answer);
int16_t save_mdi_as_program(int32_t number);     // the MDI program becomes number; 0 or -1
int16_t select_program_command(int16_t create);  // the typed program (or the selected row); 0 or -1
int16_t select_program_for_edit_pane_command();  // opens the typed program in the focused pane
void refresh_program_memory_state();             // after a reset of program execution

// Puts this area's RAM words back to their values at program start.
void reset_directory_words();
