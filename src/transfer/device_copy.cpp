// The device manager's copy: programs from memory into device files (one
// "O%05ld.nc" file per selected program, or one file under the typed name
// through the write marks), device files into memory, files from a device to
// a device (also a duplicate under a typed name in the same directory) and a
// program duplicated in memory. A device-to-device copy is one system command
// per file that the file server runs: "cp" with slash paths on boards of
// version 10 and above, DOS "copy" below. Every name and directory level
// joined into a command passes check_command_name first (an apostrophe would
// close the quotes, a blank in an unquoted place would split a word), and the
// server's drive folders confine the rest. CNC thread; owns no
// battery-backed data.
#include <cstdio>
#include <cstring>

#include "executive/input_line.h"
#include "program/directory.h"
#include "program/program_list.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"

uint8_t copy_to_flag;
int16_t copy_remembered_program;
int16_t copy_duplicate;
int16_t copy_loading_file;

namespace {

constexpr int16_t mark_limit = 128;  // marks set from one selection

bool long_names() { return file_board_version_major >= 10; }
bool board_type_4() { return file_board_type == 4; }

void say(int16_t message) { show_message(get_message_text(message), 0); }

// Shows the message of a failed find-first; -1 for the two that stop a copy.
int16_t find_failed(int32_t result) {
  if (result == -16) {
    say(MESSAGE_DISK_NOT_IN_DRIVE);
    return -1;
  }
  if (result == -999) {
    say(MESSAGE_NOT_FOUND);
    return -1;
  }
  return 0;
}

void set_typed_name(const char* name) {
  clear_input_line();
  copy_device_text(input_line, sizeof input_line, name);
  input_line_length = int16_t(std::strlen(input_line));
}

// The typed name as a text (empty when nothing is typed).
void typed_name(char* out, size_t size) {
  const size_t n = size_t(input_line_length) < size - 1 ? size_t(input_line_length) : size - 1;
  std::memcpy(out, input_line, n);
  out[n] = 0;
}

// A command text being put together; too long marks it spoiled.
struct command_text {
  char text[512];
  size_t used = 0;
  bool spoiled = false;
  void add(const char* s) {
    const size_t n = std::strlen(s);
    if (used + n >= sizeof text) {
      spoiled = true;
      return;
    }
    std::memcpy(text + used, s, n + 1);
    used += n;
  }
};

// Every level of a directory ("A\B\") may stand unquoted in a command: 0, else -1 (shown).
int16_t check_directory_levels(const char* directory) {
  char level[256];
  const char* p = directory;
  while (*p) {
    const char* end = std::strchr(p, '\\');
    if (!end) end = p + std::strlen(p);
    const size_t n = size_t(end - p) < sizeof level - 1 ? size_t(end - p) : sizeof level - 1;
    std::memcpy(level, p, n);
    level[n] = 0;
    if (check_command_name(level, 0) != 0) return -1;
    p = *end ? end + 1 : end;
  }
  return 0;
}

// Root (DOS form), the share prefix and directory into the command.
void add_dos_path(command_text& c, int16_t device, const char* directory) {
  char root[600];
  device_root_path(device, root, sizeof root, 0);
  append_share_prefix(root, sizeof root);
  c.add(root);
  c.add(directory);
}

// Root (slash form) and directory with slashes into the command.
void add_slash_path(command_text& c, int16_t device, const char* directory) {
  char root[32], slashed[256];
  device_root_path(device, root, sizeof root, 1);
  to_forward_slashes(slashed, sizeof slashed, directory);
  c.add(root);
  c.add(slashed);
}

// Find-first on root (DOS form) + directory + "*.*" of a device.
int32_t find_in_directory(int16_t device, const char* directory) {
  command_text pattern;
  char root[32];
  device_root_path(device, root, sizeof root, 0);
  pattern.add(root);
  pattern.add(directory);
  pattern.add("*.*");
  if (pattern.spoiled) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  return find_first_with_retry(pattern.text, device);
}

// --- 1. programs from memory into a device ---

int16_t save_programs(int16_t destination, int16_t first) {
  if (check_write_protected()) return -1;
  char name[selection_name_size];
  int16_t key;
  if (first) {
    if (!copy_to_flag)
      copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                       device_lists[destination].directory);
    file_transfer_state.destination_device = uint8_t(destination);
    if (find_failed(find_in_directory(destination, file_transfer_state.destination_directory))) return -1;
    copy_remembered_program = selected_program;
    list_operation_steps = 0;
    const bool selected = get_selection_count() > 0;
    if (selected && input_line_length > 0) {
      // The selected programs into one file under the typed name.
      std::memset(program_list_marks, 0, sizeof program_list_marks);
      int16_t marked = 0;
      for (key = next_selected_file(1, name, nullptr); key != -1 && marked < mark_limit;
           key = next_selected_file(2, name, nullptr), ++marked)
        if (key >= 1 && key <= program_list_mark_count) program_list_marks[key - 1] = 1;
      if (write_programs_to_disk(1) == 0) return -1;
      list_operation_state = 3;
      return 0;
    }
    if (!selected && selected_program == program_list_rows) {
      write_programs_to_disk(0);  // the ALL row: every program into the typed file
      return 0;
    }
    if (!selected) {
      if (input_line_length == 0) {
        // The cursor row's "Onnnnn" and ".nc".
        const device_list_rec& list = device_lists[DEVICE_MEMORY];
        char row[16];
        std::snprintf(row, sizeof row, "%.6s", list.rows[list.cursor_row].name);
        if (char* blank = std::strchr(row, ' ')) *blank = 0;
        std::strcat(row, ".nc");
        set_typed_name(row);
      }
      return write_programs_to_disk(0) == 0 ? int16_t(-1) : int16_t(0);
    }
    key = next_selected_file(1, name, nullptr);
  } else {
    key = next_selected_file(2, name, nullptr);
  }
  // One file per selected program, named by its number.
  if (key == -1) {
    selected_program = copy_remembered_program;
    return 0;
  }
  if (key < 1 || key >= program_count) return -1;
  char file[24];
  std::snprintf(file, sizeof file, "O%05ld.nc", long(program_numbers[key]));
  set_typed_name(file);
  if (check_file_name(file) != 0) return -1;
  selected_program = key;
  if (write_programs_to_disk(0) != 0) return 1;
  clear_input_line();
  return -1;
}

// --- 2. device files into memory ---

int16_t load_file(int16_t source, const char* file) {
  char name[256];
  copy_device_text(name, sizeof name, file);
  join_name_extension(name);
  if (check_command_name(name, 1) != 0) return -1;
  command_text pattern;
  if (long_names()) {
    add_slash_path(pattern, source, file_transfer_state.source_directory);
    pattern.add(name);
  } else {
    char root[32];
    device_root_path(source, root, sizeof root, 0);
    pattern.add(root);
    pattern.add(file_transfer_state.source_directory);
    pattern.add(name);
    pattern.add("*.*");
  }
  if (pattern.spoiled) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  const int32_t found = find_first_with_retry(pattern.text, source);
  if (find_failed(found)) return -1;
  set_typed_name(name);
  // The name is looked up in the source device and directory the listing
  // showed, not in the destination (memory, which no file lives in).
  copy_loading_file = -1;
  const int16_t read = read_programs_from_disk();
  copy_loading_file = 0;
  return read != 0 ? int16_t(1) : int16_t(-1);
}

int16_t load_files(int16_t source, int16_t first) {
  char name[selection_name_size];
  if (first) {
    const bool selected = get_selection_count() > 0;
    const device_list_rec& list = device_lists[source];
    if (selected) {
      next_selected_file(1, name, nullptr);
    } else {
      const device_list_entry_rec& row = list.rows[list.cursor_row];
      if (row.is_directory) {
        say(MESSAGE_CAN_NOT_COPY);
        return -1;
      }
      copy_device_text(name, sizeof name, row.name);
    }
    file_transfer_state.source_device = uint8_t(source);
    copy_device_text(file_transfer_state.source_directory, sizeof file_transfer_state.source_directory,
                     selected ? get_selection_directory() : list.directory);
    copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                     device_lists[DEVICE_MEMORY].directory);
    list_operation_steps = 0;
    return load_file(source, name);
  }
  if (next_selected_file(2, name, nullptr) == -1) {
    reset_editor_view_to_program();
    return 0;
  }
  return load_file(source, name);
}

// --- 3. device to device ---

struct copy_file_rec {
  char name[256];
  uint8_t is_directory;
  int32_t size;
};
copy_file_rec copy_file;

// The destination word (the third blank-separated word) exists on a board of
// type 4: a directory stops, a file must be overwritten knowingly. 0 go on, -1 stop.
int16_t check_overwrite(const char* text) {
  char word[512] = "";
  const char* p = text;
  for (int n = 0; n < 3 && *p; ++n) {
    while (*p == ' ') ++p;
    const char* end = std::strchr(p, ' ');
    if (!end) end = p + std::strlen(p);
    if (n == 2) {
      std::snprintf(word, sizeof word, "%.*s", int(end - p), p);
    }
    p = end;
  }
  if (!word[0] || find_first_file(word, 0) != 0) return 0;
  char entry[200];
  read_directory_entry_text(entry, sizeof entry);
  if (std::strstr(entry, "<DIR>")) {
    say(MESSAGE_CAN_NOT_COPY);
    return -1;
  }
  const char* last = std::strrchr(text, '\\');
  char question[520];
  std::snprintf(question, sizeof question, " %s ", last ? last + 1 : text);
  return confirm_file_overwrite(question, 0) == 0 ? int16_t(0) : int16_t(-1);
}

int16_t copy_one_file(int16_t source, int16_t destination) {
  const copy_file_rec& f = copy_file;
  const device_list_rec& destination_list = device_lists[destination];
  const char* source_directory = copy_duplicate ? destination_list.directory : file_transfer_state.source_directory;
  const char* destination_directory = file_transfer_state.destination_directory;
  char name[256];
  copy_device_text(name, sizeof name, f.name);
  join_name_extension(name);
  command_text c;
  if (!long_names()) {
    if (board_type_4()) {
      if (double(f.size) > device_free_space) {
        report_disk_error(-14);
        return -1;
      }
      device_free_space -= double(f.size);
    }
    if (f.is_directory) {
      say(MESSAGE_CAN_NOT_COPY);
      return -1;
    }
    // DOS texts leave every name and directory unquoted.
    if (check_command_name(name, 0) != 0 || check_directory_levels(source_directory) != 0 ||
        check_directory_levels(destination_directory) != 0)
      return -1;
    c.add("copy ");
    add_dos_path(c, source, source_directory);
    c.add(name);
    c.add(" ");
    add_dos_path(c, destination, destination_directory);
  } else {
    if (copy_duplicate && (f.is_directory || (destination_list.page_start + destination_list.cursor_row) == 0)) {
      say(MESSAGE_CAN_NOT_COPY);
      return -1;
    }
    if (check_command_name(name, 1) != 0 || check_directory_levels(source_directory) != 0 ||
        check_directory_levels(destination_directory) != 0)
      return -1;
    c.add("cp ");
    if (f.is_directory) c.add("-r ");
    add_slash_path(c, source, source_directory);
    c.add("'");
    c.add(name);
    c.add("' ");
    add_slash_path(c, destination, destination_directory);
  }
  // The target name.
  const bool same_place = source == destination && std::strcmp(source_directory, destination_directory) == 0;
  if (input_line_length == 0) {
    if (same_place) {
      show_message("NEW NAME NEEDED", 0);
      return -1;
    }
    // Sound form: a name that cannot stand unquoted is left to the server,
    // which gives the copy its source name in the destination directory.
    if (!long_names() || std::strpbrk(name, " \"") == nullptr) c.add(name);
  } else {
    char typed[256];
    typed_name(typed, sizeof typed);
    if (same_place && std::strcmp(typed, name) == 0) {
      say(MESSAGE_FUNCTION_ABORT);
      return -1;
    }
    if (check_command_name(typed, 0) != 0) return -1;
    if (!long_names()) c.add("\\");
    clear_input_line();
    c.add(typed);
  }
  if (c.spoiled) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  if (board_type_4()) {
    if (check_overwrite(c.text) != 0) return -1;
    set_copy_total(f.size);
    set_file_request_state(6);
  }
  start_system_command(c.text, 1);
  return 1;
}

int16_t copy_device_files(int16_t source, int16_t destination, int16_t first) {
  const bool selected = get_selection_count() > 0;
  const device_list_rec& source_list = device_lists[source];
  file_transfer_state.source_device = uint8_t(source);
  copy_device_text(file_transfer_state.source_directory, sizeof file_transfer_state.source_directory,
                   selected ? get_selection_directory() : source_list.directory);
  if (!copy_to_flag)
    copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                     device_lists[destination].directory);
  char name[selection_name_size];
  int32_t size = 0;
  if (first) {
    copy_duplicate = !selected && input_line_length > 0 && source == destination;
    if (find_in_directory(source, file_transfer_state.source_directory) < 0) return -1;
    if (selected) {
      next_selected_file(1, name, &size);
      copy_device_text(copy_file.name, sizeof copy_file.name, name);
      copy_file.is_directory = 0;
      copy_file.size = size;
    } else {
      const device_list_entry_rec& row = source_list.rows[source_list.cursor_row];
      copy_device_text(copy_file.name, sizeof copy_file.name, row.name);
      copy_file.is_directory = row.is_directory;
      copy_file.size = row.size;
    }
  } else {
    if (next_selected_file(2, name, &size) == -1) {
      if (board_type_4()) usb_refresh_request = 1;
      return 0;
    }
    copy_device_text(copy_file.name, sizeof copy_file.name, name);
    copy_file.is_directory = 0;
    copy_file.size = size;
  }
  return copy_one_file(source, destination);
}

// --- 4. a program duplicated in memory ---

int16_t copy_memory_program() {
  list_operation_state = 3;
  if (duplicate_program() != 0) return -1;
  reset_editor_view_to_program();
  return 0;
}

}  // namespace

int16_t copy_files(int16_t destination, int16_t first) {
  const int16_t source = get_selection_count() > 0 ? get_selection_device() : current_device;
  if (destination == DEVICE_MEMORY && check_memory_locked() != 0) return -1;
  if (source == DEVICE_MEMORY && destination != DEVICE_MEMORY) return save_programs(destination, first);
  if (source != DEVICE_MEMORY && destination == DEVICE_MEMORY) return load_files(source, first);
  if (source != DEVICE_MEMORY) return copy_device_files(source, destination, first);
  return copy_memory_program();
}

void reset_device_copy_words() {
  copy_to_flag = 0;
  copy_remembered_program = 0;
  copy_duplicate = 0;
  copy_loading_file = 0;
  copy_file = copy_file_rec{};
}
