// Loading programs from a device file into program memory (CNC thread).
#include "program/program_loader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/key_codes.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/offsets_text.h"

directory_backup_rec directory_backup;
int16_t overwrite_all_flag;
int32_t last_started_number;
char program_name_digits[6];
char program_name_comment[82];
int16_t last_load_alarm;
int32_t cut_program_number = -1;

namespace {

constexpr int16_t label_yes_no = 32;       // "(Y/N)?"
constexpr int16_t question_row = 54 - 2;   // the second-to-last text row

constexpr char too_long_comment[] = "(! COMMENT OR CODE LINE TOO LONG)";

// What one load has seen so far.
struct load_state_rec {
  int16_t programs_started;
  int32_t line_number;   // within the current program
  bool start_seen;       // the first '%'
  bool end_seen;         // the second '%'
  bool skipping;         // until the next "O" line
  bool stop;
  bool overflow;         // program memory ran out
  bool offsets_loaded;
  bool overwritten;      // an existing program was replaced
  bool name_parsed;      // an "O" line was read as a name
  bool declined;         // the operator kept a program the file would have replaced
  bool receiving;        // the program started last has not yet been ended by an "O" line or '%'
  int32_t last_result;
};
load_state_rec load;

void put_terminator() {
  program_memory[memory_used_end] = 0;
  program_memory[memory_used_end + 1] = 0;
  memory_used_end += 2;
}

// The program stored last has its terminator when a 0 lies just before memory_used_end.
bool last_program_open() {
  return memory_used_end >= 2 && program_memory[memory_used_end - 1] != 0 && program_memory[memory_used_end - 2] != 0;
}

void program_name_text(char* out) { std::snprintf(out, 8, "O%s", program_name_digits); }

// Logs a rejected line with the current program's name and line number.
void log_rejected_line() {
  char name[8];
  program_name_text(name);
  format_load_error_line(name, load.line_number);
}

// Stores a line inside a program; a refused line is kept as a comment.
void store_program_line(int16_t length) {
  ++load.line_number;
  int16_t result = store_text_block(length);
  if (result >= 0) {
    load.last_result = result;
    return;
  }
  post_alarm(int16_t(-result));
  log_rejected_line();
  load.last_result = -result;
  int16_t comment = make_comment_line(length);
  int16_t second = store_text_block(comment);
  if (result == -434 || second == -434) {
    load.overflow = true;
    load.stop = true;
  }
}

// Stores the header block of the program just started: "O" and the five
// digits, with the name line's comment when it had one.
void store_header_block(int16_t kind) {
  int16_t n;
  if (kind == 2) {
    // The comment is tokenised on its own first; a refused one is replaced.
    int16_t c = int16_t(std::strlen(program_name_comment));
    std::memcpy(token_text_buffer, program_name_comment, size_t(c));
    int16_t result = tokenize_block_text(c);
    if (result < 0) {
      post_alarm(int16_t(-result));
      log_rejected_line();
      c = make_comment_line(c);
      if (c > int16_t(sizeof program_name_comment) - 1) c = int16_t(sizeof program_name_comment - 1);
      std::memcpy(program_name_comment, token_text_buffer, size_t(c));
      program_name_comment[c] = 0;
    }
    n = int16_t(std::snprintf(token_text_buffer, token_text_buffer_size, "O%s %s", program_name_digits,
                              program_name_comment));
  } else {
    n = int16_t(std::snprintf(token_text_buffer, token_text_buffer_size, "O%s", program_name_digits));
  }
  int16_t result = store_text_block(n);
  if (result == -434) {
    load.overflow = true;
    load.stop = true;
  } else if (result < 0) {
    post_alarm(int16_t(-result));
  }
}

// An "O" or ":" line: starts the next program.
void start_program_line(int32_t* last_number) {
  load.receiving = false;  // the program before this line is whole
  if (std::strncmp(token_text_buffer, "O999999", 7) == 0) {
    ask_load_offsets();
    load.offsets_loaded = true;
    load.stop = true;
    return;
  }
  int16_t kind = 1;
  int32_t number = -1;
  if (parse_program_name_line(token_text_buffer, &kind) >= 0) number = parse_decimal_digits(program_name_digits);
  if (number < 0 || number > program_number_limit) {
    post_alarm(ALARM_FILE_ILLEGAL_PROG_NAME);
    load.last_result = ALARM_FILE_ILLEGAL_PROG_NAME;
    load.skipping = true;
    return;
  }
  load.name_parsed = true;
  int32_t offset = memory_used_end + (load.programs_started > 0 ? 2 : 0);
  bool overwritten = false;
  int16_t started = start_loaded_program(number, offset, load.programs_started, &overwritten);
  if (overwritten) load.overwritten = true;
  switch (started) {
    case 0:
      break;
    case -1:
      load.declined = true;
      load.skipping = true;
      return;
    case -2:
      load.skipping = true;
      return;
    case -3:
      post_alarm(ALARM_TOO_MANY_PROGS);
      load.stop = true;
      return;
    case -4:
      load.stop = true;
      return;
    default:
      post_alarm(ALARM_MISC_SOFTWARE_ERROR);
      load.stop = true;
      return;
  }
  *last_number = number;
  ++load.programs_started;
  load.line_number = 0;
  load.skipping = false;
  if (last_program_open()) put_terminator();
  store_header_block(kind);
  load.receiving = true;
}

// RESET or the exit ended the read inside a program: the part stored is
// removed, so memory holds only programs whose every block came in.
void remove_cut_program() {
  const int32_t end = memory_used_end;
  cut_program_number = last_started_number;
  drop_last_loaded_program();
  if (end > memory_used_end) std::memset(program_memory + memory_used_end, 0, size_t(end - memory_used_end));
}

// The message line names the program that a cut read removed.
void show_cut_program() {
  char text[48];
  std::snprintf(text, sizeof text, "O%05ld %s", long(cut_program_number), get_message_text(MESSAGE_CUT_PROGRAM_REMOVED));
  show_message(text, 0);
}

int16_t read_program_lines(char command, int32_t* last_number, program_line_source source);

}  // namespace

void save_directory_backup() {
  directory_backup.count = program_count;
  directory_backup.rows = program_list_rows;
  directory_backup.used_end = memory_used_end;
  for (int16_t i = 0; i < directory_entries; ++i) {
    bool used = i < program_count;
    directory_backup.offsets[i] = used ? program_offsets[i] : no_program_offset;
    directory_backup.numbers[i] = used ? program_numbers[i] : no_program_number;
    directory_backup.flags[i] = used ? program_flags[i] : 0;
  }
}

void restore_directory_backup() {
  for (int16_t i = 0; i < directory_entries; ++i) {
    program_offsets[i] = no_program_offset;
    program_numbers[i] = no_program_number;
    program_flags[i] = 0;
  }
  if (memory_used_end > directory_backup.used_end)
    std::memset(program_memory + directory_backup.used_end, 0, size_t(memory_used_end - directory_backup.used_end));
  program_count = directory_backup.count;
  program_list_rows = directory_backup.rows;
  memory_used_end = directory_backup.used_end;
  program_memory[memory_used_end] = 0;
  program_memory[memory_used_end + 1] = 0;
  for (int16_t i = 0; i < program_count && i < directory_entries; ++i) {
    program_offsets[i] = directory_backup.offsets[i];
    program_numbers[i] = directory_backup.numbers[i];
    program_flags[i] = directory_backup.flags[i];
  }
  directory_check_word = int16_t(~program_directory_crc());
}

int16_t trim_text_line(int16_t length) {
  if (length <= 2) return length;
  char* text = token_text_buffer;
  int16_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  int16_t end = int16_t(length - 1);
  while (end > start && text[end - 1] == ' ') --end;
  int16_t n = int16_t(end - start);
  std::memmove(text, text + start, size_t(n));
  text[n++] = '\n';
  if (n < token_text_buffer_size) text[n] = 0;
  return n;
}

int16_t store_text_block(int16_t length) {
  int16_t items = 0;
  if (length > 0) {
    items = tokenize_block_text(length);
    if (items < 0) return items;
    if (items == 0) return -311;
  }
  int32_t block = memory_used_end;
  int32_t size = items + 4;
  if (block + size + 2 > program_memory_size) return -434;
  uint8_t* at = program_memory + block;
  at[0] = '@';
  std::memcpy(at + 2, block_line_buffer, size_t(items));
  at[size - 2] = ';';
  at[1] = at[size - 1] = uint8_t(size);
  memory_used_end += size;
  // A line holding ';' gives several blocks: their lengths are set now.
  if (std::memchr(block_line_buffer, ';', size_t(items))) fix_block_lengths(block);
  return items;
}

int16_t make_comment_line(int16_t length) {
  char* text = token_text_buffer;
  if (length > 78) {
    std::memcpy(text, too_long_comment, sizeof too_long_comment);
    return int16_t(sizeof too_long_comment - 1);
  }
  int16_t start = 0, end = length;
  if (end > start && (text[start] == '(' || text[start] == ')')) ++start;
  if (end > start && (text[end - 1] == '(' || text[end - 1] == ')')) --end;
  char line[96];
  int16_t n = 0;
  line[n++] = '(';
  for (int16_t i = start; i < end; ++i) line[n++] = text[i] == '(' ? '<' : text[i] == ')' ? '>' : text[i];
  line[n++] = '?';
  line[n++] = ')';
  std::memcpy(text, line, size_t(n));
  text[n] = 0;
  return n;
}

int16_t parse_program_name_line(const char* text, int16_t* kind) {
  if (text[0] != 'O' && text[0] != ':') return -1;
  int16_t i = 1;
  int16_t digits = 0;
  while (text[i + digits] >= '0' && text[i + digits] <= '9') ++digits;
  if (digits > 5) return -1;
  // The rest of the line without its last character (the LF).
  int16_t rest = int16_t(i + digits);
  while (text[rest] == ' ') ++rest;
  int16_t end = int16_t(std::strlen(text));
  if (end > rest && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  if (digits == 0 && end > rest) return -1;
  std::memset(program_name_digits, '0', 5);
  program_name_digits[5] = 0;
  for (int16_t k = 0; k < digits; ++k) program_name_digits[5 - digits + k] = text[i + k];
  int16_t n = int16_t(end - rest);
  if (n > int16_t(sizeof program_name_comment) - 1) n = int16_t(sizeof program_name_comment - 1);
  if (n < 0) n = 0;
  std::memcpy(program_name_comment, text + rest, size_t(n));
  program_name_comment[n] = 0;
  *kind = n > 0 ? 2 : 1;
  return 5;
}

int32_t parse_decimal_digits(const char* text) {
  int64_t value = 0;
  int16_t n = 0;
  for (; text[n]; ++n) {
    if (n >= 10 || text[n] < '0' || text[n] > '9') return -1;
    value = value * 10 + (text[n] - '0');
  }
  if (value > INT32_MAX) return -1;
  return int32_t(value);
}

int32_t remove_program_for_reload(int32_t offset, int32_t* length) {
  if (read_program_header_number(offset) < 0) return -1;
  int32_t len = get_program_length(offset);
  if (len < 2) return -1;
  *length = len;
  if (memory_used_end > offset + len)
    std::memmove(program_memory + offset, program_memory + offset + len, size_t(memory_used_end - offset - len));
  return len - 2;
}

int16_t confirm_loaded_overwrite() {
  if (get_update_load_state() == update_loading) return 'A';
  char name[8];
  program_name_text(name);
  return confirm_file_overwrite(name, 1);
}

int16_t start_loaded_program(int32_t number, int32_t offset, int16_t started, bool* overwritten) {
  bool continuation = started > 0 && number == last_started_number;
  if (get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0 && number >= 9000 && number <= 9999 &&
      get_update_load_state() != update_loading) {
    show_message(get_message_text(MESSAGE_MACRO_LOCKED), 0);
    return -2;
  }
  int16_t index = find_program(number);
  int32_t start = offset;
  if (index > 0) {
    if (!overwrite_all_flag) {
      int16_t key = confirm_loaded_overwrite();
      if (key == KRESET) return -4;
      if (key == 'A') overwrite_all_flag = -1;
      else if (key != 'Y') return -1;  // N, CANCEL or no answer: skip this program
    }
    *overwritten = true;
    if (continuation) put_terminator();
    int32_t old = program_offsets[index];
    int32_t length = 0;
    if (remove_program_for_reload(old, &length) < 0) return -5;
    start = offset - length;
    memory_used_end = continuation ? offset - length : offset - length - 2;
    int32_t lowered = continuation ? length - 2 : length;
    for (int16_t i = 0; i < program_count; ++i)
      if (program_offsets[i] > old) program_offsets[i] -= lowered;
    remove_program_entry(number);
  }
  if (insert_directory_entry_after_equal(number, start) < 0) return -3;
  last_started_number = number;
  return 0;
}

void drop_last_loaded_program() {
  int16_t last = 0;
  for (int16_t i = 1; i < program_count; ++i)
    if (program_offsets[i] > program_offsets[last]) last = i;
  if (program_count < 3) {
    // Only the loaded program beside the MDI program: O00000 takes its place.
    std::memcpy(program_memory + 6, empty_program_template, sizeof empty_program_template);
    program_offsets[1] = 6;
    program_numbers[1] = 0;
    program_flags[1] = 0;
    program_count = 2;
    memory_used_end = 16;
  } else {
    memory_used_end = program_offsets[last];
    remove_program_entry(program_numbers[last]);
  }
  directory_check_word = int16_t(~program_directory_crc());
}

void ask_load_offsets() {
  char question[64];
  std::snprintf(question, sizeof question, "%s %s", get_message_text(MESSAGE_LOAD_OFFSETS), get_label_text(label_yes_no));
  draw_wrapped_text(0, question_row, 30, question_row, 0, question);
  int16_t key = pop_key();
  if (key == 'Y' || key == 'y') read_offsets_text(0, 1);
}

int16_t load_programs_from_text(char command, int32_t* last_number, program_line_source source) {
  // RESET ending a device read takes its action (reset_control, which checks
  // the directory and may move the current program to the end of memory)
  // only after the program it cut is removed: a half-stored program would be
  // "repaired" into the directory and the cut one no longer stored last.
  disk_reset_action_deferred = source ? int16_t(0) : int16_t(-1);
  const int16_t result = read_program_lines(command, last_number, source);
  disk_reset_action_deferred = 0;
  if (!source && disk_receive_reset != 0) reset_control();
  if (cut_program_number >= 0) show_cut_program();
  return result;
}

namespace {

int16_t read_program_lines(char command, int32_t* last_number, program_line_source source) {
  load = load_state_rec{};
  overwrite_all_flag = source ? -1 : 0;
  last_load_alarm = 0;
  cut_program_number = -1;
  // The end of the program (its exit stops this thread where the read
  // waits for the file) unwinds through here: the program being received is
  // removed then too, so the images saved at exit hold whole programs.
  struct stop_guard {
    bool read_ended = false;
    bool listing = false;
    ~stop_guard() {
      if (read_ended || listing || !load.receiving || load.overflow) return;
      remove_cut_program();
      show_cut_program();
    }
  } guard;
  // A device listing is read into a scratch program: a cut listing keeps the
  // abort's own handling (memory as it was, "DISK ABORT").
  guard.listing = command == '4';
  std::memset(program_name_digits, 0, sizeof program_name_digits);
  program_line_source read_line = source ? source : disk_receive_line;
  disk_receive_reset = 0;
  if (!source) {
    if (wait_disk_open_reply() < 0) return -1;
    if (finish_disk_command() < 0) return -1;
    // Sound form: the board holds the size of a file of 2 GiB or more at
    // the 32-bit limit; such a file is far beyond program memory and beyond
    // the byte count of the read, and reading it through would hold the
    // control for minutes without a word. It is refused before a byte is read.
    if (command != '4' && mailbox_get_i32(mbox::file_size) == INT32_MAX) return load_file_too_large;
    disk_command_char = command;
  }
  read_line(0, 0);
  show_disk_progress(0, 0, 0, 0, 0);
  show_message(get_message_text(MESSAGE_LOADING), 0);

  while (!load.stop) {
    int16_t length = read_line(1, 2);
    if (length <= 0) break;
    length = trim_text_line(length);
    if (token_text_buffer[0] == '%') {
      if (load.start_seen) {
        load.end_seen = true;
        load.receiving = false;
        break;
      }
      load.start_seen = true;
      continue;
    }
    if (!load.start_seen) {
      if (length > 1) {
        load.last_result = 430;
        break;
      }
      continue;
    }
    if (token_text_buffer[0] == 'O' || token_text_buffer[0] == ':') {
      start_program_line(last_number);
      continue;
    }
    if (load.skipping || load.programs_started == 0) continue;
    store_program_line(int16_t(length - 1));  // without its LF
  }

  guard.read_ended = true;
  show_disk_progress(0, 0, 0, 0, 1);
  const bool cut = disk_receive_reset != 0;
  read_line(3, 0);
  if (load.programs_started > 0 && !load.overflow) {
    memory_used_end = (memory_used_end + 1) & ~1;
    if (last_program_open()) put_terminator();
  }
  if (load.overflow) drop_last_loaded_program();
  else if (cut && load.receiving && !guard.listing) remove_cut_program();
  directory_check_word = int16_t(~program_directory_crc());

  if (load.offsets_loaded || (cut && !guard.listing)) return -1;
  if (!load.start_seen) load.last_result = 430;
  if (load.last_result != 430 && (load.end_seen || load.last_result != 0)) {
    // The operator's No keeps the program in memory: the file was read
    // as asked, so the load ends as done although nothing was stored.
    if (load.programs_started == 0 && !load.declined) {
      if (load.name_parsed || load.last_result != ALARM_FILE_ILLEGAL_PROG_NAME) post_alarm(ALARM_FILE_NO_PROG_NAME);
      last_load_alarm = load.name_parsed || load.last_result != ALARM_FILE_ILLEGAL_PROG_NAME ? ALARM_FILE_NO_PROG_NAME
                                                                                              : ALARM_FILE_ILLEGAL_PROG_NAME;
      return -1;
    }
    return 0;
  }
  post_alarm(ALARM_FILE_MARKER_MISSING);
  last_load_alarm = ALARM_FILE_MARKER_MISSING;
  if (!load.end_seen && !load.overwritten) restore_directory_backup();
  return -1;
}

}  // namespace

void reset_program_loader_words() {
  directory_backup = {};
  overwrite_all_flag = 0;
  last_started_number = 0;
  std::memset(program_name_digits, 0, sizeof program_name_digits);
  std::memset(program_name_comment, 0, sizeof program_name_comment);
  load = load_state_rec{};
  last_load_alarm = 0;
  cut_program_number = -1;
}
