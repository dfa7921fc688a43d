// The editor's block selection and the directory index check (CNC thread).
#include "program/editor_commands.h"

#include "program/program_memory.h"

block_selection_rec block_selection = {0, 0, no_selection_mark, no_selection_mark, no_selection_mark};

int16_t is_valid_directory_index(int32_t index) {
  // Entries 0..501 exist; 502 would read past both directory tables.
  return (index >= 0 && index < directory_entries) ? -1 : 0;
}

void clear_block_selection() {
  block_selection.begin = program_memory_size;
  block_selection.end = 0;
  block_selection.number = no_selection_mark;
  block_selection.begin_rel = no_selection_mark;
  block_selection.end_rel = no_selection_mark;
}

void reset_editor_command_words() {
  block_selection = {0, 0, no_selection_mark, no_selection_mark, no_selection_mark};
}
