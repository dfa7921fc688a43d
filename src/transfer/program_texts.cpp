// Programs over RS-232, both ways. Sending decodes each stored block to its
// text and writes it as one line; receiving tokenises each line after the
// first '%' and writes it as a block behind the programs, entering the
// program into the directory at the next O line or at the closing '%'.
// CNC thread.
#include "transfer/program_texts.h"

#include <cstdio>
#include <cstring>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_read.h"
#include "transfer/offsets_text.h"
#include "transfer/rs232.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_ops.h"
#include "transfer/transfer_frame.h"

namespace {

constexpr int16_t block_text_line = 29;      // the display line block_to_text records the sent block in
constexpr int16_t comment_block_chars = 40;  // characters of a bad line kept in its comment block
constexpr int32_t temporary_program_number = 100000;
constexpr int16_t leader_between_programs = 120;

// A program name may open with ':' as well as 'O', so ":1234" starts a program just as "O1234"
// does. The mark must stand in the first column.
bool is_name_line(const char* line) { return line[0] == 'O' || line[0] == ':'; }

// The end of a SEND: "RS-232 ABORT" and -1 when it failed, else its done
// message, the input line cleared, and 0.
int16_t end_rs232_send(bool failed) {
  // A failed send leaves the input line as it is, so the typed names are still there for another
  // try.
  if (failed) {
    show_message(get_message_text(MESSAGE_RS232_ABORT), 0);
    return -1;
  }
  show_message(get_message_text(MESSAGE_SERIAL_SEND_DONE), 0);
  clear_input_line();
  return 0;
}

}  // namespace

// Seven characters and a closing zero. The receiver clears all eight bytes before each copy, which
// keeps the string terminated.
char received_program_head[8];  // first 7 characters of the program being received, for error notes

// --- sending ---

int16_t write_program_lines(text_line_writer put, int16_t index, bool keep_blank_after_then) {
  const bool keep_spaces = get_setting(SETTING_ADD_SPACES_RS232_OUT) != 0;
  int32_t offset = program_offsets[index];
  // A negative offset means there is no text behind this row; nothing is written and the call
  // counts as done.
  if (offset < 0) return 0;
  // A zero byte where the next block would begin ends the program.
  while (program_memory[offset] != 0) {
    const int32_t next = block_to_text(offset, block_text_line, 0);
    // An offset that does not move on ends the walk, since otherwise the same block would be
    // written for ever.
    if (next == offset) break;
    const char* text = reinterpret_cast<const char*>(block_line_buffer);
    int16_t length = int16_t(std::strlen(text));
    if (length > 0) --length;  // the ';', which the end of block replaces
    char line[line_text_limit + 2];
    int16_t out = 0;
    bool in_comment = false;
    for (int16_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (c == '(') in_comment = true;
      else if (c == ')') in_comment = false;
      if (c == ' ' && !in_comment) {
        // With setting 41 on, only the last blank of a run has a non-blank behind it: in "G1  X2"
        // the first blank goes and the second stays. A trailing blank has nothing behind it and
        // goes too.
        const bool before_word = i + 1 < length && text[i + 1] != ' ';
        // The test looks at what has been written, not at the source text. After the first blank
        // is copied the output ends in "THEN ", so further blanks of the run are dropped.
        const bool after_then = out >= 4 && std::memcmp(line + out - 4, "THEN", 4) == 0;
        if (keep_spaces ? !before_word : !(keep_blank_after_then && after_then)) continue;
      }
      line[out++] = c;
    }
    line[out] = 0;
    // The first line that fails stops the program; lines already written are not taken back.
    if (put(line) != 0) return -1;
    offset = next;
  }
  return 0;
}

// Sends only the program's own lines. The caller puts send_transfer_start before the first program
// and send_transfer_end after the last.
int16_t send_program_text(int16_t dest, int16_t n) {
  show_message(get_message_text(MESSAGE_SENDING), 1);
  return write_program_lines(line_writer_of(dest), n, false);
}

int16_t send_selected_programs_rs232() {
  flush_serial_input();
  // Programs stand in rows 1 to rows - 1, and selected_program equal to rows means ALL. One row or
  // fewer therefore means there is nothing to send.
  const int16_t rows = program_list_rows;
  if (rows <= 1) {
    show_message(get_message_text(MESSAGE_PROG_NOT_FOUND), 0);
    return -1;
  }
  bool failed = false;
  // With rows == 2 the list holds a single program, so ALL comes down to row 1 and needs no loop.
  // The || chain stops at the first step that fails, so no transfer end follows a failed line.
  if (selected_program != rows || rows == 2) {
    const int16_t row = selected_program != rows ? selected_program : int16_t(1);
    failed = send_transfer_start(DEST_RS232) != 0 || send_program_text(DEST_RS232, row) != 0 ||
             save_offsets_as_program(DEST_RS232) != 0 || send_transfer_end(DEST_RS232) != 0;
  } else {
    failed = send_transfer_start(DEST_RS232) != 0;
    bool first = true;
    for (int16_t row = 1; row < rows && !failed; ++row) {
      if (macro_programs_locked(program_numbers[row])) continue;
      // The leader goes between programs only. Because first is cleared after the locked rows are
      // skipped, a locked program at the top of the list causes no leader before the first one
      // sent.
      if (!first && get_setting(SETTING_LEADER_TO_PUNCH) != 0 && send_leader(leader_between_programs) != 0) {
        failed = true;
        break;
      }
      first = false;
      failed = send_program_text(DEST_RS232, row) != 0;
    }
    failed = failed || save_offsets_as_program(DEST_RS232) != 0 || send_transfer_end(DEST_RS232) != 0;
  }
  return end_rs232_send(failed);
}

int16_t send_programs_rs232() {
  // The list selection counts only when nothing is typed; otherwise the typed names decide what is
  // sent.
  if (input_line_length == 0 && current_display == DISPLAY_PROGRAM && operating_mode == MODE_LIST_PROG)
    return send_selected_programs_rs232();
  // parse_program_number_input takes its text from the input line, not from an argument, so the
  // walk through the names needs that line. The operator's text is kept here and put back on each
  // way out of the walk.
  char typed[input_line_size];
  std::memcpy(typed, input_line, sizeof typed);
  const int16_t typed_length = input_line_length;
  auto restore = [&] {
    std::memcpy(input_line, typed, sizeof typed);
    input_line_length = typed_length;
  };
  int16_t indexes[max_directory_count];
  int16_t count = 0;
  next_program_name_from_list(1, typed, typed_length);
  // Every name is parsed and looked up before the transfer starts, so one bad or unknown name
  // means that nothing is sent.
  while (next_program_name_from_list(2, typed, typed_length)) {
    const int32_t number = parse_program_number_input();
    if (number < 0) {
      restore();
      show_message(get_message_text(MESSAGE_BAD_NAME), 0);
      return -1;
    }
    const int16_t index = find_program(number);
    if (index < 0) {
      restore();
      show_message(get_message_text(MESSAGE_PROG_NOT_FOUND), 0);
      return -1;
    }
    if (count < max_directory_count) indexes[count++] = index;
  }
  restore();
  bool failed = send_transfer_start(DEST_RS232) != 0;
  for (int16_t i = 0; i < count && !failed; ++i) failed = send_program_text(DEST_RS232, indexes[i]) != 0;
  failed = failed || send_transfer_end(DEST_RS232) != 0;
  return end_rs232_send(failed);
}

// --- receiving ---

int32_t store_received_block(int32_t pos, int16_t count, int16_t len) {
  // The caller has checked that the block fits at pos. This writes the bytes only; memory_used_end
  // and the directory stay as they are until the program is entered.
  uint8_t* at = program_memory + pos;
  // len counts the four framing bytes. Six bytes of items give len 10: '@' at 0, 10 at 1, the
  // items at 2 to 7, ';' at 8 and 10 again at 9.
  if (len >= 0) {
    at[0] = '@';
    at[1] = uint8_t(len);
    std::memcpy(at + 2, block_line_buffer, size_t(len - 4));
    at[len - 2] = ';';
    at[len - 1] = uint8_t(len);
    return pos + len;
  }
  if (len != -1) post_alarm(int16_t(-len));
  const int16_t kept = count < comment_block_chars ? count : comment_block_chars;
  // An odd count gets a blank after ')', so the block size stays even. Five characters give 5 + 6
  // + 1 = 12, with ')' at 8, the blank at 9, ';' at 10 and the closing length at 11.
  const int16_t size = int16_t(kept + 6 + (kept & 1));
  at[0] = '@';
  at[1] = uint8_t(size);
  at[2] = '(';
  for (int16_t i = 0; i < kept; ++i) {
    const char c = token_text_buffer[i];
    // Brackets inside the text would end or nest the comment, so they become '<' and '>'.
    // Characters outside blank to ']', lower case among them, become '?'.
    at[3 + i] = uint8_t(c == '(' ? '<' : c == ')' ? '>' : (c < ' ' || c > ']') ? '?' : c);
  }
  at[3 + kept] = ')';
  if (kept & 1) at[4 + kept] = ' ';
  at[size - 2] = ';';
  at[size - 1] = uint8_t(size);
  return pos + size;
}

// The blocks go behind memory_used_end and belong to no program until store_received_program
// enters them, which lets a broken transfer be undone by clearing them. state is 0 before the
// first '%', 1 when the first program line is due, 2 inside the programs and 3 after the closing
// '%'.
int16_t receive_programs_rs232(int32_t number) {
  const bool all = number < 0;
  int32_t pos = memory_used_end;
  const int32_t start = pos;
  int16_t state = 0;
  int32_t current = number;
  bool error = false, offsets_took_over = false, committed = false, number_read = false;
  bool last_read_ok = false;
  char answer = 0;
  // RESET's action waits until the cut program is gone (see the end).
  serial_rx_reset_deferred = -1;
  serial_receive_line(0, 0);
  while (state != 3 && !error) {
    const int16_t line_end = serial_receive_line(1, state);
    last_read_ok = line_end >= 0;
    if (line_end < 0) break;
    const int16_t key = pop_key();
    if (key == KRESET) {
      serial_rx_reset = -1;
      serial_rx_aborted = -1;
      break;
    }
    const char* line = token_text_buffer;
    // The first '%' opens the text and the next one closes it, even when no line came between
    // them. Lines ahead of the first '%' are skipped.
    if (line[0] == '%') {
      state = state == 0 ? 1 : 3;
      continue;
    }
    if (state == 0) continue;
    // The line's LF is not part of the block: tokenised with it, every line
    // would end in an empty block of its own.
    const int16_t length = line_end > 0 && token_text_buffer[line_end - 1] == '\n' ? int16_t(line_end - 1) : line_end;
    // The tokens land in block_line_buffer and must still be there when the line is stored further
    // down, so nothing between may tokenise another line.
    int16_t tokenised = tokenize_block_text(length);
    if (state == 1) {
      if (all && !is_name_line(line)) {
        post_alarm(ALARM_RS232_NO_PROG_NAME);
        error = true;
        break;
      }
      if (tokenised < 0) {
        post_alarm(ALARM_RS232_ILLEGAL_PROG_NAME);
        // The alarm for the bad name is already posted; -1 makes store_received_block keep the
        // line as a comment without posting a second one.
        tokenised = -1;
      } else if (is_name_line(line)) {
        current = get_item_value(block_line_buffer, block_line_buffer[0]);
        number_read = true;
      } else {
        current = -1;
      }
      std::memset(received_program_head, 0, sizeof received_program_head);
      std::memcpy(received_program_head, line, length < 7 ? size_t(length) : 7);
      state = 2;
    } else if (all && is_name_line(line)) {
      // A new O line ends the program before it, which is entered under the old number before
      // current changes. The new line's own tokens are already in block_line_buffer and are read
      // after this call.
      if (store_received_program(current, pos, false, &answer) != 0) {
        error = true;
        break;
      }
      committed = true;
      // Entering the program moves memory_used_end, so the next program's blocks start from there.
      pos = memory_used_end;
      if (std::strncmp(line, "O999999", 7) == 0) {
        read_offsets_text(DEST_RS232, 1);
        offsets_took_over = true;
        break;
      }
      if (tokenised < 0) {
        post_alarm(ALARM_RS232_ILLEGAL_PROG_NAME);
        tokenised = -1;
      } else {
        current = get_item_value(block_line_buffer, block_line_buffer[0]);
        number_read = true;
      }
      std::memset(received_program_head, 0, sizeof received_program_head);
      std::memcpy(received_program_head, line, length < 7 ? size_t(length) : 7);
    }
    if (tokenised < 0) {
      format_load_error_line(received_program_head, -1);
      if (pos + length >= program_memory_size) {
        post_alarm(ALARM_RS232_LOAD_NO_MEMORY);
        error = true;
        break;
      }
      pos = store_received_block(pos, length, tokenised);
    } else {
      const int16_t size = int16_t(tokenised + 4);
      // The >= leaves at least one byte free behind the block.
      if (pos + size >= program_memory_size) {
        post_alarm(ALARM_RS232_LOAD_NO_MEMORY);
        error = true;
        break;
      }
      pos = store_received_block(pos, length, size);
    }
  }
  serial_receive_line(offsets_took_over ? 3 : 2, 0);
  serial_rx_reset_deferred = 0;
  // A receive that did not end well (the sender cancelled or left, the
  // control gave the sender up, RESET or another key) keeps no program
  // whose end did not come: the one being received is not entered, and
  // its blocks behind the programs are cleared so no directory check
  // takes them back in.
  const bool cut = serial_rx_aborted != 0 && !offsets_took_over;
  // Two cases count as empty: no program name was read, or the text ended properly without storing
  // a block. "%" followed directly by "%" is both.
  if (all && ((!committed && !number_read) || (pos == start && last_read_ok && !committed))) {
    post_alarm(ALARM_RS232_EMPTY_PROG);
    error = true;
  }
  if (cut || error) {
    // Only the blocks behind memory_used_end are cleared; programs entered at earlier O lines
    // stay.
    if (pos > memory_used_end && !offsets_took_over)
      std::memset(program_memory + memory_used_end, 0, size_t(pos - memory_used_end));
    if (serial_rx_reset) reset_control();
    // The number is named only when a program was under way, its number is known and blocks of it
    // were stored. 1234 shows as O01234.
    if (cut && state >= 2 && current >= 0 && pos > memory_used_end) {
      char text[64];
      std::snprintf(text, sizeof text, "%s  O%05ld %s", get_message_text(MESSAGE_RS232_ABORT), long(current),
                    get_message_text(MESSAGE_CUT_PROGRAM_REMOVED));
      show_message(text, 0);
    } else {
      show_message(get_message_text(MESSAGE_RS232_ABORT), 0);
    }
    return -1;
  }
  // The closing '%' has no O line behind it, so the last program is entered here.
  if (state == 3 && current >= 0 && !offsets_took_over) return store_received_program(current, pos, false, &answer);
  return -1;
}

int16_t receive_all_programs_rs232() {
  if (selected_program != program_list_rows) {
    show_message(get_message_text(MESSAGE_SELECT_ALL), 0);
    return -1;
  }
  // Blocks start on even offsets, so the end is rounded up before the first received block goes
  // there.
  if (memory_used_end & 1) ++memory_used_end;
  const int16_t result = receive_programs_rs232(-1);
  if (result == 0) recompute_program_pointers();
  // Removes entries left under the temporary number, whether or not the transfer succeeded. The
  // scan starts again at 1 after each removal, as the table has changed; an entry whose text
  // cannot be deleted is passed over, which lets the loop end.
  for (int16_t i = 1; i < program_count;) {
    if (program_numbers[i] != temporary_program_number) {
      ++i;
      continue;
    }
    const int16_t current = current_program;
    if (delete_program_text(program_offsets[i]) != 0) {
      ++i;
      continue;
    }
    remove_program_entry(temporary_program_number);
    if (current == i) current_program = int16_t(i == 1 ? 2 : 1);
    i = 1;
  }
  recompute_program_pointers();
  clear_input_line();
  directory_checked = 0;
  check_program_directory();
  clear_block_selection();
  return result;
}

void reset_program_text_words() {
  std::memset(received_program_head, 0, sizeof received_program_head);
}
