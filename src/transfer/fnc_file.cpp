// The FNC program of the device manager (CNC thread): SELECT PROG on a device
// file makes it the program that runs from the device. The file becomes the
// source file of the transfer record and the active program of the listing,
// file view 0 is set to it and opened, the control goes to MEM and the
// program page shows the view; SELECT PROG on it again ends FNC. The listed
// name and directory pass the outside-name check before they are joined into
// the path the view and the program files open; the file server confines
// that path to its drive folder again.
#include <cstdio>
#include <cstring>

#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"

namespace {

constexpr int16_t fnc_view = 0;  // the file view of the FNC program
constexpr int16_t program_source_device = source_from_device;       // 0x40: the program runs from a device file
constexpr int16_t program_source_device_bits = source_from_device_mask;  // 0xC0, with the bit of its view

// The program-source word and its copies, set together: the executive's word
// with its two mirrors, the interpreter's source of the program it reads
// (the read-ahead and the calls ask it) and of the block it executes (the
// program page asks it whether to show the file view).
void set_program_source_bits(int16_t set, int16_t clear) {
  int16_t* words[] = {&program_source_word, &program_source_mirrors[0], &program_source_mirrors[1],
                      &run_source_flags, &executing_source_flags};
  for (int16_t* w : words) *w = int16_t((*w & ~clear) | set);
}

// 0 when every level of a listed directory may join a path, else -1.
int16_t check_directory_levels(const char* directory) {
  const char* p = directory;
  while (*p) {
    const char* end = std::strchr(p, '\\');
    if (!end) end = p + std::strlen(p);
    const int32_t length = int32_t(end - p);
    if (length == 0 || length > outside_name_limit || check_outside_name(p, int16_t(length)) < 0) return -1;
    p = *end ? end + 1 : end;
  }
  return 0;
}

// The cursor row's name, joined with its extension, into out.
void cursor_file_name(char* out, size_t size) {
  const device_list_rec& list = device_lists[current_device];
  copy_device_text(out, size, list.rows[list.cursor_row].name);
  join_name_extension(out);
}

}  // namespace

void select_fnc_file() {
  if (current_device <= DEVICE_MEMORY || current_device >= device_list_count) return;
  const device_list_rec& list = device_lists[current_device];
  char name[file_path_size];
  cursor_file_name(name, sizeof name);
  const int16_t length = int16_t(std::strlen(name));
  // Sound form: the name and its directory stay inside the drive folder.
  if (length == 0 || check_outside_name(name, length) < 0 || check_directory_levels(list.directory) < 0) {
    show_message("FILE NAME INVALID", 0);
    return;
  }
  // The view's directory (the board's root and the listed directory) and
  // the whole path the program files open.
  const bool long_names = file_board_version_major >= 10;
  char root[32], directory[file_path_size], folder[2 * file_path_size], path[2 * file_path_size];
  device_root_path(current_device, root, sizeof root, long_names ? 1 : 0);
  if (long_names) to_forward_slashes(directory, sizeof directory, list.directory);
  else copy_device_text(directory, sizeof directory, list.directory);
  std::snprintf(folder, sizeof folder, "%s%s", root, directory);
  std::snprintf(path, sizeof path, "%s%s", folder, name);
  if (std::strlen(path) >= size_t(file_path_size)) {
    show_message("PATH IS TOO LONG", 0);
    return;
  }

  copy_device_text(file_transfer_state.source_file_name, sizeof file_transfer_state.source_file_name, name);
  clear_file_selection();
  if (fnc_active == 1) close_file_view(fnc_view);
  fnc_active = 1;
  set_program_source_bits(program_source_device, 0);
  file_transfer_state.source_device = uint8_t(current_device);
  copy_device_text(file_transfer_state.source_directory, sizeof file_transfer_state.source_directory, list.directory);
  char pattern[2 * file_path_size];
  char dos_root[32];
  device_root_path(current_device, dos_root, sizeof dos_root, 0);
  std::snprintf(pattern, sizeof pattern, "%s%s*.*", dos_root, list.directory);
  find_first_file(pattern, 0);

  select_file_view(fnc_view);
  reset_file_view(fnc_view, 0);
  set_file_view_path(fnc_view, "");
  reset_file_programs();
  set_file_view_search(fnc_view, 0);
  set_file_view_name(fnc_view, folder);
  set_file_view_path(fnc_view, name);
  if (long_names) {
    set_file_program_path(path);
    if (const int16_t alarm = open_file_program(path)) post_alarm(alarm);
  } else {
    set_file_program_path(name);
  }
  invalidate_file_view(fnc_view);
  set_operating_mode(MODE_MEM, MODE_REASON_KEY);
  run_state = 1;
  set_active_program(current_device, -1, list.directory, name);
  switch_page(PAGE_PROGRAM);
}

void clear_fnc_file() {
  close_all_file_views();
  fnc_active = 0;
  set_program_source_bits(0, program_source_device_bits);
  set_active_program(current_device, current_program, "", "");
}

int16_t is_cursor_on_fnc_file() {
  if (fnc_active != 1 || current_device == DEVICE_MEMORY || current_device != get_active_device()) return 0;
  const device_list_rec& list = device_lists[current_device];
  if (std::strncmp(list.directory, get_active_directory(), sizeof list.directory) != 0) return 0;
  char name[file_path_size];
  cursor_file_name(name, sizeof name);
  return std::strcmp(name, get_active_file_name()) == 0 ? int16_t(-1) : int16_t(0);
}
