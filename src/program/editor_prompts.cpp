// The edit page's prompts (CNC thread): the prompt row on the bottom text row
// of the focused pane, and the handler through which a menu command that
// waits for an answer receives the pane's keys. The key-help topic lives
// here too, because the editor's commands set it.
#include "program/editor_menus.h"

#include <cstring>

#include "executive/key_codes.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_search.h"
#include "screen/graphics_driver.h"

edit_prompt_fn edit_prompt_handler;
int16_t edit_prompt_idle_calls;
int16_t help_topic;
int16_t prompt_row_kind;
char prompt_row_text[prompt_row_cells + 1];

namespace {

// The bottom text row of the pane: the row under the last program line.
int16_t prompt_row() { return int16_t(last_text_row - 1); }

void blank_row(int16_t row) {
  goto_text_cell(text_column, row);
  for (int16_t i = 0; i < prompt_row_cells; ++i) put_char(' ');
}

}  // namespace

edit_prompt_fn set_edit_prompt_handler(edit_prompt_fn fn) {
  edit_prompt_handler = fn;
  return fn;
}

void end_edit_prompt_handler() {
  // A background pass dropped from outside (the edit page left, the layout
  // reset) is ended first: its gap is closed and its marks are taken back.
  if (edit_prompt_handler == run_edit_pass && pass_finish) {
    const pass_fn finish = pass_finish;
    pass_finish = nullptr;
    finish();
  }
  edit_prompt_handler = nullptr;
  edit_prompt_idle_calls = 0;
  if (editor_flags & EDITOR_HELP_SHOWN) close_editor_help();
}

bool prompt_withholds_key(int16_t key) {
  // F1 belongs to the menus; UNDO closes a shown help window first.
  return key == KFUN1 || (key == KUNDO && (editor_flags & EDITOR_HELP_SHOWN));
}

int16_t run_edit_prompt(int16_t key) {
  if (!edit_prompt_handler) return 0;
  if (edit_prompt_idle_calls == 0 && key == 0) return 0;
  if (prompt_withholds_key(key)) return 0;
  int16_t result = edit_prompt_handler();
  if (result != 0) request_edit_redraw(1);
  return result;
}

void end_edit_prompt(int16_t kind) {
  show_edit_prompt(kind, nullptr);
  end_edit_prompt_handler();
  help_topic = HELP_TOPIC_PROMPT_ENDED;
}

void show_edit_prompt(int16_t kind, const char* text) {
  new_program_status = 0;
  if (kind > 3) {
    prompt_row_kind = kind;
    return;
  }
  if (kind == 0) {
    if (prompt_row_kind != 0) blank_row(prompt_row());
    prompt_row_kind = 0;
    return;
  }
  if (kind == 3) {
    prompt_row_kind = 0;
    return;
  }
  std::strncpy(prompt_row_text, text ? text : "", prompt_row_cells);
  prompt_row_text[prompt_row_cells] = 0;
  blank_row(int16_t(prompt_row() - 1));
  goto_text_cell(text_column, prompt_row());
  int16_t n = 0;
  for (; prompt_row_text[n] && n < prompt_row_cells; ++n) put_char(uint8_t(prompt_row_text[n]));
  for (; n < prompt_row_cells; ++n) put_char(' ');
  prompt_row_kind = kind;
}

void reset_editor_prompt_words() {
  edit_prompt_handler = nullptr;
  edit_prompt_idle_calls = 0;
  help_topic = 0;
  prompt_row_kind = 0;
  std::memset(prompt_row_text, 0, sizeof prompt_row_text);
}
