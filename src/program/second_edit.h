// The background editor's copies: a program edited while it runs is copied
// under its number + 200000 and replaces its source when the run has ended.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t second_edit_flag;  // -1 while SECOND EDIT copies may exist

// Replaces every source program by its SECOND EDIT copy.
void commit_second_edit_copies();

// Puts this area's RAM words back to their values at program start.
void reset_second_edit_words();
