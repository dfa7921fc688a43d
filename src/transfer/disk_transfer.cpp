// Disk program and table transfers. A file is written in two passes through
// the same writer: the first only counts its characters (the server is told
// the size before the first block), the second fills 512-byte blocks and
// sends them. A write that stops half way is abandoned with the file request
// 'F' 'H', so the server drops what it received and an old file of the name
// stays as it was. Reads open the file with '1' and hand it line by line to
// the program loader or a table reader. Names from the input line pass the
// file-name check before they reach the server. CNC thread.
#include "transfer/disk_transfer.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/online_monitor.h"
#include "emulator/file_server.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/key_history.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "executive/check_words.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_list.h"
#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/program_texts.h"
#include "transfer/network_settings.h"
#include "transfer/offsets_text.h"
#include "transfer/software_update.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

int16_t disk_write_counting;
int16_t disk_dnc_active;

namespace {

constexpr int16_t reply_overwrite = 144;        // reply word that lets the first block replace a file
constexpr int16_t progress_width = 260;
constexpr int16_t progress_height = 34;
constexpr int16_t progress_highlight = 255;
constexpr int32_t spinner_step = 20000;         // characters counted per turn of the spinner
constexpr int16_t spinner_cells = 6;
constexpr int32_t discard_wait_ticks = 50;      // how long the server gets to take 'F' 'H'

window_rec progress_window;
int16_t spinner;                  // 0..7: cells shown as '*'
int16_t applied_connection_type;  // setting 134 when its device name went into the input line, -1 none
bool writing_pass;                // a file's writing pass runs: the sink sends blocks

// Input line kept across a transfer that changes it.
struct saved_line_rec {
  char text[input_line_size];
  int16_t length;
};
saved_line_rec saved_line;

void save_input_line() {
  std::memcpy(saved_line.text, input_line, sizeof saved_line.text);
  saved_line.length = input_line_length;
}
void restore_input_line() {
  std::memcpy(input_line, saved_line.text, sizeof saved_line.text);
  input_line_length = saved_line.length;
}

void show(int16_t message) { show_message(get_message_text(message), 0); }

bool floppy_enabled() { return (common_switch_2() & CS2_FLOPPY_ENABLE) != 0; }
bool long_names() { return file_board_version_major >= 10; }
bool usb_missing() { return file_board_type == 4 && usb_state != usb_state_ready; }

// The reply of command with the reply word read directly (a negative answer
// is the caller's to show): the reply, or 0 when RESET ended the wait.
int16_t post_and_await(char command) {
  disk_command_char = command;
  post_disk_command();
  if (wait_disk_reply() < 0) return 0;
  const int16_t reply = file_server_reply_code.load(std::memory_order_acquire);
  disk_busy = 0;
  file_server_reply_code.store(0, std::memory_order_release);
  return reply;
}

// --- the table writers and readers by kind ---

int16_t write_block_queue_to(int16_t dest) { return write_block_queue(dest); }

using table_writer = int16_t (*)(int16_t dest);
constexpr table_writer table_writers[10] = {
    write_parameter_file,        // 0 parameters
    write_offsets_text,          // 1 offsets
    write_settings_file,         // 2 settings
    write_macro_variables_text,  // 3 macro variables
    write_block_queue_to,        // 4 command block queue (on-line monitor)
    write_debug_samples,         // 5 debug address dump
    send_alarm_history,          // 6 alarm history
    // 7 tool management and 8 pallet positions: the MILL's tables, none in the LATHE
    is_mill ? write_tool_management_text : nullptr,
    is_mill ? write_pallet_positions_text : nullptr,
    send_key_history,            // 9 key history
};

using table_reader = int16_t (*)(int16_t source);
constexpr table_reader table_readers[10] = {
    read_parameter_file, receive_offsets, receive_settings, receive_macro_variables, nullptr,
    nullptr,             nullptr,         is_mill ? receive_tool_management : nullptr,
    is_mill ? receive_pallet_positions : nullptr, nullptr,
};

// A kind whose table the configuration does not have (the LATHE's 7 and 8):
// "NOT AVAILABLE" shown, and no file is opened, created or read.
bool table_kind_refused(int16_t kind) {
  if (is_mill || (kind != 7 && kind != 8)) return false;
  show(MESSAGE_NOT_AVAILABLE);
  return true;
}

// One framed table through the disk writers: 0, or -1 at the first failure.
int16_t write_table_text(table_writer writer) {
  if (send_transfer_start(DEST_DISK) != 0) return -1;
  if (writer(DEST_DISK) != 0) return -1;
  return send_transfer_end(DEST_DISK);
}

// The common refusals of a write: FLOPPY ENABLE and a typed name.
bool write_refused() {
  if (!floppy_enabled()) {
    if (updater_active) count_update_write_error();
    show(MESSAGE_FLOPPY_NOT_ENABLED);
    return true;
  }
  if (input_line_length == 0) {
    if (updater_active) count_update_write_error();
    show(MESSAGE_FILE_NAME_REQUIRED);
    return true;
  }
  return false;
}

// The common refusals of a table read and of DNC: FLOPPY ENABLE and a typed name.
bool read_refused() {
  if (!floppy_enabled()) {
    show(MESSAGE_FLOPPY_NOT_ENABLED);
    return true;
  }
  if (input_line_length == 0) {
    show(MESSAGE_FILE_NAME_REQUIRED);
    return true;
  }
  return false;
}

// Puts the name into the mailbox and, for a file that exists, asks whether
// to replace it (question_name: the name shown, nullptr none). 0 go on, 1 bad
// name (shown), -1 the operator kept the old file.
int16_t name_the_file_to_write(const char* question_name) {
  const int16_t named = set_device_file_name();
  if (named == 1) {
    show(MESSAGE_BAD_FILE_NAME);
    return 1;
  }
  if (named == 2) {
    if (!updater_active && confirm_file_overwrite(question_name ? question_name : "", 0) != 0) return -1;
    file_server_reply_code.store(reply_overwrite, std::memory_order_release);
  }
  return 0;
}

// The writing pass after the count: the size at offset 527 and the first
// block's command armed.
void arm_writing_pass() {
  writing_pass = true;
  mailbox_put_i32(mbox::file_size, disk_byte_count);
  disk_first_block = 1;
  disk_flush_state = 0;
  disk_block_pos = 0;
}

// Both passes of a table writer (tables and the alarm history). 0 written,
// -1 refused or failed, or the destination check's result.
int16_t write_table_file(table_writer writer, bool updater_counts_bad_name) {
  const int16_t check = check_destination_reply();
  if (check != 0) return check;
  show(MESSAGE_DISK_WRITE);
  disk_block_pos = 0;
  disk_byte_count = 0;
  disk_write_counting = 1;
  save_input_line();
  const int16_t counted = write_table_text(writer);
  restore_input_line();
  disk_write_counting = 0;
  if (counted != 0) {
    // Stopped by a key before anything was sent.
    show_disk_progress(0, 0, 0, 0, 1);
    return -1;
  }
  const int16_t named = name_the_file_to_write(nullptr);
  if (named != 0) {
    if (named == 1 && updater_active && updater_counts_bad_name) count_update_write_error();
    show_disk_progress(0, 0, 0, 0, 1);
    return -1;
  }
  arm_writing_pass();
  const int16_t written = write_table_text(writer);
  writing_pass = false;
  if (written != 0) {
    abort_disk_write();
    show_disk_progress(0, 0, 0, 0, 1);
    return -1;
  }
  show(MESSAGE_DISK_DONE);
  clear_input_line();
  screen_restart_flag = -1;
  return 0;
}

// The typed name checked before it joins a find-first path (long-name
// boards, where set_device_file_name is not used to open a file).
bool typed_name_refused() {
  if (check_typed_file_name() == 0) return false;
  show(MESSAGE_BAD_FILE_NAME);
  return true;
}

// A DISK DIR name: a device name, "..", or "/" and directory names, each
// passing the outside-name check (".." allowed).
bool directory_name_refused(const char* name, int16_t length) {
  if (length == 2 && name[0] == '.' && name[1] == '.') return false;
  if (name[0] != '/') return check_outside_name(name, length) != 0;
  int16_t start = 1;
  for (int16_t i = 1; i <= length; ++i) {
    if (i < length && name[i] != '/') continue;
    const int16_t part = int16_t(i - start);
    const bool up = part == 2 && name[start] == '.' && name[start + 1] == '.';
    if (part == 0 || (!up && check_outside_name(name + start, part) != 0)) return true;
    start = int16_t(i + 1);
  }
  return false;
}

}  // namespace

// --- the disk writers ---

int16_t write_disk_text(const char* text) {
  if (disk_write_counting) {
    if (disk_byte_count == 0) {
      show_disk_progress(0, 0, 0, 0, 0);
      if (usb_missing()) {
        report_disk_error(-6);
        return -1;
      }
    }
    for (; *text; ++text) {
      if (key_waiting()) return -1;
      ++disk_byte_count;
      show_disk_progress(0, 0, disk_byte_count, 0, 2);
    }
    return 0;
  }
  // Sound form: without a file being written there is nowhere to put text.
  if (!writing_pass) return -1;
  for (; *text; ++text) {
    if (key_waiting()) return -1;
    if (disk_write_char(*text) != 0) return -1;
  }
  if (disk_flush_state == 1) {
    disk_flush_state = 0;
    return disk_write_last_block();
  }
  return 0;
}

int16_t write_disk_char(int16_t ch) {
  const char text[2] = {char(ch), 0};
  return write_disk_text(text);
}

int16_t write_disk_line(const char* text) {
  if (write_disk_text(text) != 0) return -1;
  return write_end_of_block(DEST_DISK);
}

// --- program files ---

int16_t write_program_file_start() {
  if (write_end_of_block(DEST_DISK) != 0 || write_disk_char('%') != 0) return -1;
  return write_end_of_block(DEST_DISK);
}

int16_t write_program_file_end() {
  if (write_disk_char('%') != 0) return -1;
  disk_flush_state = 2;
  return write_end_of_block(DEST_DISK);
}

int16_t write_program_to_disk_file(int16_t index) {
  if (!disk_write_counting) show(MESSAGE_SENDING);
  return write_program_lines(write_disk_line, index, true);
}

int16_t write_selected_programs() {
  const int16_t rows = program_list_rows;
  if (rows <= 1) {
    show(MESSAGE_PROG_NOT_FOUND);
    return -1;
  }
  if (write_program_file_start() != 0) return -1;
  if (rows == 2 || selected_program != rows) {
    const int16_t index = rows == 2 ? int16_t(1) : selected_program;
    if (write_program_to_disk_file(index) != 0 || save_offsets_as_program(DEST_DISK) != 0) return -1;
  } else {
    const bool skip_9xxx = get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0 && !updater_active;
    for (int16_t index = 1; index < rows; ++index) {
      const int32_t number = program_numbers[index];
      if (skip_9xxx && number >= 9000 && number <= 9999) continue;
      if (write_program_to_disk_file(index) != 0) return -1;
    }
    if (save_offsets_as_program(DEST_DISK) != 0) return -1;  // nothing while the updater runs
  }
  return write_program_file_end();
}

int16_t write_programs_to_disk(int16_t from_selection) {
  if (current_display == DISPLAY_LIST) return 0;
  if (write_refused()) return 0;
  // Sound form: programs go to the destination device and directory, as
  // tables do, whatever path the server was given last.
  if (check_destination_reply() != 0) return 0;
  show(MESSAGE_SORTING);
  disk_block_pos = 0;
  disk_byte_count = 0;
  disk_write_counting = 1;
  save_input_line();
  const auto writer = [from_selection] {
    return from_selection ? write_marked_programs() : write_selected_programs();
  };
  const int16_t counted = writer();
  restore_input_line();
  disk_write_counting = 0;
  if (counted != 0) {
    show_disk_progress(0, 0, 0, 0, 1);
    return 0;
  }
  char name[input_line_size];
  std::memcpy(name, input_line, sizeof name);
  if (name_the_file_to_write(name) != 0) {
    show_disk_progress(0, 0, 0, 0, 1);
    return 0;
  }
  arm_writing_pass();
  show(MESSAGE_DISK_WRITE);
  const int16_t written = writer();
  writing_pass = false;
  if (written != 0) {
    abort_disk_write();
    show_disk_progress(0, 0, 0, 0, 1);
    return 0;
  }
  clear_input_line();
  show(MESSAGE_DISK_DONE);
  screen_restart_flag = -1;
  return -1;
}

int16_t read_programs_from_disk() {
  if (current_display == DISPLAY_LIST) return 0;
  if (!floppy_enabled() && !get_file_server_ready()) {
    if (updater_active) count_update_read_error();
    show(MESSAGE_FLOPPY_NOT_ENABLED);
    return 0;
  }
  if (input_line_length == 0) {
    if (updater_active) count_update_read_error();
    show(MESSAGE_FILE_NAME_REQUIRED);
    return 0;
  }
  show(MESSAGE_DISK_READ);
  disk_block_pos = 0;
  if (set_device_file_name() == 1) {
    if (updater_active) count_update_read_error();
    show(MESSAGE_BAD_FILE_NAME);
    return 0;
  }
  receive_programs_from_disk('1', '2');
  screen_restart_flag = -1;
  clear_input_line();
  return -1;
}

int16_t receive_programs_from_disk(char open_command, char next_command) {
  save_directory_backup();
  if (usb_missing()) {
    report_disk_error(-6);
    return -1;
  }
  // The file's path by a find-first of the destination directory and the
  // name (the name was checked before), or of the source directory for a
  // device file copied into memory; a listing needs none.
  if (long_names() && open_command == '1') resolve_device_file_name(copy_loading_file ? 0 : 1);
  disk_command_char = open_command;
  post_disk_command();
  int32_t last_number = -1;
  const int16_t result = load_programs_from_text(next_command, &last_number);
  if (result == load_file_too_large) {
    show(MESSAGE_MEMORY_FULL);
  } else if (result < 0) {
    // A program cut short keeps its name on the message line.
    if (cut_program_number < 0) show(MESSAGE_DISK_ABORT);
  } else {
    show(MESSAGE_DISK_DONE);
    const int16_t index = find_program(last_number);
    if (index > 0) {
      current_program = index;
      tail_program = index;
    }
    selected_program = 1;
    recompute_program_pointers();
  }
  directory_check_word = int16_t(~program_directory_crc());
  return result < 0 ? int16_t(-1) : int16_t(0);
}

int16_t load_programs_with_offsets() {
  // The older loader's format is the program loader's: the first '%' starts
  // and the second ends the file, and a program O999999 offers its offsets.
  save_directory_backup();
  int32_t last_number = -1;
  return load_programs_from_text('2', &last_number) < 0 ? last_load_alarm : int16_t(0);
}

// --- device files ---

int16_t delete_device_file() {
  if (current_display == DISPLAY_LIST) return 0;
  if (!floppy_enabled()) {
    show(MESSAGE_FLOPPY_NOT_ENABLED);
    return 0;
  }
  uint8_t major = 0, minor = 0;
  const bool answered = query_board_version(&major, &minor) != 0;
  if (!answered || !((major == 2 && minor >= 11) || (major == 6 && minor >= 2))) {
    show(MESSAGE_DISK_ABORT);
    return 0;
  }
  if (input_line_length < 5) return 0;
  // The file is looked for in the destination device and directory.
  if (check_destination_reply() != 0) return 0;
  save_input_line();
  std::memmove(input_line, input_line + 4, size_t(input_line_size - 4));
  input_line_length = int16_t(input_line_length - 4);
  const int16_t named = set_device_file_name();
  if (named == 1) {
    restore_input_line();
    show(MESSAGE_BAD_FILE_NAME);
    return 0;
  }
  // The file check: long names had their '9' posted with the name.
  const bool exists = long_names() ? named == 2 : post_and_await('9') > 0;
  if (!exists) {
    restore_input_line();
    show(MESSAGE_PROG_NOT_FOUND);
    return 0;
  }
  show(MESSAGE_FILE_DELETE);
  if (post_and_await('D') <= 0) {
    restore_input_line();
    show(MESSAGE_DISK_ABORT);
    return 0;
  }
  clear_input_line();
  show_message("", 0);
  screen_restart_flag = -1;
  return -1;
}

void put_device_name_in_input_line() {
  if (!get_file_server_ready()) return;
  if (input_line[0] == '/' || input_line[0] == '.') return;
  const int16_t type = int16_t(get_setting(SETTING_CONNECTION_TYPE));
  if (type == applied_connection_type) return;
  applied_connection_type = type;
  // Kept: the lengths count the closing NUL of FLOPPY, NET and ZIP and cut
  // COMFLASH to four letters; the directory change stops at the NUL.
  struct device_name_row {
    const char* name;
    int16_t length;
  };
  static constexpr device_name_row names[] = {{"FLOPPY", 7}, {"NET", 4}, {"ZIP", 4}, {"HARD", 4}, {"COMFLASH", 4}};
  const device_name_row& row = type >= 0 && type <= 4 ? names[type] : names[0];
  clear_input_line();
  std::memcpy(input_line, row.name, size_t(row.length < 8 ? row.length : 8));
  input_line[row.length] = 0;
  input_line_length = row.length;
}

void forget_applied_connection_type() { applied_connection_type = -1; }

int16_t list_disk_directory() {
  if (current_display == DISPLAY_LIST) return 0;
  put_device_name_in_input_line();
  if (!floppy_enabled()) {
    show(MESSAGE_FLOPPY_NOT_ENABLED);
    return 0;
  }
  current_key = 0;
  show(MESSAGE_DISK_DIR);
  const int16_t typed = int16_t(strnlen(input_line, size_t(input_line_length)));
  if (typed > 0) {
    if (directory_name_refused(input_line, typed)) {
      show(MESSAGE_BAD_FILE_NAME);
      clear_input_line();
      return -1;
    }
    if (change_disk_directory() < 0) {
      clear_input_line();
      return -1;
    }
  }
  put_network_type_in_mailbox();
  // "O" and the last four places of parameter 222 as "%5ld" (8999 O8999, 42 "O  42").
  char places[24];
  std::snprintf(places, sizeof places, "%5ld", static_cast<long>(par<222>()));
  const size_t n = std::strlen(places);
  std::memset(file_device_mailbox + mbox::fixed_name, ' ', 11);
  file_device_mailbox[mbox::fixed_name] = 'O';
  std::memcpy(file_device_mailbox + mbox::fixed_name + 1, places + n - 4, 4);
  receive_programs_from_disk('3', '4');
  screen_restart_flag = -1;
  return -1;
}

// --- tables ---

int16_t save_table_to_disk(int16_t kind) {
  current_key = 0;
  if (table_kind_refused(kind)) return 0;
  if (write_refused()) return 0;
  if (kind < 0 || kind > 9) return 0;
  const int16_t result = write_table_file(table_writers[kind], true);
  return result > 0 ? result : int16_t(0);
}

int16_t save_alarm_history_to_disk() {
  current_key = 0;
  if (write_refused()) return 0;
  const int16_t result = write_table_file(send_alarm_history, true);
  return result > 0 ? result : int16_t(0);
}

int16_t load_table_from_disk(int16_t kind) {
  current_key = 0;
  if (kind < 0 || kind > 9 || table_kind_refused(kind) || table_readers[kind] == nullptr) return 0;
  if (read_refused()) return 0;
  if (usb_missing()) {
    report_disk_error(-6);
    return -1;
  }
  if (long_names()) {
    const int16_t check = check_destination_reply();
    if (check != 0) return check;
    // Sound form: the typed name is checked before it joins the path.
    if (typed_name_refused()) {
      if (updater_active) count_update_read_error();
      return 0;
    }
    resolve_device_file_name(1);
  }
  show(MESSAGE_DISK_READ);
  disk_block_pos = 0;
  if (!long_names() && set_device_file_name() == 1) {
    if (updater_active) count_update_read_error();
    show(MESSAGE_BAD_FILE_NAME);
    return 0;
  }
  disk_command_char = '1';
  post_disk_command();
  if (wait_disk_reply() < 0) return -1;
  if (finish_disk_command() < 0) return -1;
  disk_command_char = '2';
  disk_block_pos = 0;
  table_readers[kind](DEST_DISK);
  if (kind == 2) start_warmup_timer();
  screen_restart_flag = -1;
  clear_input_line();
  return 0;
}

// --- DNC and the write's end ---

int16_t start_disk_dnc() {
  current_key = 0;
  if (read_refused()) return 0;
  if (disk_dnc_active) return 0;
  reset_program_execution();
  if (long_names()) {
    const int16_t check = check_destination_reply();
    if (check != 0) return check;
    // Sound form: the typed name is checked before it joins the path.
    if (typed_name_refused()) return 0;
    resolve_device_file_name(1);
  }
  show(MESSAGE_DISK_READ);
  disk_block_pos = 0;
  if (!long_names() && set_device_file_name() == 1) {
    show(MESSAGE_BAD_FILE_NAME);
    return 0;
  }
  disk_command_char = '1';
  post_disk_command();
  disk_command_char = '2';
  disk_dnc_active = 1;
  disk_block_pos = 0;
  screen_restart_flag = -1;
  clear_input_line();
  return 0;
}

void abort_disk_write() {
  file_device_mailbox[mbox::request_letter] = 'H';
  file_device_mailbox[mbox::request_class] = 'F';
  // Sound form: the server is given a moment to take the request, so the
  // next command cannot overwrite it before the received part is dropped.
  post_and_wait_ticks('K', discard_wait_ticks);
  file_server_reply_code.store(0, std::memory_order_release);
  disk_busy = 0;
}

// --- the progress window ---

void show_disk_progress(int16_t x, int16_t y, int32_t done, int32_t total, int16_t op) {
  window_rec* w = &progress_window;
  switch (op) {
    case 0:  // open: beside the device manager, else at the bottom left
      if (x == 0 && y == 0) {
        x = current_page == PAGE_DEVICE_MANAGER ? int16_t(350) : int16_t(5);
        y = current_page == PAGE_DEVICE_MANAGER ? int16_t(280) : int16_t(434);
      }
      create_window(w, "", 0, 0, x, y, progress_width, progress_height);
      set_window_highlight(w, progress_highlight, progress_highlight);
      set_window_opaque_text(w, 1);
      draw_window(w, 1);
      spinner = 0;
      return;
    case 1:  // close
      if (w->created) draw_window(w, 0);
      w->created = 0;
      return;
    case 2: {  // the spinner, every 20000 characters
      if (!w->created || done % spinner_step != 0) return;
      char cells[spinner_cells + 1];
      for (int16_t i = 0; i < spinner_cells; ++i) cells[i] = i < spinner ? '*' : ' ';
      cells[spinner_cells] = 0;
      draw_window_text(w, 10, 10, cells, spinner_cells);
      spinner = spinner >= 7 ? int16_t(0) : int16_t(spinner + 1);
      return;
    }
    case 3: {  // thousands done of the total
      if (!w->created) return;
      char text[32];
      std::snprintf(text, sizeof text, "%6ld/%6ldK", static_cast<long>(done / 1000), static_cast<long>(total / 1000));
      draw_window_text(w, 10, 10, text, int16_t(std::strlen(text)));
      return;
    }
    case 4: {
      if (!w->created) return;
      const char* text = "SCANNING FOR NEXT PROG";
      draw_window_text(w, 10, 10, text, int16_t(std::strlen(text)));
      return;
    }
    default:
      return;
  }
}

void reset_disk_transfer_words() {
  disk_write_counting = 0;
  disk_dnc_active = 0;
  progress_window = window_rec{};
  spinner = 0;
  applied_connection_type = -1;
  writing_pass = false;
  saved_line = saved_line_rec{};
}
