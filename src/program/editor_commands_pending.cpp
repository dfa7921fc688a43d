// Stand-ins for the editor's consistency entry points until the editor is
// built. The program-store part of recompute_program_pointers is done here in
// full, because every program operation relies on it.
#include "program/editor_commands.h"

#include "executive/check_words.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/program_memory.h"

// PENDING: also locked while the serial keypad link reports its memory-lock
// switch (memory_lock_word set and bit 0x400 of the panel input word clear).
bool memory_locked() { return get_setting(SETTING_PROG_MEMORY_LOCK) != 0; }

// PENDING: also reset the edit cursor's word and character, their remembered
// copies and the search position (kept by the edit cursor when it is built).
void recompute_program_pointers() {
  // The program stored last; a full directory (501 entries) is searched too,
  // so the program edited is always the one at the end of memory.
  int32_t last = 1;
  if (program_count >= 1 && program_count <= max_directory_count) {
    last = 0;
    for (int16_t i = 1; i < program_count; ++i)
      if (program_offsets[i] > program_offsets[last]) last = i;
  }
  tail_program = last;
  if (current_program < 0 || current_program > 500) current_program = 1;
  if (operating_mode == MODE_MDI) {
    if (tail_program != 0) move_program_to_end(0);
  } else if (operating_mode == MODE_MEM || operating_mode == MODE_EDIT || operating_mode == MODE_LIST_PROG) {
    if (tail_program != current_program && current_program < program_count) move_program_to_end(current_program);
  }
  directory_check_word = int16_t(~program_directory_crc());

  block_selection_rec& s = block_selection;
  if (s.number != no_selection_mark && s.begin_rel != no_selection_mark && s.end_rel != no_selection_mark) {
    int32_t start = find_program_offset(s.number);
    if (start >= 0) {
      s.begin = start + s.begin_rel;
      s.end = start + s.end_rel;
    } else {
      clear_block_selection();
    }
  } else {
    clear_block_selection();
  }

  int32_t tail_start = program_offsets[tail_program];
  edit_position = tail_start;
  screen_line_offsets[0] = tail_start;
  cursor_line = 0;
  clear_undo_ring();
  screen_restart_flag = -1;
}
