// The file-device mailbox, control side: posting a command and waiting for
// its reply, the block reader and the block writer, the two file-name forms,
// the directory change, the DOS date and time words and the reports of the
// server's negative replies. CNC thread; the mailbox fields are written
// before the command byte and read after the reply word (file_mailbox.h).
#include "transfer/file_mailbox.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#include "transfer/software_update.h"

char disk_command_char;
int16_t disk_busy;
int16_t disk_block_pos;
int32_t disk_byte_count;
int16_t disk_first_block;
int32_t disk_bytes_sent;
char last_device_file_name[outside_name_limit + 1];

namespace {

uint8_t* const mailbox = file_device_mailbox;

// Labels shown at the second-to-last text row.
constexpr int16_t label_zip_not_in_drive = is_mill ? 554 : 536;  // "ZIP NT IN DRV"
constexpr int16_t label_server_not_found = is_mill ? 555 : 537;  // "SERVER NOT FND"

int16_t reply_word() { return file_server_reply_code.load(std::memory_order_acquire); }
void clear_reply_word() { file_server_reply_code.store(0, std::memory_order_release); }
bool operator_aborted() { return reset_abort_word.load(std::memory_order_relaxed) != 0; }

// One pause of a waiting loop; a program that is ending stops the wait.
void wait_pause() {
  cnc_pass_boundary();
  wait_pause_hw();
}

void put_u16(uint32_t offset, uint16_t value) {
  mailbox[offset] = uint8_t(value);
  mailbox[offset + 1] = uint8_t(value >> 8);
}

int two_digits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Characters no file name may hold; the blank only in 8.3 names.
bool bad_name_char(char c, bool short_names) {
  if (c == ' ') return short_names;
  return std::strchr("\\<|>/*?[\"+,:;=]", c) != nullptr && c != 0;
}

bool board_takes_long_names() { return file_board_version_major >= 10; }
bool board_is_106() { return std::strcmp(file_board_version_text, "1.06") == 0; }

// Posts a block command with a cleared reply word and waits: the reply, or
// 0 when RESET ended the wait.
int16_t send_block(char command) {
  clear_reply_word();
  set_mailbox_command(uint8_t(command));
  if (wait_disk_reply() < 0) return 0;
  return reply_word();
}

// Steps 2 to 9 of a block of the write; `last` is the final, partial block
// (no free-room test, no progress count). 0, or -1 when the write ended.
int16_t send_disk_block(bool last) {
  char command = '7';
  const bool first = disk_first_block != 0;
  if (first) {
    command = (board_is_106() || board_takes_long_names()) ? '6' : '9';
    if (!last) show_disk_progress(0, 0, 0, 0, 0);
    disk_first_block = 0;
    disk_bytes_sent = 0;
  }
  int16_t reply = send_block(command);
  if (reply == 0) return -1;  // RESET
  if (reply > 0 && (reply & 0xFF) == disk_reply_exists) {
    if (updater_active) {
      reply = 0x90;
    } else {
      reply = confirm_file_overwrite(last_device_file_name, 0) == 0 ? int16_t(0x90) : int16_t(-1);
      show_disk_progress(0, 0, 0, 0, 0);
      if (reply < 0) {
        file_server_reply_code.store(reply, std::memory_order_release);
        return -1;
      }
    }
    file_server_reply_code.store(reply, std::memory_order_release);
  }
  show_message(get_message_text(MESSAGE_DISK_WRITE), 0);
  if (command == '9' && (reply & 0xFF) == disk_reply_new_file) {
    command = '6';
    reply = send_block(command);
    if (reply == 0) return -1;
  }
  if (reply < 0) {
    report_disk_error(reply);
    return -1;
  }
  if (last) return 0;
  if (first && command == '6' && file_board_type == 4 && mailbox_get_i32(mbox::file_size) < disk_byte_count) {
    report_disk_error(-14);
    return -1;
  }
  disk_bytes_sent += disk_block_size;
  if (disk_bytes_sent > disk_byte_count) disk_bytes_sent = disk_byte_count;
  show_disk_progress(0, 0, disk_bytes_sent, disk_byte_count, 3);
  return 0;
}

// Checks the whole typed name before anything is put or posted: 0 or 1 (bad).
int16_t check_typed_name(const char* name, int16_t length, bool short_names) {
  if (check_outside_name(name, length) < 0) return 1;
  int16_t dots = 0, part = 0;
  for (int16_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (short_names && c == '.') {
      // One dot; a name part of at most 8 characters before it.
      if (++dots > 1) return 1;
      part = 0;
      continue;
    }
    if (bad_name_char(c, short_names)) return 1;
    // Sound form: the 8.3 field holds 8 name and 3 extension characters.
    if (short_names && ++part > (dots ? 3 : 8)) return 1;
  }
  return 0;
}

void stamp_dos_words() {
  if (!clock_present) return;
  put_dos_time_in_mailbox();
  put_dos_date_in_mailbox();
}

void copy_last_name(const char* name, int16_t length) {
  std::memcpy(last_device_file_name, name, size_t(length));
  last_device_file_name[length] = 0;
}

// Shows a label at the second-to-last text row.
void show_label_line(const char* text) {
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  put_text(text);
}

}  // namespace

// --- posting and waiting ---

void post_disk_command() {
  clear_reply_word();
  disk_busy = -1;
  set_mailbox_command(uint8_t(disk_command_char));
}

int16_t finish_disk_command() {
  disk_busy = 0;
  const int16_t reply = reply_word();
  if (reply < 0) {
    report_disk_error(reply);
    disk_dnc_active = 0;
  }
  clear_reply_word();
  return reply;
}

int16_t wait_disk_reply() {
  while (reply_word() == 0) {
    if (operator_aborted()) return -1;
    wait_pause();
  }
  return 0;
}

int16_t post_and_wait_ticks(char command, int32_t ticks) {
  clear_reply_word();
  set_mailbox_command(uint8_t(command));
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  int16_t reply;
  while ((reply = reply_word()) == 0) {
    if (operator_aborted() || tick_count.load(std::memory_order_relaxed) - t0 >= ticks) return 0;
    wait_pause();
  }
  return reply;
}

// --- block reading ---

int16_t disk_block_ready() {
  for (;;) {
    if (disk_busy) {
      if (reply_word() == 0) return 0;
      if (finish_disk_command() < 0) return 1;
    } else if (disk_block_pos >= disk_block_size) {
      disk_block_pos = 0;
      post_disk_command();
      return 0;
    }
    if (mailbox[disk_block_pos] != 0) return -1;
    // NUL bytes of a directory listing are room without data.
    if (disk_command_char != '3' && disk_command_char != '4') return -1;
    ++disk_block_pos;
  }
}

int16_t disk_read_char() {
  int16_t r;
  do {
    r = disk_block_ready();
  } while (r == 0 && !disk_busy);
  if (r != -1) return 0;
  return mailbox[disk_block_pos++];
}

// --- block writing ---

int16_t disk_write_char(char c) {
  mailbox[disk_block_pos++] = uint8_t(c);
  if (disk_block_pos < disk_block_size) return 0;
  disk_block_pos = 0;
  return send_disk_block(false);
}

int16_t disk_write_last_block() {
  int16_t r = 0;
  if (disk_block_pos > 0) r = send_disk_block(true);
  disk_block_pos = 0;
  show_disk_progress(0, 0, 0, 0, 1);
  return r;
}

// --- names ---

int16_t check_outside_name(const char* name, int16_t length) {
  if (length > outside_name_limit) return -1;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return -1;
  for (int16_t i = 0; i < length; ++i) {
    const uint8_t c = uint8_t(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\') return -1;
  }
  return 0;
}

int16_t check_typed_file_name() {
  return check_typed_name(input_line, input_line_length, file_board_version_major <= 9);
}

int16_t set_device_file_name() {
  const char* name = input_line;
  const int16_t length = input_line_length;
  const bool short_names = file_board_version_major <= 9;
  if (check_typed_name(name, length, short_names) != 0) return 1;
  copy_last_name(name, length);
  if (short_names) {
    std::memset(mailbox + mbox::fixed_name, ' ', 11);
    int16_t shift = 0;
    for (int16_t i = 0; i < length; ++i) {
      if (name[i] == '.') {
        for (int16_t p = i; p <= 7; ++p) mailbox[mbox::fixed_name + p] = ' ';
        shift = int16_t(7 - i);
        continue;
      }
      mailbox[mbox::fixed_name + i + shift] = uint8_t(name[i]);
    }
    stamp_dos_words();
    return 0;
  }
  check_device_directory();
  std::memset(mailbox + mbox::text, ' ', size_t(length));
  std::memcpy(mailbox + mbox::text, name, size_t(length));
  mailbox[mbox::text + length] = 0;
  stamp_dos_words();
  mailbox_put_i32(mbox::file_size, disk_byte_count);
  disk_command_char = '9';
  post_disk_command();
  if (wait_disk_reply() == 0 && reply_word() == disk_reply_exists) return 2;
  stamp_dos_words();
  return 0;
}

int16_t change_disk_directory() {
  const char* name = input_line;
  const int16_t length = input_line_length;
  // Sound form: the name field holds 11 characters.
  if (length > 11) {
    show_message(get_message_text(MESSAGE_BAD_FILE_NAME), 0);
    return -1;
  }
  std::memset(mailbox + mbox::fixed_name, ' ', 11);
  int16_t pos = 0;
  for (int16_t i = 0; i < length; ++i) {
    const char c = name[i];
    const bool extension_dot = c == '.' && ((i == 0 && name[1] != '.') || (i == 1 && name[0] != '.'));
    if (extension_dot) {
      pos = 8;
      continue;
    }
    if (pos < 11) mailbox[mbox::fixed_name + pos++] = uint8_t(c);
  }
  disk_command_char = '5';
  post_disk_command();
  if (wait_disk_reply() < 0) return -1;
  return finish_disk_command() < 0 ? -1 : 0;
}

// --- clock words ---

void put_dos_date_in_mailbox() {
  char date[clock_date_text_size];
  format_current_date(date);  // "MM-DD-YYYY"
  const int year = two_digits(date + 6) * 100 + two_digits(date + 8);
  put_u16(mbox::packed_date, uint16_t((year - 1980) << 9 | two_digits(date) << 5 | two_digits(date + 3)));
}

void put_dos_time_in_mailbox() {
  char time[clock_time_text_size];
  format_current_time(time);  // "HH:MM:SS"
  put_u16(mbox::packed_time, uint16_t(two_digits(time) << 11 | two_digits(time + 3) << 5 | two_digits(time + 6) / 2));
}

// --- errors and printing ---

namespace {

// What a negative reply shows: a message text, a label at the second-to-last
// row, or a fixed text; and whether the board is told to recover ('B').
struct disk_error_row {
  int16_t code;
  int16_t alarm;
  int16_t message;      // get_message_text number, or -1
  int16_t label;        // get_label_text number, or -1
  const char* text;     // fixed text, or nullptr
  bool board_recover;   // command byte := 'B'
};

constexpr disk_error_row disk_error_table[] = {
    {-1, ALARM_FILE_MARKER_MISSING, MESSAGE_EOF_FOUND, -1, nullptr, false},
    {-2, ALARM_DISK_ABORT, -1, -1, "READ ERROR", false},
    {-3, ALARM_DISK_ABORT, -1, -1, "WRITE ERROR", false},
    {-4, ALARM_DISK_ABORT, MESSAGE_INSUFFICIENT_DISK_SPACE, -1, nullptr, false},
    {-6, ALARM_DISK_ABORT, MESSAGE_DISK_NOT_READABLE, -1, nullptr, false},
    {-7, ALARM_DISK_FILE_NOT_FOUND, MESSAGE_FILE_NOT_FOUND, -1, nullptr, false},
    {-14, ALARM_DISK_ABORT, MESSAGE_INSUFFICIENT_DISK_SPACE, -1, nullptr, false},
    {-15, ALARM_DISK_ABORT, MESSAGE_DISK_WRITE_PROTECT, -1, nullptr, false},
    {-16, ALARM_DISK_ABORT, MESSAGE_DISK_NOT_IN_DRIVE, -1, nullptr, false},
    {-21, ALARM_DISK_ABORT, MESSAGE_DIR_NOT_FOUND, -1, nullptr, false},
    {-22, ALARM_DISK_ABORT, MESSAGE_DISK_NOT_IN_DRIVE, -1, nullptr, true},
    {-23, ALARM_DISK_ABORT, -1, label_zip_not_in_drive, nullptr, true},
    {-25, ALARM_DISK_ABORT, -1, label_server_not_found, nullptr, false},
    {-28, ALARM_DISK_ABORT, MESSAGE_BAD_FILE_NAME, -1, nullptr, true},
    {-102, ALARM_DISK_ABORT, -1, -1, "WRITE ERROR", false},
};

}  // namespace

void report_disk_error(int16_t code) {
  if (code >= 0) return;
  if (updater_active) {
    count_update_write_error();
    count_update_read_error();
  }
  const disk_error_row* row = nullptr;
  for (const disk_error_row& r : disk_error_table)
    if (r.code == code) row = &r;
  if (!row) {
    post_alarm(ALARM_DISK_ABORT);
    char text[24];
    std::snprintf(text, sizeof text, "FP ERR=%5d", int(code));
    show_message(text, 0);
    return;
  }
  // On the old 1.06 board the end code means the file was not found.
  if (code == -1 && board_is_106()) {
    post_alarm(ALARM_DISK_FILE_NOT_FOUND);
    show_message(get_message_text(MESSAGE_FILE_NOT_FOUND), 0);
    return;
  }
  post_alarm(row->alarm);
  if (row->message >= 0) {
    show_message(get_message_text(row->message), 0);
  } else if (row->label >= 0) {
    char text[64];
    std::snprintf(text, sizeof text, code == -23 ? "%-13s" : "%s", get_label_text(row->label));
    show_label_line(text);
  } else {
    show_message(row->text, 0);
  }
  if (row->board_recover) set_mailbox_command('B');
}

void send_print_char(char c) {
  clear_reply_word();
  mailbox[mbox::file_size] = uint8_t(c);
  set_mailbox_command('T');
  // The board takes a character in about this time; no reply comes.
  for (int i = 0; i < 2000; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
}

void send_print_line(const char* text) {
  for (; *text; ++text) send_print_char(*text);
  send_print_char('\n');
  send_print_char('\r');
}

void reset_file_mailbox_words() {
  disk_command_char = 0;
  disk_busy = 0;
  disk_block_pos = 0;
  disk_byte_count = 0;
  disk_first_block = 0;
  disk_bytes_sent = 0;
  std::memset(last_device_file_name, 0, sizeof last_device_file_name);
}
