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

// Puts this area's RAM words back to their values at program start.
void reset_editor_command_words();
