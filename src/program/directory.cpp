// The program directory and the whole-program operations (CNC thread).
#include "program/directory.h"

#include <cstdio>
#include <cstring>

#include "conversational/shape_creator.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "program/block_store.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/second_edit.h"
#include "screen/draw_primitives.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"

namespace {

// Label texts (930 + n).
constexpr int16_t label_all = 16;                           // " ALL "
constexpr int16_t label_yes_no_all = is_mill ? 316 : 310;  // "(Yes/No/All)?"

constexpr int16_t display_quick_code = 15;
constexpr int16_t display_edit_list = DISPLAY_EDIT;
constexpr int16_t quick_code_file_slot = is_mill ? 531 : 623;  // parameter 228, QUICK CODE FILE
constexpr int16_t question_row = 54 - 2;                       // the second-to-last text row
constexpr char blank_question[] = "                              ";  // 30 blanks

void show_text(int16_t n) { show_message(get_message_text(n), 0); }

// The list shows programs in rows 0 to program_list_rows - 1, and the row just past them stands
// for ALL. With 5 program rows, rows 0 to 4 are programs and a selection of 5 means ALL, so
// selected_program is not a valid directory index until this has been ruled out.
bool all_row_selected() { return selected_program == program_list_rows; }

void clear_entry(int16_t i) {
  program_offsets[i] = no_program_offset;
  program_numbers[i] = no_program_number;
  program_flags[i] = 0;
}

// The word is the complement of the CRC, so it has to be computed after the directory rows have
// reached their final state.
void rewrite_check_word() { directory_check_word = int16_t(~program_directory_crc()); }

void run_directory_check() {
  directory_checked = 0;
  check_program_directory();
}

// The 8-byte header of a new program, with number in its three number bytes.
void write_new_program_header(int32_t offset, int32_t number) {
  // The number goes in low byte first: 9001 is 0x2329, so bytes 3, 4 and 5 become 0x29, 0x23 and
  // 0. The template's own number bytes are overwritten.
  uint8_t* at = program_memory + offset;
  std::memcpy(at, empty_program_template, 8);
  at[3] = uint8_t(number);
  at[4] = uint8_t(number >> 8);
  at[5] = uint8_t(number >> 16);
}

// The 10-byte new-program template: the header and its terminator.
void write_new_program(int32_t offset, int32_t number) {
  // Writes ten bytes without checking for room and leaves memory_used_end alone; both are the
  // caller's business.
  write_new_program_header(offset, number);
  program_memory[offset + 8] = 0;
  program_memory[offset + 9] = 0;
}

int32_t free_bytes() { return program_memory_size - memory_used_end; }

// "O" and five digits of a number, with a blank after it.
void format_program_name(char* out, int32_t number) { std::snprintf(out, 16, "O%05d ", int(number)); }

}  // namespace

bool macro_programs_locked(int32_t number) {
  // Both ends are locked: 9000 and 9999 are refused, while 8999 and 10000 pass. With the setting
  // at 0 no number is locked.
  return get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0 && number >= 9000 && number <= 9999;
}

// A linear search that returns the first match. The second bound keeps the loop inside the tables
// even when program_count holds a value larger than they are. Row 0 is where the MDI program sits,
// so callers that must not touch it test for index <= 0 instead of < 0.
int16_t find_program(int32_t number) {
  for (int16_t i = 0; i < program_count && i < directory_entries; ++i)
    if (program_numbers[i] == number) return i;
  return -1;
}

// Offset 0 is a valid result, since the first program can start there; only a negative value means
// not found.
int32_t find_program_offset(int32_t number) {
  int16_t i = find_program(number);
  return i < 0 ? -1 : program_offsets[i];
}

// Accepts a capital 'O' and one to five digits, so the result lies between 0 and 99999. "O123" and
// "O00123" both give 123. Anything else, including an empty input line, gives -1.
int32_t parse_program_number_input() {
  if (input_line_length < 2 || input_line_length > 6 || input_line[0] != 'O') return -1;
  int32_t number = 0;
  for (int16_t i = 1; i < input_line_length; ++i) {
    char c = input_line[i];
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Walks the items from offset and takes the first comment that begins before the third ';'. The
// text stays empty when the program ends first, when next_item fails, or when no comment is met.
// The caller's buffer needs 34 bytes: '(', up to 31 characters, ')' and the NUL.
void get_program_comment(char* text, int32_t offset) {
  const uint8_t* data = program_memory;
  text[0] = 0;
  int32_t pos = offset;
  int16_t ends = 0;
  while (pos >= 0 && ends < 3) {
    uint8_t code = data[pos];
    if (code == 0 || code == ';') {
      ++ends;
      if (code == 0) return;
    } else if (code == '(') {
      int16_t n = 0;
      text[n++] = '(';
      // A longer comment is cut after 31 characters and still gets its ')' from the line below.
      // The zero test stops an unclosed comment at a zero byte.
      for (int32_t p = pos + 1; n < 32 && data[p] != ')' && data[p] != 0; ++p) text[n++] = char(data[p]);
      text[n++] = ')';
      text[n] = 0;
      return;
    }
    pos = next_item(data, pos);
  }
}

static int16_t list_read_position;  // next character of the name list

// Mode 1 only rewinds to the start of the list; other modes put the next name into input_line,
// ready for parse_program_number_input. From "O00001O00002" successive calls give "O00001", then
// "O00002", then false. The position is kept between calls, so a new list needs a rewind first.
bool next_program_name_from_list(int16_t mode, const char* text, int16_t length) {
  int16_t& read_position = list_read_position;
  if (mode == 1) {
    read_position = 0;
    return true;
  }
  if (read_position >= length) return false;
  int16_t n = 0;
  // The first character is taken without a test, because it is normally the 'O' at which the loop
  // below stops; testing it would yield an empty name and no progress.
  input_line[n++] = text[read_position++];
  while (read_position < length && text[read_position] != 'O' && n < input_line_size - 1)
    input_line[n++] = text[read_position++];
  input_line[n] = 0;
  input_line_length = n;
  return true;
}

// Row j of the directory opened for the program at offset: the rows from j
// move down one, and the count and the list's rows grow by one.
static void open_directory_row(int16_t j, int32_t number, int32_t offset) {
  // The caller must have made sure that a free row exists; nothing here checks.
  ++program_count;
  ++program_list_rows;
  // Works from the last row down so that each row is copied before it is overwritten. For j = 2
  // and a count that grows from 4 to 5, row 3 goes to row 4, then row 2 to row 3.
  for (int16_t i = int16_t(program_count - 1); i > j; --i) {
    program_offsets[i] = program_offsets[i - 1];
    program_numbers[i] = program_numbers[i - 1];
    program_flags[i] = program_flags[i - 1];
  }
  program_numbers[j] = number;
  program_offsets[j] = offset;
  program_flags[j] = 0;
}

// Puts the program in front of the first row with an equal or higher number, passing over rows
// numbered 100000. Among rows 0, 5 and 9, number 7 gets row 2. Returns the row, or -1 with a
// message when the directory is full. Only the directory changes here; the program text and
// memory_used_end are up to the caller.
int16_t insert_directory_entry(int32_t number, int32_t offset, bool rewrite_check_word_now) {
  if (program_count >= max_directory_count) {
    show_text(MESSAGE_DIR_FULL);
    return -1;
  }
  int16_t j = 0;
  while (j < program_count && !(program_numbers[j] >= number && program_numbers[j] != 100000)) ++j;
  open_directory_row(j, number, offset);
  // The rows from j on have moved down by one, so indexes into them must follow to keep naming the
  // same programs: with j = 3, a current_program of 4 becomes 5.
  if (current_program >= j) ++current_program;
  if (tail_program >= j) ++tail_program;
  if (rewrite_check_word_now) rewrite_check_word();
  return j;
}

// Unlike insert_directory_entry, this puts an equal number behind those already there: among rows
// 1, 5, 5 and 9, a further 5 gets row 3. It leaves current_program, tail_program and the check
// word as they are, so a caller that needs them in step has to see to it.
int16_t insert_directory_entry_after_equal(int32_t number, int32_t offset) {
  if (program_count > 500) {
    show_text(MESSAGE_DIR_FULL);
    return -1;
  }
  int16_t j = 0;
  while (j < program_count && program_numbers[j] <= number) ++j;
  open_directory_row(j, number, offset);
  return j;
}

// Removes the directory row only. The text has to go first through delete_program_text, because
// the row holds the offset that call needs.
void remove_program_entry(int32_t number) {
  int16_t j = find_program(number);
  if (j < 0) {
    show_text(MESSAGE_PROG_NOT_FOUND);
    return;
  }
  for (int16_t i = j; i + 1 < program_count; ++i) {
    program_offsets[i] = program_offsets[i + 1];
    program_numbers[i] = program_numbers[i + 1];
    program_flags[i] = program_flags[i + 1];
  }
  --program_count;
  --program_list_rows;
  clear_entry(program_count);
  // An index at or behind the removed row moves up by one. If the removed row was the current one,
  // the index ends on the row before it, unless the caller chose another program beforehand.
  if (current_program >= j) --current_program;
  if (tail_program >= j) --tail_program;
}

// Closes the gap by shifting everything behind the program down by its length. When no positive
// length can be found, nothing is moved and the result is -1; the caller must then keep the
// directory row, since the text is still there.
int16_t delete_program_text(int32_t offset) {
  int32_t length = get_program_length(offset);
  if (length > 0) {
    shift_memory_tail(offset, -length, false);
    return 0;
  }
  show_text(MESSAGE_SYSTEM_ERROR);
  post_alarm(ALARM_PROG_DATA_ERROR);
  return -1;
}

// Leaves two programs: the empty MDI program at offset 0 in row 0, and O00000 at offset 6 in row
// 1. The new program takes 10 bytes, which gives the used end of 16. The offsets 6 and 16 depend
// on the template sizes and must change along with them.
void clear_program_memory() {
  memory_used_end = 0;
  program_count = 2;
  program_list_rows = 2;
  for (int16_t i = 0; i < directory_entries; ++i) clear_entry(i);
  std::memcpy(program_memory, empty_mdi_template, sizeof empty_mdi_template);
  write_new_program(6, 0);
  program_offsets[0] = 0;
  program_numbers[0] = mdi_program_number;
  program_offsets[1] = 6;
  program_numbers[1] = 0;
  memory_used_end = 16;
  current_program = 1;
  selected_program = 1;
  tail_program = 1;
  clear_block_selection();
  // Comes last because the offsets and the current program have to be in place first.
  recompute_program_pointers();
}

// Without the 9xxx lock, memory is simply set up anew. With it, the programs are deleted one at a
// time so that 9000 to 9999 survive, along with rows whose number is negative.
void erase_all_programs() {
  clear_block_selection();
  if (get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) == 0) {
    clear_program_memory();
    return;
  }
  // Runs from the last row to the first: removing a row moves only the rows behind it, so those
  // still to be visited keep their indexes.
  for (int16_t i = int16_t(program_count - 1); i >= 0; --i) {
    int32_t number = program_numbers[i];
    if (number < 0 || (number >= 9000 && number <= 9999)) continue;
    if (delete_program_text(program_offsets[i]) < 0) break;
    remove_program_entry(number);
  }
  // A new O00000; checked for room and a free entry before anything is written.
  if (free_bytes() < int32_t(sizeof empty_program_template)) {
    show_text(MESSAGE_MEMORY_FULL);
  } else if (insert_directory_entry(0, memory_used_end, true) >= 0) {
    write_new_program(memory_used_end, 0);
    memory_used_end += int32_t(sizeof empty_program_template);
  }
  selected_program = 1;
  current_program = 1;
  recompute_program_pointers();
  clear_input_line();
}

// Returns 0, meaning go ahead, without a question for the ALL row and for the current program in a
// two-row list, because delete_program_command passes these to confirm_program_delete, which asks
// for itself.
int16_t confirm_program_name(int16_t index) {
  if (all_row_selected() || (index == current_program && program_list_rows == 2)) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "O%05d", int(program_numbers[index]));
  return confirm_file_overwrite(name, 2);
}

// Despite asking about one name, a confirmed answer erases through erase_all_programs. The result
// is -1 after erasing and 0 when the operator declined.
int16_t confirm_program_delete() {
  char name[16];
  if (all_row_selected()) std::snprintf(name, sizeof name, "%s", get_label_text(label_all));
  else format_program_name(name, program_numbers[selected_program]);
  if (confirm_file_overwrite(name, 2) != 0) return 0;
  erase_all_programs();
  return -1;
}

// The target is the selected row when the input line is empty, otherwise the typed number. A
// program's text goes before its row, and the pointers and the directory check follow once both
// are gone.
int16_t delete_program_command() {
  if (memory_locked()) {
    show_text(MESSAGE_MEMORY_LOCKED);
    return -1;
  }
  // The MILL lets the active program go while its shape creator is open; the LATHE never does.
  if (selected_program == current_program && (is_lathe || !shape_creator_open)) {
    show_text(MESSAGE_PROGRAM_IN_USE);
    return -1;
  }
  int16_t index = selected_program;
  if (input_line_length == 0) {
    if (current_display != display_edit_list && confirm_program_name(index) != 0) return -1;
  } else {
    int32_t number = parse_program_number_input();
    if (number < 0) {
      show_text(MESSAGE_BAD_NAME);
      return -1;
    }
    if (macro_programs_locked(number)) {
      show_text(MESSAGE_MACRO_LOCKED);
      return -1;
    }
    index = find_program(number);
    // Row 0 is refused in the same way as a missing number, so the MDI program cannot be deleted
    // by name.
    if (index <= 0) {
      show_text(MESSAGE_PROG_NOT_FOUND);
      return -1;
    }
    if (index == current_program) {
      show_text(MESSAGE_PROGRAM_IN_USE);
      return -1;
    }
  }
  // Deleting the only program besides MDI goes through the full erase, which creates a new O00000,
  // so that an ordinary program remains. The result is 0 even if the operator declines.
  if (all_row_selected() || (index == current_program && program_count == 2)) {
    confirm_program_delete();
    return 0;
  }
  if (index < 0 || index >= program_count) return -1;
  int32_t number = program_numbers[index];
  if (delete_program_text(program_offsets[index]) < 0) return -1;
  if (block_selection.number == number) clear_block_selection();
  // The new choice must allow for remove_program_entry moving indexes up. When row 1 is deleted, 2
  // is chosen and becomes 1 again, which is then the former row 2. When row 3 is deleted, 1 is
  // chosen and stays 1.
  if (index == current_program) current_program = current_program == 1 ? 2 : 1;
  remove_program_entry(number);
  recompute_program_pointers();
  run_directory_check();
  clear_input_line();
  return 0;
}

namespace {

// Copies the program in row index to the end of used memory under the number typed in the input
// line. All the refusals come before the first change, so a refused copy leaves the directory rows
// and program text as they were before the copying steps.
int16_t duplicate_entry(int16_t index) {
  show_text(MESSAGE_PLEASE_WAIT);
  run_directory_check();
  if (all_row_selected()) {
    show_text(MESSAGE_ONE_PROG_ONLY);
    return -1;
  }
  int32_t number = parse_program_number_input();
  if (number < 0) {
    show_text(MESSAGE_BAD_NAME);
    return -1;
  }
  if (index < 0 || index >= program_count || program_flags[index] == program_damaged) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return -1;
  }
  if (macro_programs_locked(number)) {
    show_text(MESSAGE_MACRO_LOCKED);
    return -1;
  }
  if (find_program(number) >= 0) {
    show_text(MESSAGE_PROG_EXISTS);
    return -1;
  }
  int32_t source = program_offsets[index];
  int32_t length = get_program_length(source);
  if (length < 0) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return -1;
  }
  // A copy without a header gets one: its 8 bytes must fit as well.
  bool needs_header = program_memory[source + 2] != 'O';
  // For a program of 120 bytes without a header, 128 bytes must be free.
  int32_t needed = length + (needs_header ? 8 : 0);
  if (needed > free_bytes()) {
    show_text(MESSAGE_MEMORY_FULL);
    return -1;
  }
  if (program_count >= max_directory_count) {
    show_text(MESSAGE_DIR_FULL);
    return -1;
  }
  // The copy goes behind all used text, so opening room there leaves the source offset valid for
  // copy_program_words.
  int32_t destination = memory_used_end;
  int16_t j = insert_directory_entry(number, destination, true);
  if (j < 0) return -1;
  current_program = j;
  shift_memory_tail(destination, length, false);
  copy_program_words(source, destination, length);
  if (needs_header) {
    // The copied text is pushed up by 8 bytes to make room for the header in front of it.
    shift_memory_tail(destination, 8, false);
    std::memcpy(program_memory + destination, empty_program_template, 8);
  }
  // Needed in both cases: a copied header still carries the source's number, and the template does
  // not carry the new one.
  uint8_t* header = program_memory + destination;
  header[3] = uint8_t(number);
  header[4] = uint8_t(number >> 8);
  header[5] = uint8_t(number >> 16);
  recompute_program_pointers();
  show_text(MESSAGE_EMPTY);
  clear_input_line();
  run_directory_check();
  return 0;
}

}  // namespace

int16_t duplicate_program() { return duplicate_entry(selected_program); }

int16_t duplicate_tail_program() { return duplicate_entry(int16_t(tail_program)); }

// The received text must already lie from memory_used_end up to end, with two more bytes free for
// the terminator. It counts as stored only once memory_used_end moves past it, so returning
// earlier drops it. The result is 0 when the program was stored or skipped (locked number, answer
// N), and -1 on reset, cancel or a full directory.
int16_t store_received_program(int32_t number, int32_t end, bool ask, char* answer) {
  if (macro_programs_locked(number)) {
    show_text(MESSAGE_MACRO_LOCKED);
    return 0;
  }
  int16_t index = find_program(number);
  if (index <= 0) {
    // memory_used_end has not moved yet and is therefore still the start of the received text.
    int16_t j = insert_directory_entry(number, memory_used_end, true);
    if (j < 0) {
      post_alarm(ALARM_TOO_MANY_PROGS);
      return -1;
    }
    current_program = j;
    program_memory[end] = 0;
    program_memory[end + 1] = 0;
    memory_used_end = end + 2;
    rewrite_check_word();
    return 0;
  }
  // An 'A' stays in *answer, so later calls with the same variable overwrite without asking. The
  // pointer is read only when ask is true.
  if (ask && *answer != 'A') {
    char question[64];
    std::snprintf(question, sizeof question, "%s %s", get_message_text(MESSAGE_OVERWRITE),
                  get_label_text(label_yes_no_all));
    draw_wrapped_text(0, question_row, 30, question_row, 0, question);
    int16_t key;
    // Other keys are ignored and the wait goes on. Small letters are folded first, so 'y' (121)
    // becomes 'Y' (89). A key of 0 ends the wait and counts as a cancel.
    for (;;) {
      key = wait_key_serviced();
      if (key >= 'a' && key <= 'z') key = int16_t(key - 32);
      if (key == 'Y' || key == 'N' || key == 'A' || key == KRESET || key == KCANCEL || key == 0) break;
    }
    // The question leaves its row whatever the answer.
    draw_wrapped_text(0, question_row, 30, question_row, 0, blank_question);
    if (key == KRESET) {
      reset_control();
      return -1;
    }
    if (key == KCANCEL || key == 0) return -1;
    if (key == 'N') return 0;
    if (key == 'A') *answer = 'A';
  }
  // The order matters. The old offset is saved before the row is pointed at the received text, and
  // memory_used_end takes in the new text before the old one is deleted, so the new text counts as
  // used when the gap closes.
  int32_t old_offset = program_offsets[index];
  program_offsets[index] = memory_used_end;
  current_program = index;
  program_memory[end] = 0;
  program_memory[end + 1] = 0;
  memory_used_end = end + 2;
  rewrite_check_word();
  delete_program_text(old_offset);
  return 0;
}

// The MDI blocks stay where they are and become the named program; row 0 then gets a fresh empty
// MDI program at the end of used memory. The order of texts in memory therefore need not match the
// order of directory rows.
int16_t save_mdi_as_program(int32_t number) {
  // Room for the header and a new empty MDI program, and a free entry,
  // before anything changes. A named program begins with its header: the MDI
  // blocks get one in front unless they already begin with one (a rename
  // wrote it).
  int32_t start = program_offsets[0];
  bool has_header = program_memory[start] == '@' && program_memory[start + 2] == 'O';
  int32_t header = has_header ? 0 : 8;
  if (free_bytes() < int32_t(header + sizeof empty_mdi_template)) {
    show_text(MESSAGE_MEMORY_FULL);
    return -1;
  }
  if (insert_directory_entry(number, start, true) < 0) return -1;
  if (!has_header) {
    shift_memory_tail(start, 8, false);
    write_new_program_header(start, number);
  }
  // Must follow the header shift and the insertion, which both work with the old MDI offset.
  program_offsets[0] = memory_used_end;
  std::memcpy(program_memory + memory_used_end, empty_mdi_template, sizeof empty_mdi_template);
  memory_used_end += int32_t(sizeof empty_mdi_template);
  clear_block_selection();
  recompute_program_pointers();
  run_directory_check();
  return 0;
}

// An empty input line on a list display takes the selected row, "DEL " hands over to the device
// file delete, and otherwise the line must name a program. A missing program is created only when
// create is non-zero. The result is 0 on success and -1 on refusal.
int16_t select_program_command(int16_t create) {
  show_text(MESSAGE_PLEASE_WAIT);
  screen_restart_flag = -1;
  if (fnc_active == 0) {
    save_pane_context(edit_focus);
    run_directory_check();
  }
  bool list_display = (current_display == DISPLAY_PROGRAM && operating_mode == MODE_LIST_PROG) ||
                      (current_display == display_edit_list && operating_mode == MODE_EDIT);
  if (input_line_length == 0 && list_display) {
    if (all_row_selected()) {
      if (file_server_ready) show_text(MESSAGE_EMPTY);
      else show_text(MESSAGE_ONE_PROG_ONLY);
      return -1;
    }
    int16_t index = selected_program;
    if (index < 0 || index >= program_count || get_program_length(program_offsets[index]) < 0) {
      show_text(MESSAGE_SYSTEM_ERROR);
      // The error branch is also reached with an index outside the directory, so the flag is
      // written only when the row lies within the table.
      if (index >= 0 && index < directory_entries) program_flags[index] = program_damaged;
      return -1;
    }
    current_program = index;
    recompute_program_pointers();
    run_directory_check();
    reset_file_programs();
    close_all_file_views();
    clear_input_line();
    return 0;
  }
  // Has to come before the number is parsed, since the parser would reject this text as a bad
  // name.
  if (input_line_length >= 4 && std::strncmp(input_line, "DEL ", 4) == 0) {
    delete_device_file();
    return 0;
  }
  int32_t number = parse_program_number_input();
  if (number < 0) {
    show_text(MESSAGE_BAD_NAME);
    return -1;
  }
  reset_file_programs();
  close_all_file_views();
  if (macro_programs_locked(number)) {
    show_text(MESSAGE_MACRO_LOCKED);
    return -1;
  }
  if (memory_locked()) {
    show_text(MESSAGE_MEMORY_LOCKED);
    return -1;
  }
  int16_t index = find_program(number);
  if (index >= 0) {
    if (get_program_length(program_offsets[index]) < 0) {
      show_text(MESSAGE_SYSTEM_ERROR);
      program_flags[index] = program_damaged;
      return -1;
    }
    selected_program = index;
    current_program = index;
    recompute_program_pointers();
    run_directory_check();
    show_text(MESSAGE_EMPTY);
    clear_input_line();
    return 0;
  }
  // No message is posted for a missing program here, which leaves the caller to report it.
  if (!create) return -1;
  // A new program: room and a free entry are checked before anything is written.
  if (free_bytes() < int32_t(sizeof empty_program_template)) {
    show_text(MESSAGE_MEMORY_FULL);
    return -1;
  }
  int16_t j = insert_directory_entry(number, memory_used_end, true);
  if (j < 0) return -1;
  selected_program = j;
  current_program = j;
  write_new_program(memory_used_end, number);
  // Moved only after the insertion and the write, which both use the old value as the new
  // program's offset.
  memory_used_end += int32_t(sizeof empty_program_template);
  show_text(MESSAGE_NEW_PROGRAM);
  run_directory_check();
  clear_input_line();
  return 0;
}

int16_t select_program_for_edit_pane_command() {
  if (is_machine_busy() || cycle_running) {
    show_text(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  // The PROGRAM display of MDI edits the MDI program only: a search there
  // that fails does not open the program it names, which would leave the
  // MDI editor writing into that program.
  if (operating_mode == MODE_MDI && current_display == DISPLAY_PROGRAM) {
    show_text(MESSAGE_NOT_FOUND);
    return -1;
  }
  if (current_display == display_quick_code) {
    int32_t number = parse_program_number_input();
    if (number == 0) {
      show_text(MESSAGE_BAD_NAME);
      return -1;
    }
    // The parser's -1 for a bad name is kept out of the comparison, so it cannot match a parameter
    // that holds -1.
    if (number >= 0 && number == get_parameter(quick_code_file_slot)) {
      show_text(MESSAGE_PROGRAM_IN_USE);
      return -1;
    }
  }
  if (select_program_for_pane()) {
    open_program_in_pane(int16_t(tail_program));
    return 0;
  }
  show_text(MESSAGE_NOT_FOUND);
  return -1;
}

void refresh_program_memory_state() {
  // The usable size stays as the memory-end routine of the machine
  // parameters set it (EXTENDED MEMORY); DNC leaves it alone.
  commit_second_edit_copies();
  if (operating_mode != MODE_DNC) {
    // Row 0, the MDI program, is expected while run_state is above 1, and the current program
    // otherwise. The pointers are recomputed only when tail_program differs from that.
    int32_t wanted = run_state > 1 ? 0 : current_program;
    if (tail_program != wanted) recompute_program_pointers();
  }
  // Row 1 is the first row behind the MDI program, so an index outside the directory falls back to
  // an ordinary program.
  if (current_program < 0 || current_program >= program_count) current_program = 1;
  run_directory_check();
}

void reset_directory_words() {
  // The directory itself is battery-backed.
  list_read_position = 0;
}
