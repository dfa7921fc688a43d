// The AUTOSV data set of the software updater: before a program image is
// overwritten the control's tables, alarm history and programs are written as
// text files into the root of the update's source device, and after the
// restart that follows the load (and the automatic initialisation) they are
// read back. Each file gets a row in a small window with "Ok!" or "Err"; a
// failed file does not stop the others. The transfers are the ordinary disk
// writers and readers, which in updater mode overwrite without asking and
// count their failures. CNC thread; writes the active image's load state in
// the boot-info record.
#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "program/program_memory.h"
#include "screen/window_widget.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/software_update.h"

namespace {

// One file of the set: its extension and its table kind (-1 the programs).
struct autosv_file_rec {
  const char* extension;
  const char* lower_extension;  // as reloaded from a floppy or USB source
  int16_t kind;
};

// Saved in this order; the programs come last.
constexpr autosv_file_rec autosv_save_files[] = {
    {".OFS", ".ofs", 1}, {".VAR", ".var", 3}, {".SET", ".set", 2}, {".PAR", ".par", 0},
    {".WQF", ".wqf", 7}, {".PAL", ".pal", 8}, {".HIS", ".his", 6},
};
// Reloaded in this order (the alarm history is not read back); then the programs.
constexpr autosv_file_rec autosv_load_files[] = {
    {".PAR", ".par", 0}, {".SET", ".set", 2}, {".OFS", ".ofs", 1},
    {".VAR", ".var", 3}, {".WQF", ".wqf", 7}, {".PAL", ".pal", 8},
};
constexpr autosv_file_rec autosv_programs = {".PGM", ".pgm", -1};

// The LATHE has no tool-management (7) or pallet (8) table: no row, no file.
constexpr bool table_in_config(const autosv_file_rec& file) { return is_mill || (file.kind != 7 && file.kind != 8); }

constexpr int16_t row_first_y = 5;
constexpr int16_t row_step = 15;
constexpr int32_t reload_end_pause = 100;  // ticks before STEP 3 OF 3

const char* autosave_base() { return file_board_version_major <= 9 ? "AUTOSV" : "autosv"; }

void put_input_line(const char* text, int16_t length) {
  clear_input_line();
  std::memcpy(input_line, text, strnlen(text, input_line_size - 1));
  input_line_length = length;
}
void put_input_line(const char* text) { put_input_line(text, int16_t(strnlen(text, input_line_size - 1))); }

// base + extension on the input line (at most four characters appended).
void put_file_name(char* name, const char* base, const char* extension) {
  std::strcpy(name, base);
  std::strncat(name, extension, 4);
  put_input_line(name);
}

void open_data_window(window_rec* w, const char* title, int16_t x, int16_t y, int16_t width, int16_t height) {
  create_window(w, title, 3, 0, x, y, width, height);
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
  draw_window(w, 1);
}

void draw_file_row(window_rec* w, int16_t y, const char* name) { draw_window_field_text(w, 5, y, name, 100, FIELD_RIGHT); }
void draw_file_result(window_rec* w, int16_t y, bool failed) {
  draw_window_field_text(w, 110, y, failed ? "Err" : "Ok!", 30, FIELD_RIGHT);
}

// The program list's ALL row chosen, so every program is written or read.
void choose_all_programs() {
  program_list_rows = program_count;
  selected_program = program_count;
}

}  // namespace

void save_autosave_files(const char* base) {
  if (file_board_type == 4) check_usb_present();  // asked as the board expects; the answer is not used
  window_rec window;
  window_rec* w = &window;
  open_data_window(w, "SAVING DATA", 460, 190, 160, 150);
  current_key = KFUN2;
  int16_t errors = 0;
  put_input_line(base ? base : "");
  if (input_line_length == 0) {
    errors = 1;
  } else {
    if (file_board_version_major > 9 || file_board_type == 4) check_device_directory();
    char name[input_line_size];
    int16_t y = row_first_y;
    for (const autosv_file_rec& file : autosv_save_files) {
      if (!table_in_config(file)) continue;
      update_write_errors = 0;
      put_file_name(name, base, file.extension);
      draw_file_row(w, y, name);
      run_periodic_service();
      save_table_to_disk(file.kind);
      const bool failed = update_write_errors != 0;
      if (failed) ++errors;
      draw_file_result(w, y, failed);
      run_periodic_service();
      y = int16_t(y + row_step);
    }
    // Every program, 9xxx included while the updater runs.
    update_write_errors = 0;
    put_file_name(name, base, autosv_programs.extension);
    choose_all_programs();
    draw_file_row(w, y, name);
    run_periodic_service();
    write_programs_to_disk(0);
    const bool failed = update_write_errors != 0;
    if (failed) ++errors;
    draw_file_result(w, y, failed);
  }
  if (errors > 0)
    draw_window_wrapped_text(&updater_window, 5, 300, 400, 30,
                             "ERRORS SAVING FILES, PRESS RESET TO START OVER, OR CONTINUE TO BYPASS. ", 0);
  run_periodic_service();
}

void reload_autosave_set() {
  window_rec window;
  window_rec* w = &window;
  open_data_window(w, "STEP 2 OF 3: LOADING DATA", 400, 80, 250, 150);
  const char* base = autosave_base();
  boot_info_rec* info = get_boot_info();
  const int32_t active = info ? info->active_image : 0;
  int16_t source = 0;
  if (active == 1) source = int16_t(info->image1_source & 0xFF);
  if (active == 2) source = int16_t(info->image2_source & 0xFF);
  switch (source) {
    case DEVICE_FLOPPY:
      draw_window_wrapped_text(w, 5, 5, 200, 60,
                               "PLEASE INSERT FLOPPY BACKUPOF PARAMETERS & MISC..AND PRESS A KEY ", 0);
      wait_key_timeout();
      clear_input_line();
      file_transfer_state.destination_device = DEVICE_FLOPPY;
      put_input_line("FLOPPY", 7);  // the terminator counted
      change_disk_directory();
      clear_input_line();
      draw_window(w, 1);
      break;
    case DEVICE_HARD_DRIVE: file_transfer_state.destination_device = DEVICE_HARD_DRIVE; break;
    case DEVICE_USB:
      if (file_board_type != 4) {
        file_transfer_state.destination_device = DEVICE_USB;
        put_input_line("ZIP", 4);
        change_disk_directory();
        clear_input_line();
      }
      break;
    case DEVICE_NET_SHARE: file_transfer_state.destination_device = DEVICE_NET_SHARE; break;
    default: break;
  }
  file_transfer_state.destination_directory[0] = 0;
  file_transfer_state.work_directory[0] = 0;
  put_input_line(base);
  // Floppy and USB sources are read back under lower-case extensions.
  const bool lower = (source == DEVICE_FLOPPY || source == DEVICE_USB) && file_board_version_major != 9;
  char name[input_line_size];
  int16_t y = row_first_y;
  for (const autosv_file_rec& file : autosv_load_files) {
    if (!table_in_config(file)) continue;
    update_read_errors = 0;
    put_file_name(name, base, lower ? file.lower_extension : file.extension);
    draw_file_row(w, y, name);
    // Sound form: a read that could not open its file is an error even when
    // the failure was not counted.
    const bool failed = load_table_from_disk(file.kind) < 0 || update_read_errors != 0;
    draw_file_result(w, y, failed);
    y = int16_t(y + row_step);
  }
  // A floppy holds the tables only.
  if (source != DEVICE_FLOPPY) {
    update_read_errors = 0;
    put_file_name(name, base, lower ? autosv_programs.lower_extension : autosv_programs.extension);
    draw_file_row(w, y, name);
    file_transfer_state.source_device = file_transfer_state.destination_device;
    file_transfer_state.source_directory[0] = 0;
    file_transfer_state.destination_directory[0] = 0;
    copy_device_text(file_transfer_state.source_file_name, sizeof file_transfer_state.source_file_name, name);
    choose_all_programs();
    read_programs_from_disk();
    draw_file_result(w, y, update_read_errors != 0);
  }
  if (active == 1) info->image1_load_state = update_load_none;
  if (active == 2) info->image2_load_state = update_load_none;
  const int32_t start = tick_count.load();
  while (tick_count.load() - start < reload_end_pause) wait_pause_hw();
}

void reload_autosave_files() {
  reload_autosave_set();
  show_update_complete();
}
