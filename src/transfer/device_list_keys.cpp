// The device manager's open listing: the content step of every device tab
// (the runner of the resumable file operations, one step per pass, then the
// key, the re-read and the drawing) and the list keys: cursor and page keys,
// search by typed text, selection with WRITE, the program or FNC file with
// SELECT PROG, the operations of INSERT, ALTER, DELETE and F2, UNDO, ORIGIN,
// the help and the save-and-load popups. Typed search text is only compared
// with listing names, and every row entered goes through enter_directory.
// CNC thread.
#include <cstring>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"

namespace {

constexpr int16_t rows = device_page_rows;

device_list_rec& current_list() { return device_lists[current_device]; }
bool is_memory() { return current_device == DEVICE_MEMORY; }
bool operator_aborted() { return reset_abort_word.load(std::memory_order_relaxed) != 0; }

int16_t entries() { return int16_t(current_list().entry_count + (is_memory() ? 2 : 0)); }

void reread() { read_device_listing(current_device, &current_list(), rows, 0); }

void no_input() {
  show_message(get_message_text(MESSAGE_NO_INPUT), 0);
  show_device_hint("This operation requires text input. Type in file, program or directory name and then try again.",
                   0);
}

// Typed text searched in the listing: 1 found (the input line emptied), 0 not found.
int16_t search_typed() {
  if (!search_device_listing(current_device, &current_list(), input_line)) return 0;
  clear_input_line();
  return 1;
}

// The list directory becomes the source and the destination directory.
void copy_list_directory() {
  const device_list_rec& list = current_list();
  std::strncpy(file_transfer_state.source_directory, list.directory, sizeof file_transfer_state.source_directory - 1);
  std::strncpy(file_transfer_state.destination_directory, list.directory,
               sizeof file_transfer_state.destination_directory - 1);
}

// enter_directory on the cursor row: 2 changed, 0 leave, -2 a file row.
int16_t enter_cursor_row() {
  const int16_t r = enter_directory(current_device);
  if (r == 2 || r == 1) {
    current_list().cursor_row = 0;
    current_list().page_start = 0;
    copy_list_directory();
    return 2;
  }
  if (r == -1) {
    request_leave_list(0);
    return 0;
  }
  return -2;
}

// A system command of the running operation waits for its answer. Until it
// comes the mailbox holds the command, so the listing is not read (its
// request would replace the command) and no list key is taken (a page key
// would read, an operation key would post another command).
bool command_waiting() { return system_command_pending && !is_memory() && list_operation_state != 0; }

int16_t overall_row() { return int16_t(current_list().page_start + current_list().cursor_row); }
bool on_all_row() { return is_memory() && overall_row() == current_list().entry_count + 1; }

bool selection_here() {
  return get_selection_count() > 0 && get_selection_device() == current_device &&
         std::strncmp(get_selection_directory(), current_list().directory, sizeof current_list().directory) == 0;
}

int16_t key_up() {
  device_list_rec& list = current_list();
  if (input_line_length > 0) {
    search_typed();
    return 1;
  }
  if (list.cursor_row == 0 && list.page_start == 0 && !cycle_running) {
    request_leave_list(0);
    return 0;
  }
  if (--list.cursor_row < 0) {
    if (list.page_start > 0) {
      list.page_start = int16_t(list.page_start - rows);
      reread();
      list.cursor_row = rows - 1;
    } else {
      list.cursor_row = 0;
      return 0;
    }
  }
  return 1;
}

int16_t key_down() {
  device_list_rec& list = current_list();
  if (input_line_length > 0) {
    search_typed();
    return 1;
  }
  if (list.page_start + list.cursor_row + 1 >= entries()) return 0;
  if (++list.cursor_row == rows) {
    list.page_start = int16_t(list.page_start + rows);
    list.cursor_row = 0;
    return 2;
  }
  if (list.rows[list.cursor_row].name[0] == 0) {
    --list.cursor_row;
    return 0;
  }
  return 1;
}

int16_t key_end() {
  device_list_rec& list = current_list();
  const int16_t n = entries();
  const int16_t old_top = list.page_start;
  list.page_start = int16_t(n - n % rows - (n % rows == 0 ? rows : 0));
  if (list.page_start < 0) list.page_start = 0;
  list.cursor_row = int16_t(n % rows == 0 ? rows - 1 : n % rows - 1);
  return list.page_start != old_top ? 2 : 1;
}

int16_t key_page_up() {
  device_list_rec& list = current_list();
  if (list.page_start > 0) {
    list.page_start = int16_t(list.page_start - rows);
    const int16_t read = read_device_listing(current_device, &list, rows, 0);
    if (read > 0 && list.cursor_row > read - 1) list.cursor_row = int16_t(read - 1);
  } else if (list.cursor_row > 0) {
    list.cursor_row = 0;
  } else if (!cycle_running) {
    request_leave_list(0);
    return 0;
  }
  return 1;
}

int16_t key_page_down() {
  device_list_rec& list = current_list();
  const int16_t n = entries();
  if (list.page_start + rows < n) {
    list.page_start = int16_t(list.page_start + rows);
    const int16_t read = read_device_listing(current_device, &list, rows, 0);
    if (read == -4) return 0;
    if (read > 0 && list.cursor_row > list.entry_count - list.page_start + (is_memory() ? 1 : 0))
      list.cursor_row = int16_t(read % rows - 1);
  } else {
    list.cursor_row = int16_t(list.page_start + rows == n ? rows - 1 : n % rows - 1);
  }
  return 1;
}

int16_t key_write() {
  device_list_rec& list = current_list();
  if (is_memory() && input_line_length > 0) {
    if (select_program_command(1) != 0) return 0;
    const int16_t row = memory_index_to_row(selected_program);
    if (row >= 0) {
      list.page_start = int16_t(row - row % rows);
      list.cursor_row = int16_t(row % rows);
    }
    if (get_selection_device() == DEVICE_MEMORY) clear_file_selection();
    tail_program = selected_program;
    reset_editor_view_to_program();
    return 2;
  }
  int16_t result = 0;
  if (input_line_length > 0) {
    if (!search_typed()) return 0;
    result = 1;
  }
  const int16_t entered = enter_cursor_row();
  if (entered != -2) return entered;
  if (on_all_row()) {
    show_message("CAN'T SELECT", 0);
    return result;
  }
  if (is_cursor_on_fnc_file()) {
    show_message("FILE IN FNC", 0);
    show_device_hint(
        "The file can't be selected while it is used in FNC mode. Clear FNC mode by selecting a program in memory.",
        0);
    return result;
  }
  const device_list_entry_rec& row = list.rows[list.cursor_row];
  const char* name = is_memory() && row.name[0] == 'O' ? row.name + 1 : row.name;
  toggle_file_selection(current_device, list.directory, list.page_start, list.cursor_row, name, row.size, 1);
  set_selection_source(current_device, get_device_title(current_device));
  return 1;
}

int16_t key_select_program() {
  device_list_rec& list = current_list();
  if (is_memory()) {
    if (current_display == DISPLAY_LIST) return 0;
    int16_t result = 0;
    if (input_line_length == 0 && (overall_row() == 0 || on_all_row())) {
      show_message("CAN'T SELECT", 0);
    } else if (select_program_command(1) == 0) {
      reread();
      result = 1;
      set_active_program(DEVICE_MEMORY, current_program, "", "");
      reset_editor_view_to_program();
    }
    clear_file_view_slot(current_file_view);
    return result;
  }
  if (input_line_length == 0) {
    const int16_t entered = enter_cursor_row();
    if (entered != -2) return entered;
  }
  if (current_device == DEVICE_FLOPPY || (current_device == DEVICE_USB && file_board_version_major == 11) ||
      (file_board_type == 4 && usb_medium_kind_4)) {
    post_alarm(ALARM_UNABLE_TO_FNC);
    return 0;
  }
  if (input_line_length > 0 && !search_typed()) return 0;
  if (is_cursor_on_fnc_file()) {
    clear_fnc_file();
    mark_page_for_redraw(PAGE_PROGRAM);
    return -1;
  }
  (void)list;
  mark_page_for_redraw(PAGE_PROGRAM);
  select_fnc_file();
  return 0;
}

int16_t key_copy() {
  device_list_rec& list = current_list();
  const bool selected = get_selection_count() > 0;
  if (is_memory() && !selected && on_all_row()) {
    if (input_line_length == 0) {
      std::memcpy(input_line, "ALL.nc", 6);
      input_line[6] = 0;
      input_line_length = 6;
    }
    open_copy_to_dialog();
    return 0;
  }
  if ((selected && !selection_here()) || (!selected && input_line_length > 0)) {
    start_list_operation(copy_files);
    return 0;
  }
  if (get_popup_depth() == 0) {
    const device_list_entry_rec& row = list.rows[list.cursor_row];
    if (row.name[0] == '.' || row.is_directory) show_message(get_message_text(MESSAGE_CAN_NOT_COPY), 0);
    else open_copy_to_dialog();
  }
  return 0;
}

}  // namespace

int16_t start_list_operation(list_operation_fn op) {
  list_operation = op;
  list_operation_steps = 0;
  const int16_t answer = op(current_device, -1);
  if (answer > 0) list_operation_state = -1;
  return answer;
}

int16_t handle_device_list_key(int16_t key) {
  device_list_rec& list = current_list();
  switch (key) {
    case KUP: return key_up();
    case KDOWN: return key_down();
    case KHOME:
      list.cursor_row = 0;
      if (list.page_start > 0) {
        list.page_start = 0;
        return 2;
      }
      return 1;
    case KEND: return key_end();
    case KPUP: return key_page_up();
    case KPDOWN: return key_page_down();
    case KINSERT:
      if (input_line_length > 0) start_list_operation(make_directory);
      else no_input();
      return 0;
    case KALTER:
      if (input_line_length > 0) start_list_operation(rename_file);
      else no_input();
      return 0;
    case KDELETE:
    case KERASE:
      return start_list_operation(delete_files) > 0 ? 0 : 1;
    case KUNDO:
      if (get_selection_count() > 0) clear_file_selection();
      else restore_file_selection();
      return 1;
    case KZORIG:
      if (file_board_version_major == 11 && usb_state == 2) {
        tab_list_rec* tabs = get_device_tab_list();
        tabs->state = TAB_STATE_STRIP;
        step_usb_mount(DEVICE_USB, -1);
        clear_device_lists(DEVICE_USB);
        if (get_selection_device() == DEVICE_USB) clear_file_selection();
        draw_tab_list(tabs);
        draw_device_listing(DEVICE_USB, usb_state, &device_lists[DEVICE_USB], 0);
      }
      return 0;
    case KLOAD: return key_select_program();
    case KWRITE: return key_write();
    case KFUN1:
      open_popup(fill_list_prog_help_menu, handle_list_prog_help_item, -1, 0);
      return 0;
    case KFUN2: return key_copy();
    case KFUN4:
      if (!is_memory()) {
        open_save_and_load_popup();
      } else {
        show_message(get_message_text(MESSAGE_NOT_AVAILABLE), 0);
        show_device_hint("Can't do Save or Load of data from Memory.", 0);
      }
      return 0;
    case KSELECT_ALL:
      select_all_files(current_device, list.directory);
      return 1;
    default: return 0;
  }
}

void run_device_list_tab(int16_t redraw) {
  int16_t r = redraw ? 2 : 0;
  device_list_rec& list = current_list();
  const int16_t key = device_page_key;
  // 1. While a program cycle runs only the cursor keys move the listing.
  if (cycle_running) {
    if (key && is_cursor_key(key) && handle_device_list_key(key) != 0) r = 1;
    if (r) {
      reread();
      draw_device_listing(current_device, usb_state, &list, 0);
    }
    return;
  }
  // 2. One step of the running operation per pass.
  if (list_operation_state > 0) {
    bool step = true;
    if (system_command_pending && !is_memory()) {
      const int32_t answer = poll_system_command();
      if (answer == system_command_busy) step = false;
      else if (answer > 0) {
        list_operation_state = 0;
        step = false;
      }
    }
    if (step && list_operation_state > 0 && list_operation_state < 3) {
      ++list_operation_steps;
      if (list_operation) {
        const int16_t answer = list_operation(current_device, 0);
        if (answer == 0) {
          list_operation_state = 3;
        } else if (answer < 0) {
          list_operation_state = 0;
          r = 2;
        }
      } else {
        list_operation_state = 0;
      }
    }
    if (list_operation_state == 3 || list_operation_state == 4) reread();
    // The selection stays only with state 4; a running operation keeps walking it.
    if (list_operation_state == 3 || list_operation_state == 5) clear_file_selection();
    if (list_operation_state >= 3 && list_operation_state <= 5) {
      list_operation_state = 0;
      list_operation_steps = 0;
      list_operation = nullptr;
      r = 2;
    }
    if (list_operation_state == 1) list_operation_state = 2;
    if (operator_aborted()) {
      list_operation_state = 0;
      list_operation_steps = 0;
      list_operation = nullptr;
      return;
    }
  }
  // 3. While the command waits, a key waits with it for a later pass;
  // otherwise with no key the jog handle moves the cursor.
  const bool waiting = command_waiting();
  int16_t k = key;
  if (waiting) {
    if (k) set_pending_list_key(k);
    device_page_key = 0;
    k = 0;
  } else if (k == 0) {
    k = poll_handle_as_cursor_key();
    if (k == KRIGHT) k = KDOWN;
    else if (k == KLEFT && !(list.cursor_row == 0 && list.page_start == 0 && get_popup_depth() == 0)) k = KUP;
    else if (k == KLEFT) k = 0;
  }
  // 4. The key, unless the device could not be opened.
  if (k && !list.open_error) {
    const int16_t answer = handle_device_list_key(k);
    if (answer != 0) {
      r = answer;
      device_page_key = 0;
    }
  }
  // 5. Memory: the cursor row is the selected program.
  if (is_memory() && r != 0) {
    const int16_t index = memory_row_to_index(overall_row());
    selected_program = index;
  }
  // 6. Re-read the page; a re-read that had to wait for the command's answer
  // is made on the first pass after it.
  const bool usb_unmounted = file_board_version_major == 11 && current_device == DEVICE_USB && usb_state != 2;
  if (listing_reread_waiting && !waiting) {
    listing_reread_waiting = 0;
    r = 2;
  }
  if (r == 2 && waiting) {
    listing_reread_waiting = 1;
    r = 1;
  }
  if (r == 2 && !usb_unmounted) {
    const int16_t read = read_device_listing(current_device, &list, rows, 0);
    if (read == 0) list.directory[0] = 0;
    if (read < 0) {
      request_leave_list(0);
      device_error_pending = 1;
    }
  }
  // 7. Draw, or mount the USB medium first; then the hint.
  if (r != 0) {
    if (file_board_version_major == 11 && current_device == DEVICE_USB && usb_state == 0 && file_board_type != 4) {
      list_operation = step_usb_mount;
      list_operation_steps = 0;
      if (step_usb_mount(DEVICE_USB, -1) > 0) list_operation_state = -1;
    } else {
      draw_device_listing(current_device, usb_state, &list, 0);
    }
    if (get_popup_depth() > 0) redraw_popups();
    else if (is_cursor_on_fnc_file())
      show_device_hint("A file in FNC is locked for any operation. To deselect from FNC press SELECT PROG.", 0);
    else if (get_selection_count() > 0)
      show_device_hint(
          "F2 to copy selected files/programs, ERASE PROG to delete. Press F1 for Command Menu and Help listing.", 0);
    else
      show_device_hint(
          "Use CURSOR keys to navigate listing and CANCEL to go back to devices. Press HELP for Help listing.", 0);
  }
  // 8. A started operation waits for its next step.
  if (list_operation_state == -1) list_operation_state = 1;
}
