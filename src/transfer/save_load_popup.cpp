// The SAVE AND LOAD popup of the device manager (F4 in a device listing): one
// table, the key history, all programs, or a whole backup set saved into the
// current device and directory, and loaded back. The popup only chooses the
// file name and extension; the disk writers and readers do the transfer and
// report their own errors, and a backup set goes on after a failed file. A
// name, typed or taken from the highlighted row, passes the outside-name and
// file-name checks before an extension is joined to it. CNC thread; owns no
// battery-backed data.
#include <cstring>
#include <span>

#include "config.h"

#include "executive/input_line.h"
#include "executive/key_history.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"

namespace {

// Item values of the popup.
enum : int16_t {
  save_offsets = 0,
  save_settings = 1,
  save_macros = 2,
  save_parameters = 3,
  save_history = 4,
  save_program = 5,
  save_wqf = 6,
  save_key_history = 7,
  save_all = 8,
  load_offsets = 9,
  load_settings = 10,
  load_macros = 11,
  load_parameters = 12,
  load_program = 13,
  load_wqf = 14,
  load_all = 15,
};

constexpr const char* help_save = "Enter filename to save to and then press WRITE.";
constexpr const char* help_load =
    "Either enter name of file to load and press WRITE or press WRITE to load the highlighted file.";

// The menu. The LATHE shows it without the tool-management items (6 and 14).
constexpr popup_item_rec save_load_items[] = {
    {"Save Offsets", help_save, save_offsets},
    {"Save Settings", help_save, save_settings},
    {"Save Macros", help_save, save_macros},
    {"Save Parameters", help_save, save_parameters},
    {"Save History", help_save, save_history},
    {"Save Program", help_save, save_program},
    {"Save WQF", help_save, save_wqf},
    {"Save Key History", "Enter filename and press WRITE", save_key_history},
    {"Save All - Back Up",
     "Enter filename and then press WRITE. Data will be saved in files with .OFS, .VAR, .SET, .PAR, .PGM and .HIS "
     "extensions.",
     save_all},
    {"Load Offsets", help_load, load_offsets},
    {"Load Settings", help_load, load_settings},
    {"Load Macros", help_load, load_macros},
    {"Load Parameters", help_load, load_parameters},
    {"Load Program", help_load, load_program},
    {"Load WQF", help_load, load_wqf},
    {"Load All - Restore",
     "Either navigate to one of the files with backed up data or enter the filename omitting the .xxx in the end.",
     load_all},
};

// Table kinds of save_table_to_disk and load_table_from_disk by item.
constexpr int16_t save_kinds[] = {1, 2, 3, 0, 6, -1, 7};         // items 0..6 (5: programs)
constexpr int16_t load_kinds[] = {1, 2, 3, 0, -1, 7};            // items 9..14 (13: programs)

// One file of a backup set: its extension and table kind (-1 programs).
struct set_file_rec {
  const char* extension;
  int16_t kind;
};
// The sets, in the order they are written and read. The LATHE's leave out
// the tool-management file (.WQF).
constexpr set_file_rec save_set[] = {{".OFS", 1}, {".VAR", 3}, {".SET", 2}, {".PAR", 0},
                                     {".WQF", 7}, {".HIS", 6}, {".PGM", -1}};
constexpr set_file_rec load_set[] = {{".OFS", 1}, {".VAR", 3}, {".SET", 2}, {".PAR", 0}, {".WQF", 7}, {".PGM", -1}};
constexpr int16_t kind_tool_management = 7;  // the .WQF file's table kind

// False for what the configuration lacks: the LATHE has no tool management.
constexpr bool in_configuration(int16_t value) { return is_mill || (value != save_wqf && value != load_wqf); }
constexpr bool set_file_in_configuration(const set_file_rec& file) {
  return is_mill || file.kind != kind_tool_management;
}

constexpr int16_t extension_length = 4;

void put_input_line(const char* text) {
  clear_input_line();
  const size_t n = strnlen(text, input_line_size - 1);
  std::memcpy(input_line, text, n);
  input_line[n] = 0;
  input_line_length = int16_t(n);
}

// A name from the operator or the listing: one component inside the
// directory, a name the devices take, and room for an extension. 0 good,
// else "FILE NAME INVALID" was shown.
int16_t refuse_device_name(const char* name) {
  const int16_t length = int16_t(strnlen(name, input_line_size));
  if (length + extension_length > outside_name_limit || check_outside_name(name, length) != 0) {
    show_message("FILE NAME INVALID", 0);
    return 1;
  }
  return check_file_name(name);
}

// The highlighted row of a listing as the typed name, when it is a file:
// true when it was taken.
bool take_highlighted_row(const device_list_rec& list) {
  const device_list_entry_rec& row = list.rows[list.cursor_row];
  if (row.is_directory || row.name[0] == 0 || std::strcmp(row.name, "..") == 0) return false;
  char name[sizeof row.name];
  copy_device_text(name, sizeof name, row.name);
  join_name_extension(name);
  put_input_line(name);
  return true;
}

// Load All takes the base name of a set: 8.3 boards cut the listing's name
// at its first blank (within 13 characters); long-name boards drop a
// three-letter extension.
void cut_set_extension() {
  if (file_board_version_major < 10) {
    for (int16_t i = 0; i < input_line_length && i < 13; ++i) {
      if (input_line[i] != ' ') continue;
      input_line[i] = 0;
      input_line_length = i;
      break;
    }
    return;
  }
  if (input_line_length >= 4 && input_line[input_line_length - 4] == '.') {
    input_line_length = int16_t(input_line_length - 4);
    input_line[input_line_length] = 0;
  }
}

// The program list's ALL row chosen, so every program is written or read.
void choose_all_programs() {
  program_list_rows = program_count;
  selected_program = program_count;
}

// base + extension on the input line; false (shown) for a name that does not fit.
bool name_with_extension(const char* base, const char* extension) {
  char name[input_line_size];
  const size_t n = std::strlen(base);
  if (n + std::strlen(extension) >= sizeof name) {
    show_message("FILE NAME INVALID", 0);
    return false;
  }
  std::memcpy(name, base, n);
  std::strcpy(name + n, extension);
  put_input_line(name);
  return true;
}

void save_programs(const char* base) {
  if (!name_with_extension(base, ".PGM")) return;
  choose_all_programs();
  write_programs_to_disk(0);
}

void load_programs(const char* base, bool highlighted) {
  // Sound form: the highlighted file is loaded as it is named; ".PGM" joins
  // only a typed name or a set's base name.
  if (!name_with_extension(base, highlighted ? "" : ".PGM")) return;
  choose_all_programs();
  const device_list_rec& list = device_lists[current_device];
  file_transfer_state.source_device = uint8_t(current_device);
  copy_device_text(file_transfer_state.source_directory, sizeof file_transfer_state.source_directory, list.directory);
  read_programs_from_disk();
}

void run_set(std::span<const set_file_rec> files, const char* base, bool saving) {
  for (const set_file_rec& file : files) {
    if (!set_file_in_configuration(file)) continue;
    if (file.kind < 0) {
      saving ? save_programs(base) : load_programs(base, false);
      continue;
    }
    if (!name_with_extension(base, file.extension)) continue;
    // A failed file shows its own error; the set goes on with the next one.
    saving ? save_table_to_disk(file.kind) : load_table_from_disk(file.kind);
  }
}

void run_item(int16_t value, const char* base, bool highlighted) {
  const bool named = base[0] != 0;
  switch (value) {
    case save_program:
    case load_program:
      // Sound form: without a name there is no file; ".PGM" alone names none.
      if (!named) {
        show_message(get_message_text(MESSAGE_FILE_NAME_REQUIRED), 0);
        return;
      }
      value == save_program ? save_programs(base) : load_programs(base, highlighted);
      return;
    case save_key_history: write_key_history_to_disk(); return;
    case save_all:
      if (!named) {
        show_message(get_message_text(MESSAGE_FILE_NAME_REQUIRED), 0);
        return;
      }
      run_set(save_set, base, true);
      return;
    case load_all:
      if (named) run_set(load_set, base, false);
      return;
    default:
      if (value >= save_offsets && value <= save_wqf) {
        save_table_to_disk(save_kinds[value]);
      } else if (value >= load_offsets && value <= load_wqf) {
        load_table_from_disk(load_kinds[value - load_offsets]);
      }
      return;
  }
}

int16_t select_save_load_item(int16_t id) {
  run_save_load_item(id);
  return -1;  // the popups are closed already
}

}  // namespace

void open_save_and_load_popup() { open_popup(fill_save_load_menu, select_save_load_item, -1, 0); }

void fill_save_load_menu(popup_items_rec* area) {
  area->title = "SAVE AND LOAD";
  uint8_t n = 0;
  for (const popup_item_rec& item : save_load_items)
    if (in_configuration(item.id)) area->items[n++] = item;
  area->count = n;
  area->x = 180;
  area->y = 55;
  area->width = 360;
  area->help_area = 1;
  area->help_rows = 3;
}

int16_t run_save_load_item(int16_t value) {
  device_list_rec& list = device_lists[current_device];
  bool highlighted = false;
  if (value >= load_offsets && value <= load_all && input_line_length == 0) highlighted = take_highlighted_row(list);
  if (value == load_all) cut_set_extension();
  char base[input_line_size];
  copy_device_text(base, sizeof base, input_line);
  // Every name joins the device's directory: it is checked before it does.
  if (base[0] == 0 || refuse_device_name(base) == 0) run_item(value, base, highlighted);
  close_all_popups(-1);
  if (value <= save_all) read_device_listing(current_device, &list, device_page_rows, 0);
  return 0;
}
