// The device manager page of LIST PROG (window descriptor 27): a tab strip
// with one tab per offered device, built from the device enables (a board
// of type 4 keeps memory and USB); the page pass that rebuilds the tabs when
// the file server answers, the language or the 9xxx lock changes, routes the
// keys through the popups and the tab strip and keeps the hint box; the tab
// select callback; the LIST PROG HELP and SPECIAL SYMBOLS popups (item 500
// runs the language file loader); RECV on the page. The listing keys and the
// runner of the resumable file operations are in device_list_keys.cpp.
// CNC thread; owns no battery-backed data beyond file_transfer_state.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "pages/input_line_pane.h"
#include "program/edit_cursor.h"
#include "program/program_memory.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_loader.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"
#include "transfer/program_texts.h"
#include "transfer/transfer_ops.h"

int16_t device_page_key;
int16_t device_help_toggle;
int16_t pending_list_key;
int16_t leave_list_flag;
int16_t device_error_pending;
list_operation_fn list_operation;
int8_t list_operation_state;
int16_t list_operation_steps;
int16_t device_redraw_request;
int16_t language_loader_finished;
int16_t listing_reread_waiting;
uint8_t last_seen_enables[device_list_count];

namespace {

constexpr int16_t label_failed_cycle_power = is_mill ? 635 : 630;  // "FAILED-CYCLE POWER"
constexpr int16_t status_drivers_not = is_mill ? 154 : 553;        // "DRIVERS NOT"
constexpr int16_t setup_memory_title = is_mill ? 171 : 194;        // "MEMORY"

tab_list_rec device_tabs;
char tab_titles[device_list_count][tab_title_size];
int16_t remembered_language;
int16_t remembered_9xxx_lock;
uint8_t medium_record[16];

bool board_type_4() { return file_board_type == 4; }

// The tab slot of a device, 0 when it has none.
int16_t find_device_tab(int16_t device) {
  for (int16_t i = 0; i < device_list_count; ++i)
    if (device_tab_map[i] == device) return i;
  return 0;
}

void empty_list(device_list_rec& list) {
  list.directory[0] = 0;
  for (device_list_entry_rec& row : list.rows) row = device_list_entry_rec{};
  list.entry_count = 0;
  list.cursor_row = 0;
  list.page_start = 0;
}

void set_tab_callbacks() {
  for (tab_entry_rec& tab : device_tabs.tabs) {
    tab.content = run_device_list_tab;
    tab.focus = on_device_tab_selected;
  }
}

struct help_item_rec {
  const char* label;
  int16_t key;
  const char* help;
};

constexpr help_item_rec list_prog_help_items[] = {
    {"Make Directory         (INSERT)", KINSERT, "Enter new directory name followed by INSERT."},
    {"Rename                  (ALTER)", KALTER, "To rename highlighted file, enter new filename, then press ALTER."},
    {"Delete                 (DELETE)", KERASE,
     "Delete selected files. If no selection is made the file on which the cursor is on will be deleted!"},
    {"Select                  (WRITE)", KWRITE,
     "Add a file to selection by pressing WRITE. A selected file is indicated by a checkmark next to it. "
     "Directories cannot be selected."},
    {"Copy Here                  (F2)", KFUN2,
     "Add file(s) to selection. Navigate to destination device and path and press F2."},
    {"Copy To                    (F2)", KFUN2,
     "Add file(s) to selection. Press F2 for the Copy To dialog. If no files are selected, the highlighted file will "
     "be copied."},
    {"Duplicate Program/File     (F2)", KFUN2,
     "Press F2 to make a copy of selected program or file to the name given on the input line"},
    {"Clear Selections         (UNDO)", KUNDO,
     "Pressing UNDO will clear all selected files. If no files are in selection it will redo the previous selection"},
    {"FNC Program       (SELECT PROG)", KLOAD, "Navigate cursor to file and press SELECT PROG."},
    {"Unmount USB            (ORIGIN)", KZORIG, "Press ORIGIN to unmount a mounted USB device for safe removal."},
    {"Save and Load data         (F4)", KFUN4,
     "For saving and loading parameters, offsets, settings etc. Navigate to location where to load or save data and "
     "press F4."},
    {"Search             (DOWN ARROW)", KDOWN,
     "Search current location by typing in search phrase and pressing the down arrow key."},
    {"Load Languages", help_item_load_languages,
     "To load language, first make sure E-Stop is active then navigate to the location of the language files."},
    {"Special Symbols", help_item_special_symbols,
     "List characters not on the keyboard. Copies the selected character to the input line."},
};

constexpr const char* special_symbols[] = {"1) _", "2) ^", "3) ~", "4) {", "5) }", "6) \\", "7) |", "8) <", "9) >"};

}  // namespace

tab_list_rec* get_device_tab_list() { return &device_tabs; }

// --- the tab strip ---

void build_device_tabs(int16_t first) {
  const char* titles[tab_count_max] = {};
  if (first) {
    copy_device_text(tab_titles[0], sizeof tab_titles[0], get_setup_page_text(setup_memory_title));
    titles[0] = tab_titles[0];
    create_tab_list(&device_tabs, titles, 1, 0, 21, 628, 402);
    set_tab_callbacks();
    return;
  }
  if (network_ready == 1) {
    std::memset(device_tab_map, 0xFF, sizeof device_tab_map);
    for (int16_t d = 0; d < device_list_count; ++d) device_enables_now[d] = file_transfer_state.device_enables[d];
    if (board_type_4()) {
      device_enables_now[DEVICE_FLOPPY] = 3;
      device_enables_now[DEVICE_HARD_DRIVE] = 3;
      device_enables_now[DEVICE_NET_SHARE] = 3;
    }
  }
  int16_t slot = 0;
  for (int16_t d = 0; d < device_list_count; ++d) {
    if (device_enables_now[d] == 3) continue;
    if (device_tab_map[slot] != d) {
      if (device_tab_map[slot] != 0xFF) {
        current_device = DEVICE_MEMORY;
        clear_device_lists(-1);
      }
      device_tab_map[slot] = uint8_t(d);
    }
    ++slot;
  }
  for (int16_t s = slot; s < device_list_count; ++s) device_tab_map[s] = 0xFF;
  for (int16_t s = 0; s < slot; ++s) {
    const int16_t d = device_tab_map[s];
    copy_device_text(tab_titles[s], sizeof tab_titles[s], get_device_title(d));
    titles[s] = tab_titles[s];
    device_list_rec& list = device_lists[d];
    empty_list(list);
    list.label = tab_titles[s];
  }
  create_tab_list(&device_tabs, titles, 1, 0, 21, 628, 402);
  set_tab_callbacks();
  device_tabs.current_tab = find_device_tab(current_device);
  device_tabs.state = TAB_STATE_STRIP;
  show_message(get_message_text(MESSAGE_EMPTY), 0);
  finish_device_page_draw();
}

void on_device_tab_selected() {
  const int16_t slot = device_tabs.current_tab;
  current_device = slot >= 0 && slot < device_list_count && device_tab_map[slot] != 0xFF ? device_tab_map[slot] : 0;
  device_list_rec& list = device_lists[current_device];
  if (current_device == DEVICE_MEMORY) list.cursor_row = int16_t(selected_program % device_page_rows);
  close_all_popups(-1);
  if (file_transfer_state.destination_device != current_device) {
    file_transfer_state.destination_device = uint8_t(current_device);
    copy_device_text(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
              list.directory);
  }
  file_transfer_state.source_device = uint8_t(current_device);
  draw_device_open_error(get_device_title(current_device), device_error_pending ? list.open_error : int16_t(0));
  device_error_pending = 0;
  show_device_hint(
      "Use LEFT / RIGHT arrows to select device. Press WRITE / ENTER to activate the device. Press HELP for Help "
      "listing.",
      0);
}

// --- the page ---

int16_t handle_device_manager_page_key(int16_t key) {
  if (key == 0) return 0;
  if (key != KHELP) {
    device_page_key = key;
    return key;
  }
  if (!device_help_toggle) {
    device_page_key = key;
    device_help_toggle = 1;
    return 0;
  }
  device_help_toggle = 0;
  return key;
}

void draw_device_manager_page(screen_window_rec* rec) {
  tab_list_rec* tabs = &device_tabs;
  int16_t key = device_page_key;
  // 1. The language loader of help item 500 ended, or the page was marked
  // for redraw (a receive into memory): draw everything again.
  if (rec->drawn && rec->redraw) device_redraw_request = -1;
  if (language_loader_finished) {
    language_loader_finished = 0;
    device_redraw_request = -1;
  }
  // 2. Colours.
  set_foreground(0);
  set_background(uint8_t(page_background(PAGE_DEVICE_MANAGER)));
  // 3. First pass after the page was shown, or a changed language or 9xxx lock.
  const bool first_pass = rec->drawn == 0;
  if (first_pass) {
    build_device_tabs(-1);
    remembered_9xxx_lock = int16_t(get_setting(SETTING_9XXX_PROGS_EDIT_LOCK));
    remembered_language = int16_t(get_setting(SETTING_LANGUAGE));
    for (device_list_rec& list : device_lists) {
      list.cursor_row = 0;
      list.page_start = 0;
      list.open_error = 0;
    }
    usb_state = board_type_4() ? int8_t(0xFF) : int8_t(0);
    set_active_program(DEVICE_MEMORY, current_program, "", "");
    if (network_ready > 1) network_ready = 1;
  } else if (get_setting(SETTING_LANGUAGE) != remembered_language) {
    remembered_language = int16_t(get_setting(SETTING_LANGUAGE));
    build_device_tabs(0);
    device_redraw_request = -1;
  } else if (get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != remembered_9xxx_lock) {
    device_lists[DEVICE_MEMORY].cursor_row = 0;
    device_lists[DEVICE_MEMORY].page_start = 0;
    if (get_selection_device() == DEVICE_MEMORY) clear_file_selection();
    remembered_9xxx_lock = int16_t(get_setting(SETTING_9XXX_PROGS_EDIT_LOCK));
  }
  // 4. Before the file server answered: its state on the message line.
  if (network_ready == 0 && get_file_server_ready()) {
    if (network_status == 2) show_message(get_label_text(label_failed_cycle_power), 0);
    else if (network_status == 3) show_message(get_status_text(status_drivers_not), 0);
    else draw_waiting_for_server(0);
  }
  // 5. The server answered: the tabs of the offered devices.
  if (network_ready == 1) {
    build_device_tabs(0);
    close_all_popups(-1);
    device_redraw_request = -1;
    network_ready = 2;
    draw_waiting_for_server(1);
  } else if (network_ready == 2 && device_redraw_request) {
    if (std::memcmp(last_seen_enables, file_transfer_state.device_enables, device_list_count) != 0) {
      std::memcpy(last_seen_enables, file_transfer_state.device_enables, device_list_count);
      network_ready = 1;
      build_device_tabs(0);
      network_ready = 2;
    }
    set_window_highlight(&tabs->window, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? HIGHLIGHT_FRAME_DEBUG : 0,
                         page_background(PAGE_DEVICE_MANAGER));
  }
  // 6. First pass: an empty selection and the strip.
  if (first_pass) {
    clear_file_selection();
    draw_tab_list(tabs);
    device_page_key = 0;
    show_device_hint(nullptr, 0);
    return;
  }
  // 7. A program cycle brings memory back.
  if (cycle_running && (current_device != DEVICE_MEMORY || tabs->state != TAB_STATE_CONTENT)) {
    reset_device_lists();
    key = KWRITE;
  }
  // 8. The USB medium's state on a board of type 4.
  if (board_type_4() && network_ready != 0 &&
      (usb_state != int8_t(device_status_state) || device_redraw_request || usb_query_pending ||
       usb_refresh_request) &&
      get_file_request_state() != 5)
    show_usb_media_status();
  // 9. A key chosen in the help popup.
  if (pending_list_key) {
    key = pending_list_key;
    pending_list_key = 0;
  }
  if (get_popup_depth() == 0) {
    // 10. Keys of the page itself.
    if (key == KDOWN && tabs->state == TAB_STATE_STRIP) key = KWRITE;
    if (key == KHELP) {
      open_popup(fill_list_prog_help_menu, handle_list_prog_help_item, -1, 0);
      key = 0;
    } else if (key == KZORIG) {
      handle_device_list_key(KZORIG);
      key = 0;
    } else if (key == KWRITE && board_type_4() && current_device == DEVICE_USB && usb_state != int8_t(usb_state_ready)) {
      show_message("NO USB DEVICE", 0);
      key = 0;
    }
  } else if (key) {
    // 11. With a popup open the list keys stay; the others go to the popup.
    switch (key) {
      case KINSERT: case KALTER: case KDELETE: case KFUN2: case KUNDO: case KLOAD: case KZORIG: case KFUN4: case KRESET:
        device_redraw_request = -1;
        break;
      default:
        handle_popup_key(key);
        key = 0;
        if (get_popup_depth() == 0) device_redraw_request = -1;
        break;
    }
  }
  // 12. Redraw, keys held while a large copy runs, capacity, leaving the listing.
  // The redraw only draws: the listing it runs sees no key, so a key a popup
  // used (the WRITE that chose an item and closed the last popup) does not act
  // on the listing as well, and a key that stays acts once, below.
  if (device_redraw_request) {
    close_all_popups(-1);
    device_help_toggle = 0;
    device_page_key = 0;
    draw_tab_list(tabs);
  }
  if (key && get_file_request_state() == 5) {
    show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
    device_page_key = key;
    device_redraw_request = 0;
    return;
  }
  if (file_board_version_major == 12 && file_board_version_minor > 2 &&
      (check_medium_id(medium_record) || device_redraw_request))
    draw_device_capacity(0, medium_record);
  if (request_leave_list(1)) {
    close_all_popups(-1);
    key = KCANCEL;
  }
  const bool drawn = key != 0 || device_redraw_request || tabs->state == TAB_STATE_NOT_ENTERED;
  device_redraw_request = 0;
  device_page_key = key;
  const bool opening = key == KWRITE && tabs->state == TAB_STATE_STRIP;
  handle_tab_list_key(tabs, key);
  // WRITE with a typed name on the memory tab opens memory and, on the next
  // pass, acts on the listing with the name (selects or makes the program),
  // so the operator's first WRITE is not spent on opening the tab.
  if (opening && tabs->state == TAB_STATE_CONTENT && current_device == DEVICE_MEMORY && input_line_length > 0)
    pending_list_key = KWRITE;
  if (drawn) refresh_device_hint();
  // 13. The key is used; the hint box settles.
  device_page_key = 0;
  show_device_hint(nullptr, 0);
}

void reset_device_lists() {
  init_device_manager();
  current_device = DEVICE_MEMORY;
  device_tabs.current_tab = 0;
  device_tabs.state = TAB_STATE_STRIP;
  for (device_list_rec& list : device_lists) {
    list.cursor_row = 0;
    list.page_start = 0;
  }
  clear_device_lists(-1);
  selected_program = 0;
  close_all_popups(-1);
}

int16_t request_leave_list(int16_t op) {
  if (op == 0) {
    leave_list_flag = 1;
    return 0;
  }
  if (!leave_list_flag) return 0;
  leave_list_flag = 0;
  return -1;
}

int16_t is_cursor_key(int16_t key) { return key >= KLEFT && key <= KPDOWN ? -1 : 0; }
void set_pending_list_key(int16_t key) { pending_list_key = key; }
int16_t get_pending_list_key() { return pending_list_key; }
int16_t get_current_device() { return current_device; }

int16_t receive_programs_in_list() {
  if (current_device != DEVICE_MEMORY) {
    show_message("MEMORY ONLY", 0);
    return 0;
  }
  if (check_memory_locked()) return 0;
  if (receive_all_programs_rs232() == 0) reset_editor_view_to_program();
  read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0);
  mark_page_for_redraw(PAGE_DEVICE_MANAGER);
  return 0;
}

void reset_editor_view_to_program() {
  const int32_t start = program_offsets[current_program];
  screen_line_offsets[0] = start;
  edit_position = start;
  mark_page_for_redraw(PAGE_PROGRAM);
}

// --- the help popups ---

void fill_list_prog_help_menu(popup_items_rec* area) {
  area->title = "LIST PROG HELP";
  uint8_t n = 0;
  for (const help_item_rec& item : list_prog_help_items) {
    if (item.key == KZORIG && file_board_version_major != 11) continue;
    area->items[n++] = {item.label, item.help, item.key};
  }
  area->count = n;
  area->x = 220;
  area->y = 55;
  area->width = 300;
  area->help_area = 1;
  area->help_rows = 3;
}

int16_t handle_list_prog_help_item(int16_t id) {
  if (id == help_item_load_languages) {
    close_all_popups(-1);
    start_language_file_loader(current_device, &device_lists[current_device]);
    while (run_language_file_loader(pop_key()) != 0) {
      cnc_pass_boundary();
      wait_pause_hw();
    }
    language_loader_finished = 1;
    return -1;
  }
  if (id == help_item_special_symbols) {
    open_popup(fill_special_symbols_menu, handle_special_symbol_item, -1, 0);
    return -1;
  }
  set_pending_list_key(id);
  return 0;
}

void fill_special_symbols_menu(popup_items_rec* area) {
  area->title = "SPECIAL SYMBOLS";
  uint8_t n = 0;
  for (const char* item : special_symbols) {
    area->items[n] = {item, nullptr, int16_t(n)};
    ++n;
  }
  area->count = n;
  area->x = 220;
  area->y = 55;
  area->width = 280;
}

int16_t handle_special_symbol_item(int16_t id) {
  if (id >= 0 && id < int16_t(sizeof special_symbols / sizeof special_symbols[0])) {
    const char* item = special_symbols[id];
    append_input_char(int16_t(uint8_t(item[std::strlen(item) - 1])));
  }
  close_all_popups(-1);
  return -1;
}

void reset_device_page_words() {
  device_page_key = 0;
  device_help_toggle = 0;
  pending_list_key = 0;
  leave_list_flag = 0;
  device_error_pending = 0;
  list_operation = nullptr;
  list_operation_state = 0;
  list_operation_steps = 0;
  device_redraw_request = 0;
  language_loader_finished = 0;
  listing_reread_waiting = 0;
  std::memset(last_seen_enables, 0, sizeof last_seen_enables);
  std::memset(&device_tabs, 0, sizeof device_tabs);
  std::memset(tab_titles, 0, sizeof tab_titles);
  remembered_language = 0;
  remembered_9xxx_lock = 0;
  std::memset(medium_record, 0, sizeof medium_record);
}
