// The device manager's make directory, delete and rename (CNC thread). Each
// is a resumable operation of the listing: its first step checks the device
// and the names and sends one system command text that the file server runs;
// delete sends one command a step for the next selected file. Boards from
// version 10 on take shell forms ("mkdir -m747 ", "rm ./'%s'", "mv ./'%s'
// ./'%s'"), older boards DOS forms with DOS paths and the network share
// prefix. The server runs no shell: it splits the text into words, with
// apostrophes grouping, and takes rm's name as a pattern. So every name that
// goes into a text passes check_command_name (no apostrophe, '*' or '?', and
// no blank where the text leaves it unquoted) and every directory level the
// same unquoted check: a name stays one literal word naming one entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {

constexpr size_t command_size = 500;         // the mailbox text a command goes in, with room to spare
constexpr size_t path_size = 800;            // root, share prefix and a 128-character directory
constexpr int32_t change_directory_ticks = 100;  // the "cd" before a directory rename is answered within

bool shell_forms() { return file_board_version_major >= 10; }
bool board_type_4() { return file_board_type == 4; }

device_list_rec& list_of(int16_t device) { return device_lists[device]; }

// The typed text of the input line, NUL-ended, into out.
void typed_name(char* out, size_t size) {
  const size_t n = size_t(input_line_length) < size ? size_t(input_line_length) : size - 1;
  std::memcpy(out, input_line, n);
  out[n] = 0;
}

// Root (DOS form) + directory + tail: 0, or -1 when it does not fit.
int16_t dos_pattern(char* out, size_t size, int16_t device, const char* directory, const char* tail) {
  char root[32];
  if (device_root_path(device, root, sizeof root, 0) < 0) return -1;
  const int n = std::snprintf(out, size, "%s%s%s", root, directory, tail);
  return n < 0 || size_t(n) >= size ? int16_t(-1) : int16_t(0);
}

// Root (DOS form), share prefix, directory and name, for the DOS command texts.
int16_t dos_path(char* out, size_t size, int16_t device, const char* directory, const char* name) {
  if (device_root_path(device, out, size, 0) < 0) return -1;
  append_share_prefix(out, size);
  const size_t used = std::strlen(out);
  const int n = std::snprintf(out + used, size - used, "%s%s", directory, name);
  return n < 0 || used + size_t(n) >= size ? int16_t(-1) : int16_t(0);
}

// Shows the message of a failed find-first: -16 no medium, -999 no answer.
void show_find_failure(int32_t result) {
  if (result == -16) show_message(get_message_text(MESSAGE_DISK_NOT_IN_DRIVE), 0);
  if (result == -999) show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
}

// Find-first on root + directory + "*.*": the request result. Besides
// checking the medium it sets the server's search path, whose folder the
// names of rm, mkdir and mv are taken in.
int32_t find_in_directory(int16_t device, const char* directory) {
  char pattern[path_size];
  if (dos_pattern(pattern, sizeof pattern, device, directory, "*.*") < 0) return -1;
  return find_first_with_retry(pattern, device);
}

// Every level of a directory ("A\B\") that goes into a command text passes
// the unquoted name check: 0, or non-zero after "FILE NAME INVALID".
int16_t check_command_directory(const char* directory) {
  char level[256];
  const char* p = directory;
  while (*p) {
    const char* end = std::strchr(p, '\\');
    if (!end) end = p + std::strlen(p);
    const size_t length = size_t(end - p);
    if (length >= sizeof level) {
      show_message("FILE NAME INVALID", 0);
      return 1;
    }
    std::memcpy(level, p, length);
    level[length] = 0;
    if (check_command_name(level, 0) != 0) return 1;
    p = *end ? end + 1 : end;
  }
  return 0;
}

// Sends a command text: 1 (a step was started), or -1 when it does not fit.
int16_t send_command(const char* text, size_t length) {
  if (length >= command_size) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  start_system_command(text, 1);
  return 1;
}

// The same formatted; the length of the whole is checked before it is sent.
template <typename... Args>
int16_t send_formatted(const char* format, Args... args) {
  char text[command_size + 1];
  const int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0) return -1;
  return send_command(text, size_t(n));
}

// Sends a command and waits for its answer (the "cd" before a directory
// rename): the answer, or system_command_busy when none came in time.
int32_t run_command_and_wait(const char* text, int32_t ticks) {
  start_system_command(text, 1);
  const int32_t start = tick_count.load(std::memory_order_relaxed);
  for (;;) {
    const int32_t answer = poll_system_command();
    if (answer != system_command_busy) return answer;
    if (tick_count.load(std::memory_order_relaxed) - start >= ticks) {
      system_command_pending = 0;
      return answer;
    }
    cnc_pass_boundary();
    wait_pause_hw();
  }
}

bool same_text(const char* a, const char* b, size_t size) { return std::strncmp(a, b, size) == 0; }

// --- delete ---

// The selection belongs to this device and its listed directory.
bool selection_here(int16_t device) {
  return get_selection_count() > 0 && get_selection_device() == device &&
         same_text(get_selection_directory(), list_of(device).directory, sizeof list_of(device).directory);
}

bool is_fnc_file(int16_t device, const char* name) {
  return fnc_active == 1 && get_active_device() == device &&
         same_text(get_active_directory(), list_of(device).directory, sizeof list_of(device).directory) &&
         std::strcmp(get_active_file_name(), name) == 0;
}

// The command text that deletes one file or directory of the listed
// directory into text: 0, or -1 after its message.
int16_t compose_delete(int16_t device, const char* listed_name, bool directory, char* text, size_t size) {
  char name[256];
  copy_device_text(name, sizeof name, listed_name);
  join_name_extension(name);
  if (is_fnc_file(device, name)) {
    show_message(get_message_text(MESSAGE_PROGRAM_IN_USE), 0);
    return -1;
  }
  int n;
  if (shell_forms()) {
    if (check_command_name(name, 1) != 0) return -1;
    n = std::snprintf(text, size, directory ? "rm -r ./'%s'" : "rm ./'%s'", name);
  } else {
    const device_list_rec& list = list_of(device);
    char path[path_size];
    if (check_command_name(name, 0) != 0 || check_command_directory(list.directory) != 0) return -1;
    if (dos_path(path, sizeof path, device, list.directory, name) < 0) n = -1;
    else n = std::snprintf(text, size, "%s%s", directory && board_type_4() ? "RMDIR " : "DEL ", path);
  }
  if (n < 0 || size_t(n) >= command_size || size_t(n) >= size) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  return 0;
}

int16_t delete_one(int16_t device, const char* listed_name, bool directory) {
  char text[command_size + 1];
  if (compose_delete(device, listed_name, directory, text, sizeof text) != 0) return -1;
  return send_command(text, std::strlen(text));
}

int16_t delete_device_files(int16_t device, int16_t first) {
  device_list_rec& list = list_of(device);
  const bool here = selection_here(device);
  char name[selection_name_size > 256 ? selection_name_size : 256];
  if (!first) {
    // The next selected file; at the end the listing is read again.
    if (here && next_selected_file(2, name, nullptr) != -1) return delete_one(device, name, false);
    if (board_type_4()) usb_refresh_request = 1;
    if (!here) {
      list_operation_state = 4;
      return 1;
    }
    clear_file_selection();
    return 0;
  }
  if (check_write_protected()) return -1;
  if (find_in_directory(device, here ? get_selection_directory() : list.directory) < 0) return -1;
  bool directory = false;
  if (here) {
    next_selected_file(1, name, nullptr);
  } else if (input_line_length > 0) {
    // A typed name deletes that entry of the listed directory.
    typed_name(name, sizeof name);
  } else {
    const device_list_entry_rec& row = list.rows[list.cursor_row];
    if (row.is_directory && std::strcmp(row.name, "..") == 0) {
      show_message("CAN'T DELETE", 0);
      return -1;
    }
    copy_device_text(name, sizeof name, row.name);
    directory = row.is_directory != 0;
  }
  // Refusals come before the question; a typed name is checked as a listed one.
  char text[command_size + 1];
  if (compose_delete(device, name, directory, text, sizeof text) != 0) return -1;
  const bool several = here && get_selection_count() > 1;
  if (confirm_file_overwrite(several ? "SELECTED" : name, 2) != 0) return -1;
  return send_command(text, std::strlen(text));
}

// Memory: all programs from the " ALL " row, else the selected programs one a
// step, else the cursor program.
int16_t delete_memory_programs(int16_t first) {
  device_list_rec& list = list_of(DEVICE_MEMORY);
  const bool here = selection_here(DEVICE_MEMORY);
  const int16_t row = int16_t(list.page_start + list.cursor_row);
  if (first && !here && row == list.entry_count + 1) {
    selected_program = program_list_rows;  // the " ALL " row
    if (confirm_program_delete() != 0) {
      list.cursor_row = 0;
      list.page_start = 0;
    }
    list_operation_state = 4;
    return 0;
  }
  char name[selection_name_size];
  if (here && next_selected_file(first ? 1 : 2, name, nullptr) != -1) {
    const int16_t index = find_program(std::strtol(name, nullptr, 10));
    clear_input_line();
    if (index <= 0 || (selected_program = index, delete_program_command() != 0)) {
      clear_file_selection();
      read_device_listing(DEVICE_MEMORY, &list, device_page_rows, 0);
      return -1;
    }
    return 1;
  }
  if (!first) {
    clear_file_selection();
    return 0;
  }
  selected_program = memory_row_to_index(row);
  if (delete_program_command() != 0) return -1;
  list_operation_state = 4;
  return 0;
}

}  // namespace

int16_t make_directory(int16_t device, int16_t first) {
  if (!first) {
    if (board_type_4()) usb_refresh_request = 1;
    return 0;
  }
  if (device == DEVICE_MEMORY || device < 0 || device >= device_list_count) return -1;
  if (check_write_protected()) return -1;
  const device_list_rec& list = list_of(device);
  const int32_t found = find_in_directory(device, list.directory);
  if (found == -16 || found == -999) {
    show_find_failure(found);
    return -1;
  }
  char name[256];
  typed_name(name, sizeof name);
  // The new name stands unquoted in both forms.
  if (check_command_name(name, 0) != 0) return -1;
  int16_t result;
  if (shell_forms()) {
    result = send_formatted("mkdir -m747 %s", name);
  } else {
    char path[path_size];
    if (check_command_directory(list.directory) != 0) return -1;
    if (dos_path(path, sizeof path, device, list.directory, name) < 0) {
      show_message("PATH IS TOO LONG", 0);
      return -1;
    }
    result = send_formatted("MD %s", path);
  }
  if (result > 0) clear_input_line();
  return result;
}

int16_t delete_files(int16_t device, int16_t first) {
  if (device < 0 || device >= device_list_count) return -1;
  const device_list_rec& list = list_of(device);
  if (first && list.page_start == 0 && list.cursor_row == 0 && !selection_here(device)) {
    show_message("CAN'T DELETE", 0);
    return -1;
  }
  return device == DEVICE_MEMORY ? delete_memory_programs(first) : delete_device_files(device, first);
}

int16_t rename_file(int16_t device, int16_t first) {
  if (device == DEVICE_MEMORY) {
    show_device_hint("To rename a program; select it to memory, then use the editor to change the name.", 0);
    return -1;
  }
  if (!first) return 0;
  if (device < 0 || device >= device_list_count) return -1;
  if (check_write_protected()) return -1;
  const device_list_rec& list = list_of(device);
  const device_list_entry_rec& row = list.rows[list.cursor_row];
  copy_device_text(file_transfer_state.target_file_name, sizeof file_transfer_state.target_file_name, row.name);
  copy_device_text(file_transfer_state.work_directory, sizeof file_transfer_state.work_directory, list.directory);
  char old_name[256];
  copy_device_text(old_name, sizeof old_name, row.name);
  if (std::strlen(old_name) > 1 && old_name[0] == '.') {
    show_message(get_message_text(MESSAGE_FUNCTION_ABORT), 0);
    return -1;
  }
  const bool directory = row.is_directory != 0;
  if (directory && shell_forms()) {
    char root[32], slashed[600];
    device_root_path(device, root, sizeof root, 1);
    to_forward_slashes(slashed, sizeof slashed, file_transfer_state.destination_directory);
    if (check_command_directory(file_transfer_state.destination_directory) != 0) return -1;
    char text[command_size + 1];
    const int n = std::snprintf(text, sizeof text, "cd %s%s", root, slashed);
    if (n < 0 || size_t(n) >= command_size) {
      show_message("PATH IS TOO LONG", 0);
      return -1;
    }
    run_command_and_wait(text, change_directory_ticks);
  }
  // The lookup also for a directory on the shell forms: it points the
  // server's search path at the listed directory, whose folder mv takes its
  // names in (this server's "cd" changes nothing).
  char pattern[path_size];
  if (!directory) join_name_extension(old_name);
  if (dos_pattern(pattern, sizeof pattern, device, list.directory, old_name) < 0) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  if (find_first_with_retry(pattern, device) == -16) {
    show_find_failure(-16);
    return -1;
  }
  char new_name[256];
  typed_name(new_name, sizeof new_name);
  if (check_file_name(new_name) != 0) return -1;
  int16_t result;
  if (shell_forms()) {
    if (check_command_name(old_name, 1) != 0 || check_command_name(new_name, 1) != 0) return -1;
    result = send_formatted("mv ./'%s' ./'%s'", old_name, new_name);
  } else {
    if (check_command_name(old_name, 0) != 0 || check_command_name(new_name, 0) != 0) return -1;
    if (directory) {
      result = send_formatted("REN %s %s", old_name, new_name);
    } else {
      char path[path_size];
      if (check_command_directory(list.directory) != 0) return -1;
      if (dos_path(path, sizeof path, device, list.directory, old_name) < 0) {
        show_message("PATH IS TOO LONG", 0);
        return -1;
      }
      result = send_formatted("REN %s %s", path, new_name);
    }
  }
  if (result > 0) clear_input_line();
  return result;
}
