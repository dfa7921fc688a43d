// The field slots' commit and the writing of generated lines into program
// memory through the editor's insert, as typed lines; the temporary recorder
// program O90000. Common to both configurations; CNC thread.
#include "conversational/field_slots.h"

#include <cstring>

#include "conversational/conversational.h"
#include "conversational/recorder.h"
#include "executive/input_line.h"
#include "interpreter/machine_queries.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

conv_field_slot_rec* conv_current_slot;

namespace {
void say(int16_t message) { show_message(get_message_text(message), -1); }
}  // namespace

void commit_field(conv_field_slot_rec* slot) {
  if (!slot || !slot->widget) return;
  if (slot->kind == SLOT_NUMBER) store_input_line_in_widget(static_cast<input_field_rec*>(slot->widget));
  // A two-state field has no commit of its own: WRITE only moves on.
}

int16_t append_template_line(const char* text) {
  // 1. an 8-bit copy of the text
  char line[2 * template_line_size];
  if (!text) text = "";
  if (is_wide_text(text)) {
    int32_t n = get_wide_text_length(text);
    if (n > int32_t(sizeof line) - 1) n = int32_t(sizeof line) - 1;
    for (int32_t i = 0; i < n; ++i) line[i] = char(get_text_unit(text, size_t(i + 1)));
    line[n] = 0;
  } else {
    const size_t n = strnlen(text, sizeof line - 1);
    std::memcpy(line, text, n);
    line[n] = 0;
  }
  // 2.-3. into the input line with its ';'. A line the input line cannot
  // hold is refused as the editor refuses a line it cannot take.
  int16_t length = int16_t(std::strlen(line));
  const bool needs_end = length == 0 || line[length - 1] != ';';
  if (length + (needs_end ? 1 : 0) > input_line_size - 1) {
    say(MESSAGE_BAD_CODE);
    return -1;
  }
  std::memcpy(input_line, line, size_t(length));
  if (needs_end) input_line[length++] = ';';
  input_line[length] = 0;
  input_line_length = length;
  // 4.-5. inserted at the cursor as a typed line
  block_to_text(edit_position, 0, 0);
  const int16_t result = insert_input_line(cursor_line, cursor_word);
  rebuild_program_display();
  return result;
}

int16_t open_recorder_program() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return 0;
  }
  if (current_program >= 0 && program_numbers[current_program] == RECORDER_PROGRAM_NUMBER) {
    say(MESSAGE_PROGRAM_IN_USE);
    return 0;
  }
  if (find_program_by_number(RECORDER_PROGRAM_NUMBER, 0) >= 0) delete_recorder_program();
  format_string(input_line, "O%ld", static_cast<long>(RECORDER_PROGRAM_NUMBER));
  input_line_length = int16_t(std::strlen(input_line));
  select_program_command(1);
  screen_restart_flag = 0;
  recompute_program_pointers();
  rebuild_program_display();
  // Mended: when the program could not be made (directory or memory full)
  // the output would go into whatever program is current; nothing is written.
  if (current_program < 0 || program_numbers[current_program] != RECORDER_PROGRAM_NUMBER) {
    clear_input_line();
    return 0;
  }
  // The first line is a block of its own after the header: the cursor on
  // the header's end of block (word 1 of "O90000 ;").
  cursor_line = 0;
  cursor_word = 1;
  cursor_char = 0;
  append_template_line("(KWZ RECORDER TEMP)");
  return -1;
}

void reset_field_slots_words() {
  conv_current_slot = nullptr;
}
