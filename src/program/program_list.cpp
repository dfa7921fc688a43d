// The editor's program list (CNC thread): drawn in the focused pane from its
// first text row, one program a row with its comment, paged by the
// selection; below it the selected program's size and blocks, the program
// count and the free memory. While setting 23 locks the O9000-O9999
// programs they are not listed and the selection never stops on them. In
// delete mode an ALL row follows the programs, and WRITE asks before one
// program (or all) is deleted; the list stays open after the answer.
#include "program/program_list.h"

#include <cstring>

#include "emulator/keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "interpreter/machine_queries.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/program_memory.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_mailbox.h"
#include "transfer/offsets_text.h"
#include "transfer/transfer_frame.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t program_list_mode;
int16_t list_column = -1;
int16_t list_rows_shown;
int16_t list_summary_row;
int16_t list_confirmed;
int16_t list_redraw;
int16_t locked_first_row;
int16_t locked_last_row;
int32_t delete_target_number;
int16_t delete_mode;
uint8_t program_list_marks[program_list_mark_count];

namespace {

// Label texts (930 + n).
constexpr int16_t label_all = 16;                         // " ALL "
constexpr int16_t label_no_program = 17;                  // "  NO PROGRAM"
constexpr int16_t label_one_program = 18;                 // "   1 PROGRAM"
constexpr int16_t label_programs = 19;                    // " PROGRAMS"
constexpr int16_t label_free = 20;                        // " FREE"
constexpr int16_t label_bytes = 21;                       // " BYTES"
constexpr int16_t label_blocks = is_mill ? 244 : 238;     // "BLOCKS"

constexpr int16_t blank_cells = 39;          // cells blanked under the list
constexpr int32_t first_locked_number = 9000;
constexpr int32_t last_locked_number = 9999;
constexpr int32_t second_edit_numbers = 199999;  // numbers above are SECOND EDIT copies

void say(int16_t message) { show_message(get_message_text(message), 0); }

void copy_text(char (&out)[prompt_row_cells + 1], const char* text) {
  std::strncpy(out, text ? text : "", prompt_row_cells);
  out[prompt_row_cells] = 0;
}

// "DELETE O00000 (Y/N): " with the number written over the zeros, its last
// digit on the last zero.
void delete_question(char (&out)[prompt_row_cells + 1], int32_t number) {
  copy_text(out, get_input_prompt_text(INPUT_PROMPT_DELETE_ONE));
  const char* last_zero = std::strrchr(out, '0');
  if (!last_zero) return;
  char digits[16];
  const int32_t n = format_string(digits, "%ld", number);
  int32_t at = int32_t(last_zero - out) - n + 1;
  for (int32_t i = 0; i < n; ++i, ++at)
    if (at >= 0) out[at] = digits[i];
}

bool locked_number(int32_t number) {
  return get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0 && number >= first_locked_number && number <= last_locked_number;
}

bool in_locked_rows(int16_t row) { return locked_first_row > 0 && row >= locked_first_row && row <= locked_last_row; }

int16_t last_row() { return program_list_mode == LIST_MODE_SELECT ? int16_t(program_list_rows - 1) : program_list_rows; }

int16_t first_free_row() { return locked_first_row == 1 ? int16_t(locked_last_row + 1) : 1; }

// A selection that moved into the locked rows leaves them on the side it came from.
void leave_locked_rows(int16_t& row, bool upward) {
  if (in_locked_rows(row)) row = upward ? int16_t(locked_first_row - 1) : int16_t(locked_last_row + 1);
}

// Page moves: with locked rows one row at a time, jumping over them.
void page_move(int16_t& row, int16_t rows, bool upward) {
  for (int16_t i = 0; i < rows; ++i) {
    int16_t next = int16_t(row + (upward ? -1 : 1));
    leave_locked_rows(next, upward);
    if (next < 1 || next > last_row()) break;
    row = next;
  }
}

void blank(int16_t row, int16_t cells) {
  goto_text_cell(list_column, row);
  for (int16_t i = 0; i < cells; ++i) put_char(' ');
}

void put_padded(const char* text, int16_t width) {
  int16_t n = 0;
  for (; text[n] && n < width; ++n) put_char(uint8_t(text[n]));
  for (; n < width; ++n) put_char(' ');
}

// "O" and five digits of a program number.
void program_name(char (&out)[16], int32_t number) {
  format_string(out, "%06ld", number);
  out[0] = 'O';
}

// The first row of the page that holds the selection.
int16_t first_row_of_page() {
  const int16_t sel = selected_program < 1 ? 1 : selected_program;
  if (locked_first_row == 0) return int16_t(sel - (sel - 1) % list_rows_shown);
  int16_t counted = 0;
  for (int16_t r = 1; r < sel; ++r)
    if (!in_locked_rows(r)) ++counted;
  const int16_t page_start = int16_t(counted - counted % list_rows_shown);
  counted = 0;
  for (int16_t r = 1; r <= program_list_rows; ++r) {
    if (in_locked_rows(r)) continue;
    if (counted == page_start) return r;
    ++counted;
  }
  return 1;
}

void draw_summary() {
  const int16_t row = int16_t(list_summary_row - 1);
  char text[80];
  if (selected_program >= 1 && selected_program < program_list_rows) {
    char name[16];
    format_string(name, "%6ld", program_numbers[selected_program] + 100000);
    name[0] = 'O';
    format_string(text, " %s %8ld%s %8ld %s", name, get_program_size(selected_program), get_label_text(label_bytes),
                  count_program_blocks(selected_program), get_label_text(label_blocks));
    goto_text_cell(list_column, row);
    put_text(text);
  } else {
    blank(row, blank_cells);
  }
}

void draw_counts() {
  blank(list_summary_row, blank_cells);
  blank(int16_t(list_summary_row + 1), blank_cells);
  goto_text_cell(list_column, int16_t(list_summary_row + 1));
  if (program_list_rows == 1) {
    put_text(get_label_text(label_no_program));
  } else if (program_list_rows == 2) {
    put_text(get_label_text(label_one_program));
  } else {
    const int16_t locked = locked_first_row > 0 ? int16_t(locked_last_row - locked_first_row + 1) : 0;
    char text[40];
    format_string(text, " %-3d%s", program_list_rows - 1 - locked, get_label_text(label_programs));
    put_text(text);
  }
  const int16_t free_row = int16_t(list_summary_row + 2);
  blank(free_row, blank_cells);
  const int32_t free_bytes = program_memory_size - memory_used_end;
  const int32_t percent = program_memory_size > 0 ? int32_t(int64_t(free_bytes) * 100 / program_memory_size) : 0;
  char text[80];
  format_string(text, " %2d%% %s (%ld%s) ", percent, get_label_text(label_free), free_bytes, get_label_text(label_bytes));
  goto_text_cell(list_column, free_row);
  put_text(text);
}

}  // namespace

// --- commands ---

void select_from_list_command() {
  program_list_mode = LIST_MODE_SELECT;
  help_topic = HELP_TOPIC_LIST;
  open_program_list();
  set_edit_prompt_handler(on_select_list_key);
}

void delete_from_list_command() {
  program_list_mode = LIST_MODE_DELETE;
  help_topic = HELP_TOPIC_LIST;
  open_program_list();
  set_edit_prompt_handler(on_delete_list_key);
}

// --- the list window ---

void open_program_list() {
  show_edit_prompt(0, nullptr);
  list_column = text_column;
  int16_t sel = int16_t(tail_program < 1 ? 1 : tail_program);
  if (sel < program_count && program_numbers[sel] > second_edit_numbers) {
    // A SECOND EDIT copy: its source program is selected.
    int16_t source = find_program(program_numbers[sel] - second_edit_number_offset);
    sel = source >= 0 ? source : 1;
  }
  selected_program = sel;
  list_rows_shown = int16_t(last_text_row - first_text_row - 5);
  list_summary_row = int16_t(last_text_row - 3);
  draw_program_list();
  list_confirmed = 0;
  list_redraw = 0;
  edit_prompt_idle_calls = -1;
}

void close_program_list(int16_t redraw_all) {
  if (list_column == -1) return;
  end_edit_prompt(0);
  if (redraw_all) request_edit_redraw(0);
  list_redraw = 0;
  list_column = -1;
}

int16_t handle_program_list_key() {
  int16_t key = get_pending_edit_key();
  if (key == 0) key = poll_handle_as_cursor_key();
  if (key < 128) return 0;
  list_redraw = -1;
  const bool help_shown = (editor_flags & EDITOR_HELP_SHOWN) != 0;
  const int16_t last = last_row();
  int16_t& sel = selected_program;
  int16_t taken = -1;
  switch (key) {
    case KLEFT:
    case KUP:
      --sel;
      leave_locked_rows(sel, true);
      break;
    case KRIGHT:
    case KDOWN:
      ++sel;
      leave_locked_rows(sel, false);
      break;
    case KHOME:
    case KEND:
    case KPUP:
    case KPDOWN:
      if (help_shown) {
        list_redraw = 0;
        return 0;
      }
      if (key == KHOME) {
        sel = first_free_row();
      } else if (key == KEND) {
        sel = last;
        leave_locked_rows(sel, true);
      } else if (key == KPUP) {
        if (sel <= first_free_row()) sel = 0;  // wraps to the last row below
        else page_move(sel, list_rows_shown, true);
      } else {
        if (sel >= last) sel = int16_t(last + 1);  // wraps to the first row below
        else page_move(sel, list_rows_shown, false);
      }
      break;
    case KEDIT:
      close_program_list(-1);
      break;
    case KUNDO:
      if (help_shown) {
        list_redraw = 0;
        return 0;
      }
      close_program_list(-1);
      break;
    case KWRITE:
    case KLOAD:
      list_confirmed = -1;
      list_redraw = 0;
      taken = 0;
      break;
    case KCANCEL:
      list_redraw = 0;
      end_edit_prompt_handler();
      break;
    case KINSERT:
      taken = 0;
      break;
    default:
      close_program_list(-1);
      taken = 0;
      break;
  }
  if (sel <= 0) {
    sel = last;
    leave_locked_rows(sel, true);
  } else if (sel > last) {
    sel = first_free_row();
  }
  return taken;
}

int16_t on_select_list_key() {
  const int16_t taken = handle_program_list_key();
  if (list_confirmed) {
    list_confirmed = 0;
    close_program_list(-1);
    if (!select_program_for_pane()) {
      open_program_in_pane(selected_program);
    } else if (current_display == DISPLAY_BGEDITOR) {
      // Mended: a typed program's copy opens in the background editor's
      // pane as a program chosen from the list does; before, the copy was
      // made but the pane went on showing the list.
      open_program_in_pane(int16_t(tail_program));
    }
    return taken;
  }
  if (list_redraw) draw_program_list();
  return taken;
}

// --- deleting from the list ---

int16_t on_delete_list_key() {
  const int16_t taken = handle_program_list_key();
  if (list_confirmed) start_delete_from_list();
  if (list_redraw) draw_program_list();
  return taken;
}

void start_delete_from_list() {
  list_confirmed = 0;
  ask_delete_program();
}

void ask_delete_program() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  // The program typed on the input line, else the selected row.
  const bool typed = input_line_length > 0;
  int16_t target = selected_program;
  if (typed) {
    const int32_t number = parse_program_number_input();
    if (number < 0) {
      say(MESSAGE_BAD_NAME);
      return;
    }
    if (macro_programs_locked(number)) {
      say(MESSAGE_MACRO_LOCKED);
      return;
    }
    target = find_program_by_number(number, 0);
    if (target < 0) {
      say(MESSAGE_PROG_NOT_FOUND);
      return;
    }
  }
  // Sound form: a typed program is deleted alone even while the ALL row is
  // selected; only the ALL row itself asks to delete every program.
  const bool all_row = !typed && selected_program == program_list_rows;
  if (!all_row && (target < 1 || target >= program_count)) {
    say(MESSAGE_PROG_NOT_FOUND);
    return;
  }
  delete_target_number = all_row ? no_program_number : program_numbers[target];
  char question[prompt_row_cells + 1];
  if (!all_row && (target != current_program || program_list_rows != 2)) {
    delete_question(question, delete_target_number);
    delete_mode = DELETE_ONE;
  } else {
    // The ALL row, or the current program as the only one: deleting it erases all.
    if (all_row) copy_text(question, get_input_prompt_text(INPUT_PROMPT_DELETE_ALL));
    else delete_question(question, delete_target_number);
    delete_mode = DELETE_ALL;
  }
  show_edit_prompt(1, question);
  set_edit_prompt_handler(on_delete_confirm_key);
}

int16_t on_delete_confirm_key() {
  const int16_t key = get_pending_edit_key();
  if (key != 'Y' && key != 'N') return (key >= 32 && key < 128) ? -1 : 0;
  clear_input_line();
  bool refused = false;
  if (key == 'Y' && delete_mode == DELETE_ONE) {
    const int16_t target = find_program(delete_target_number);
    if (target == tail_program) clear_left_cursor_memory(-1);
    if (pane_cursor_memory[1].number == delete_target_number) clear_right_cursor_memory(0);
    show_edit_prompt(0, nullptr);
    // The deletion acts on the program the question names, whatever row is selected.
    const int16_t kept = selected_program;
    const bool all_row_kept = kept == program_list_rows;
    selected_program = target;
    refused = target < 0 || delete_program_command() != 0;
    if (refused) selected_program = kept;
    else if (all_row_kept) selected_program = program_count;
    else selected_program = kept > target ? int16_t(kept - 1) : kept;
  } else if (key == 'Y') {
    clear_left_cursor_memory(-1);
    clear_right_cursor_memory(0);
    erase_all_programs();
  }
  if (selected_program > program_count) selected_program = program_count;
  if (selected_program < 1) selected_program = 1;
  list_redraw = -1;
  if (!refused) show_edit_prompt(0, nullptr);
  set_edit_prompt_handler(on_delete_list_key);
  return -1;
}

void draw_program_list() {
  if (list_column < 0) return;
  // 1-2. The rows and the locked range as the directory holds them now.
  if (program_list_mode == LIST_MODE_SELECT && selected_program == program_list_rows) --selected_program;
  program_list_rows = program_count;
  if (selected_program >= 0 && selected_program < program_count && locked_number(program_numbers[selected_program]))
    selected_program = program_list_rows;
  locked_first_row = 0;
  locked_last_row = 0;
  for (int16_t r = 1; r < program_list_rows; ++r) {
    if (!locked_number(program_numbers[r])) continue;
    if (locked_first_row == 0) locked_first_row = r;
    locked_last_row = r;
  }
  if (current_program < 0 || current_program >= program_list_rows) current_program = 1;

  // 3-4. One page of rows.
  const int16_t width = program_line_width;
  int16_t r = first_row_of_page();
  for (int16_t i = 0; i < list_rows_shown; ++i, ++r) {
    if (in_locked_rows(r)) r = int16_t(locked_last_row + 1);
    const int16_t row = int16_t(first_text_row + i);
    goto_text_cell(list_column, row);
    if (r < program_list_rows && program_numbers[r] <= second_edit_numbers) {
      put_char(r == current_program ? '*' : program_flags[r] == program_damaged ? '!' : ' ');
      char name[16];
      program_name(name, program_numbers[r]);
      if (r == selected_program) put_text_inverse(name);
      else put_text(name);
      put_char(' ');
      char comment[40];
      get_program_comment(comment, program_offsets[r]);
      put_padded(comment, int16_t(width - 8));
    } else if (program_list_mode == LIST_MODE_DELETE && r == program_list_rows) {
      put_char(' ');
      if (r == selected_program) put_text_inverse(get_label_text(label_all));
      else put_text(get_label_text(label_all));
      put_padded("", int16_t(width - 6));
    } else {
      put_padded("", width);
      r = int16_t(program_list_rows + 1);  // nothing more is listed on this page
    }
  }
  // 5. Below the list.
  for (int16_t row = int16_t(first_text_row + list_rows_shown); row < last_text_row; ++row) blank(row, blank_cells);
  blank(int16_t(list_summary_row - 2), blank_cells);
  // 6-8. The summary, the count and the free memory.
  if (!key_waiting()) draw_summary();
  draw_counts();
  list_redraw = 0;
}

// --- the disk write of marked programs ---

int16_t write_marked_programs() {
  return write_marked_programs_through({write_program_file_start, write_program_to_disk_file, save_offsets_as_program,
                                        write_program_file_end});
}

int16_t write_marked_programs_through(const program_file_steps& steps) {
  disk_block_pos = 0;
  bool failed = steps.begin() != 0;
  for (int16_t row = 1; row < program_list_rows && !failed; ++row)
    if (program_list_marks[row - 1]) failed = steps.write(row) != 0;
  // The offsets program follows only in a file that is still being written.
  if (!failed) failed = steps.save_offsets(DEST_DISK) != 0;
  if (!failed) failed = steps.end() != 0;
  if (!failed) {
    clear_input_line();
    say(MESSAGE_DISK_DONE);
    return 0;
  }
  if (program_list_rows == 1) say(MESSAGE_PROG_NOT_FOUND);
  return -1;
}

// --- measures ---

int32_t get_program_size(int16_t index) {
  if (index < 0 || index >= program_count) return 0;
  const int32_t start = program_offsets[index];
  int32_t next = memory_used_end;
  for (int16_t i = 0; i < program_count; ++i)
    if (program_offsets[i] > start && program_offsets[i] < next) next = program_offsets[i];
  return next - start;
}

int32_t count_program_blocks(int16_t index) {
  if (index < 0 || index >= program_count) return 0;
  int32_t pos = program_offsets[index];
  int32_t count = 1;
  for (;;) {
    const int32_t next = step_block(pos, 1);
    if (next == pos || step_error) break;
    ++count;
    pos = next;
  }
  return count;
}

void reset_program_list_words() {
  program_list_mode = 0;
  list_column = -1;
  list_rows_shown = 0;
  list_summary_row = 0;
  list_confirmed = 0;
  list_redraw = 0;
  locked_first_row = 0;
  locked_last_row = 0;
  delete_target_number = 0;
  delete_mode = 0;
  for (auto& m : program_list_marks) m = 0;
}
