// The background editor's copies: a program edited while it runs is copied
// under its number + 200000 and replaces its source when the run has ended.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t second_edit_flag;  // -1 while SECOND EDIT copies may exist

// Opens the SECOND EDIT copy of entry index (-1: of the number typed in the
// input line), creating it when needed; 2 opened, 0 refused.
int16_t open_second_edit_copy(int16_t index);
// Replaces every source program by its SECOND EDIT copy.
void commit_second_edit_copies();

// Puts this area's RAM words back to their values at program start.
void reset_second_edit_words();
