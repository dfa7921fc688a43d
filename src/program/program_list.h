// The editor's program list: the programs in memory listed in the focused
// edit pane, a selection the operator moves through them, and the summary
// of the selected program's size, the program count and the free memory.
// KLOAD on the edit page and an empty right pane open it for selection,
// KERASE for deletion (one program after a Y/N question, or all of them on
// the ALL row). Its keys reach it through the edit prompt handler. Also the
// disk write of the programs marked in the list's mark table. Runs on the
// CNC thread; owns no battery-backed data (selected_program is the
// directory's).
#pragma once
#include <cstdint>

inline constexpr int16_t LIST_MODE_SELECT = 1;
inline constexpr int16_t LIST_MODE_DELETE = 2;

// --- state ---
extern int16_t program_list_mode;  // LIST_MODE_SELECT or LIST_MODE_DELETE
extern int16_t list_column;        // text column of the list; -1 the list is closed
extern int16_t list_rows_shown;    // program rows on a page (26 in the wide layout)
extern int16_t list_summary_row;   // text row of the summary block
extern int16_t list_confirmed;     // -1 after WRITE or LOAD in the list
extern int16_t list_redraw;        // -1: redraw the list on the next key pass
extern int16_t locked_first_row;   // first and last row of O9000-O9999 while setting 23 is on; 0 none
extern int16_t locked_last_row;
extern int32_t delete_target_number;  // program the delete question names
extern int16_t delete_mode;           // DELETE_ONE or DELETE_ALL
inline constexpr int16_t DELETE_ONE = 1;
inline constexpr int16_t DELETE_ALL = 2;
inline constexpr int16_t program_list_mark_count = 503;
// Entry i non-zero marks directory row i + 1 for write_marked_programs (the
// device manager sets them).
extern uint8_t program_list_marks[program_list_mark_count];

// --- commands (the PROGRAM menu's items and KLOAD / KERASE) ---
void select_from_list_command();
void delete_from_list_command();

// --- the list window ---
void open_program_list();
void close_program_list(int16_t redraw_all);  // nothing when closed
// The list's keys (the focused pane's pending key); -1 when it took the key.
int16_t handle_program_list_key();
int16_t on_select_list_key();  // prompt handler of the selection
int16_t on_delete_list_key();  // prompt handler of the deletion
void start_delete_from_list();  // WRITE or LOAD in the delete list: asks the question
// The Y/N question for the selected row or the program typed on the input
// line; a locked memory, a bad name, a locked 9xxx number or a missing
// program are refused with their message and the list stays open.
void ask_delete_program();
int16_t on_delete_confirm_key();  // Y deletes, N does not; the list stays open
void draw_program_list();

// --- measures ---
// Bytes from the start of entry index to the next higher program start, or
// to memory_used_end when none is higher.
int32_t get_program_size(int16_t index);
// Blocks of the program, its header included.
int32_t count_program_blocks(int16_t index);

// --- the disk write of marked programs ---
// The disk steps the write goes through (0 done, non-zero failed and reported there).
struct program_file_steps {
  int16_t (*begin)();                 // starts the program file
  int16_t (*write)(int16_t index);    // one program as text into the file
  int16_t (*save_offsets)(int16_t dest);  // the offsets program behind them
  int16_t (*end)();                   // ends and closes the file
};
// Writes the marked programs to a disk file and reports the outcome on the
// message line ("DISK DONE"; "PROG NOT FOUND" when memory holds no program).
// 0 written, -1 failed: the disk write runs it once to count and once to write.
int16_t write_marked_programs();
// The same through the given steps.
int16_t write_marked_programs_through(const program_file_steps& steps);

// Puts this area's RAM words back to their values at program start.
void reset_program_list_words();
