// The COPY TO dialog of the device manager (F2): a stack of popups, first
// the destination devices, then one level per directory entered on the
// chosen device, each listing up to 16 directories a page (two pages at
// most) under a SELECT row that starts the copy into the device and the
// path browsed. The browse path is bounded: a level that does not fit, or
// that would need an eighth popup, is refused with "PATH IS TOO LONG"; a
// level joins it only when its name may stand unquoted in a copy command.
// CANCEL pops one level, and each level's popup is filled again from the
// path length it was opened with. CNC thread; owns no battery-backed data.
#include <cstdio>
#include <cstring>

#include "screen/dual_text.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/network_settings.h"

char copy_browse_path[256];
int16_t copy_chosen_device = -1;
uint8_t saved_destination_device;
char saved_destination_directory[512];
device_list_rec copy_browse_list;
char copy_select_label[58];
uint8_t copy_device_level;

namespace {

constexpr int16_t browse_rows = 16;         // directories on a popup page
constexpr int16_t popup_x = 100, popup_y = 41, popup_width = 220;
constexpr const char* device_words[device_list_count] = {"MEMORY", "FLOPPY", "HARD DRIVE", "USB DEVICE", "NETWORK"};

int16_t base_depth;                          // popup depth of the device level
int16_t level_lengths[popup_max_depth + 1];  // browse path length of each directory level, by depth
int16_t level_tops[popup_max_depth + 1];     // browse top (0 or 16) of each directory level
bool list_fresh;                             // the browse list was just read for the level being opened

popup_menu_rec& top_popup() { return popup_stack[popup_depth]; }
bool first_page() { return copy_browse_list.page_start == 0; }

// Reads the directories of the browse path: 0, or -1 after "DEVICE NOT READY".
int16_t read_browse_list(int16_t top) {
  device_list_rec& list = copy_browse_list;
  for (device_list_entry_rec& row : list.rows) row = device_list_entry_rec{};
  copy_device_text(list.directory, sizeof list.directory, copy_browse_path);
  list.page_start = top;
  list.cursor_row = 0;
  list.open_error = 0;
  list.entry_count = 0;
  const int16_t read = read_device_listing(copy_chosen_device, &list, browse_rows, 1);
  if (list.open_error || read == -1) {
    show_message("DEVICE NOT READY", 0);
    return -1;
  }
  return 0;
}

void fill_device_level(popup_items_rec* area) {
  copy_device_level = 1;
  area->title = "COPY TO";
  area->x = popup_x;
  area->y = popup_y;
  uint8_t n = 0;
  int32_t longest = 0;
  for (int16_t device = 0; device < device_list_count; ++device) {
    if (device == DEVICE_MEMORY && current_device == DEVICE_MEMORY) continue;
    bool offered = false;
    for (uint8_t tab : device_tab_map)
      if (tab == device) offered = true;
    if (!offered) continue;
    area->items[n++] = {device_words[device], nullptr, device};
    const int32_t length = int32_t(std::strlen(device_words[device]));
    if (length > longest) longest = length;
  }
  area->count = n;
  area->width = popup_width;
  if (8 * longest + 26 > area->width) area->width = int16_t(8 * longest + 26);
}

void fill_directory_level(popup_items_rec* area) {
  copy_device_level = 0;
  area->title = "COPY TO";
  area->x = popup_x;
  area->y = popup_y;
  area->width = popup_width;
  const size_t path_length = std::strlen(copy_browse_path);
  if (path_length > 20)
    std::snprintf(copy_select_label, sizeof copy_select_label, "SELECT %s\\..%s", device_words[copy_chosen_device],
                  copy_browse_path + path_length - 20);
  else
    std::snprintf(copy_select_label, sizeof copy_select_label, "SELECT %s\\%s", device_words[copy_chosen_device],
                  copy_browse_path);
  uint8_t n = 0;
  if (first_page()) {
    area->items[n] = {copy_select_label, nullptr, int16_t(n)};
    ++n;
    // The popup sets its items one blank in and keeps three cells for its
    // frame, so the label needs four cells more than it holds.
    const int32_t width = 8 * (get_text_cells(copy_select_label) + 4);
    if (width > area->width) area->width = int16_t(width);
  }
  for (const device_list_entry_rec& row : copy_browse_list.rows) {
    if (!row.name[0] || n >= popup_item_count) break;
    area->items[n] = {row.name, nullptr, int16_t(n)};
    ++n;
  }
  area->count = n;
}

// Opens the popup of the browse path's directories: 0, or -1 when it cannot be read.
int16_t open_directory_level() {
  if (popup_depth >= popup_max_depth) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  if (read_browse_list(0) != 0) return -1;
  list_fresh = true;
  level_lengths[popup_depth + 1] = int16_t(std::strlen(copy_browse_path));
  level_tops[popup_depth + 1] = 0;
  open_popup(fill_copy_to_menu, browse_copy_destination, -1, -1);  // the level below is hidden
  set_popup_notify(handle_copy_to_item);
  return 0;
}

// The copy into the chosen device and browse path becomes the list operation
// and runs its first step; the popups close.
void start_copy_to() {
  close_all_popups(-1);
  list_operation = copy_to_destination;
  list_operation_steps = 0;
  if (copy_to_destination(copy_chosen_device, -1) > 0) list_operation_state = -1;
}

// The other page of a directory level (top 0 or 16); the cursor on row.
void show_page(int16_t top, int16_t row) {
  level_tops[popup_depth] = top;
  if (read_browse_list(top) != 0) return;
  list_fresh = true;
  popup_items_rec* area = get_popup_items();
  for (popup_item_rec& item : area->items) item = {nullptr, nullptr, 0};
  fill_copy_to_menu(area);
  top_popup().selected = row < 0 ? int16_t(area->count - 1) : row;
  redraw_popups();
}

}  // namespace

void fill_copy_to_menu(popup_items_rec* area) {
  if (popup_depth <= base_depth) {
    fill_device_level(area);
    return;
  }
  // A level shown again (CANCEL on the level above) reads its directory again.
  if (!list_fresh) {
    const int16_t length = level_lengths[popup_depth];
    if (length >= 0 && length < int16_t(sizeof copy_browse_path)) copy_browse_path[length] = 0;
    read_browse_list(level_tops[popup_depth]);
  }
  list_fresh = false;
  fill_directory_level(area);
}

void open_copy_to_dialog() {
  copy_browse_path[0] = 0;
  base_depth = int16_t(popup_depth + 1);
  open_popup(fill_copy_to_menu, browse_copy_destination, -1, 0);
  show_device_hint("Use UP/DOWN and WRITE to select destination. Select the SELECT row in listing to choose location.", 0);
}

int16_t browse_copy_destination(int16_t item) {
  if (file_board_type != 4 && network_ready != 2) return -1;
  if (popup_depth <= base_depth) {
    // The device level: the item is the device.
    if (item < 0 || item >= device_list_count) return -1;
    copy_chosen_device = item;
    copy_browse_path[0] = 0;
    if (item == DEVICE_MEMORY) {
      start_copy_to();
      return -1;
    }
    open_directory_level();
    return -1;
  }
  popup_items_rec* area = get_popup_items();
  if (first_page() && item == 0) {
    start_copy_to();
    return -1;
  }
  if (item >= area->count) {
    // DOWN past the last item: the second page of a long directory.
    if (first_page() && copy_browse_list.entry_count > browse_rows) show_page(browse_rows, 0);
    return -1;
  }
  if (item < 0) {
    // UP past the first item of the second page: back to the first.
    if (!first_page()) show_page(0, -1);
    return -1;
  }
  const int16_t row = int16_t(first_page() ? item - 1 : item);
  const char* name = copy_browse_list.rows[row].name;
  if (first_page() && row == 0) {
    // "..": the previous level.
    close_popup(-1, 0);
    fill_copy_to_menu(get_popup_items());
    return -1;
  }
  const size_t length = std::strlen(copy_browse_path), name_length = std::strlen(name);
  if (check_command_name(name, 0) != 0) return -1;
  if (length + name_length + 1 > size_t(device_path_limit)) {
    show_message("PATH IS TOO LONG", 0);
    return -1;
  }
  std::memcpy(copy_browse_path + length, name, name_length);
  copy_browse_path[length + name_length] = '\\';
  copy_browse_path[length + name_length + 1] = 0;
  if (open_directory_level() != 0) copy_browse_path[length] = 0;
  return -1;
}

void handle_copy_to_item(int16_t item, int16_t code) {
  (void)item;
  if (popup_depth <= base_depth) return;
  if (code == 2) browse_copy_destination(get_popup_items()->count);
  else if (code == 3) browse_copy_destination(-1);
}

int16_t copy_to_destination(int16_t destination, int16_t first) {
  (void)destination;
  if (first) {
    saved_destination_device = file_transfer_state.destination_device;
    copy_device_text(saved_destination_directory, sizeof saved_destination_directory,
                     file_transfer_state.destination_directory);
    file_transfer_state.destination_device = uint8_t(copy_chosen_device);
    copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                     copy_browse_path);
    const device_list_rec& list = device_lists[DEVICE_MEMORY];
    if (current_device == DEVICE_MEMORY && get_selection_count() == 0 &&
        list.page_start + list.cursor_row == list.entry_count + 1)
      set_selection_source(DEVICE_MEMORY, get_device_title(DEVICE_MEMORY));
  }
  copy_to_flag = 1;
  const int16_t result = copy_files(copy_chosen_device, first);
  copy_to_flag = 0;
  if (result != 0) return result;
  file_transfer_state.destination_device = saved_destination_device;
  copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                   saved_destination_directory);
  copy_chosen_device = -1;
  list_operation_state = 5;
  return 0;
}

void reset_copy_to_dialog_words() {
  copy_browse_path[0] = 0;
  copy_chosen_device = -1;
  saved_destination_device = 0;
  saved_destination_directory[0] = 0;
  copy_browse_list = device_list_rec{};
  copy_select_label[0] = 0;
  copy_device_level = 0;
  base_depth = 0;
  for (int16_t& v : level_lengths) v = 0;
  for (int16_t& v : level_tops) v = 0;
  list_fresh = false;
}
