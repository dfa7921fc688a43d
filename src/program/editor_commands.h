// The program editor's commands as the rest of the control sees them: the
// block selection, the memory lock test, and the two entry points through
// which every part that changes program memory keeps the editor consistent
// (clear_block_selection, recompute_program_pointers). Runs on the CNC thread.
#pragma once
#include <cstdint>

// The marked blocks. A selection exists exactly when begin < end; the
// relative offsets survive moves of the marked program.
struct block_selection_rec {
  int32_t begin;      // absolute offset of the first marked byte; none: program_memory_size
  int32_t end;        // absolute offset just past the last marked block; none: 0
  int32_t number;     // program number of the marked program; none: -5
  int32_t begin_rel;  // begin relative to the program's start; none: -5
  int32_t end_rel;    // end relative to the program's start; none: -5
};
inline constexpr int32_t no_selection_mark = -5;
extern block_selection_rec block_selection;

// True while no command may change program memory (setting 8 PROG MEMORY LOCK,
// or the serial keypad's memory-lock switch).
bool memory_locked();
// -1 for a directory index that can hold an entry (0..501), else 0.
int16_t is_valid_directory_index(int32_t index);
// Forgets the marked blocks.
void clear_block_selection();
// After program memory changed: tail_program, the program stored last for
// editing (moved there when needed), the check word, the marks and the
// editor's position.
void recompute_program_pointers();
// Shows the empty message text.
void clear_message_line();

// --- the editor's keys ---
extern int16_t edit_key_debug_last_key;  // key the consistency check looked at last
// Acts on a key of the edit window (0: a jog-handle step, if any) and redraws
// the lines when redraw is set, the key is one of the editor's or the cursor
// moved; draw_flags go to draw_edit_lines. Returns -1 when it redrew.
int16_t handle_edit_key(int16_t key, int16_t redraw, int16_t draw_flags);

// --- changes (0 done, -1 refused after a message) ---
// Tokenises the input line and inserts it after word `word` of shown block `line`.
int16_t insert_input_line(int16_t line, int16_t word);
int16_t copy_block_selection();    // the marked blocks after the cursor block
int16_t move_block_selection();    // ... and the old copy removed
int16_t delete_block_selection();  // the marked blocks removed
int16_t alter_word(int16_t line, int16_t word);   // the word replaced by the input line
int16_t delete_word(int16_t line, int16_t word);  // the word removed; ';' joins the next block
int16_t undo_last_change();                        // the newest change of the undo ring taken back

// Puts this area's RAM words back to their values at program start.
void reset_editor_command_words();
