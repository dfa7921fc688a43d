// The language file loader: the window the device manager opens to replace
// the loaded languages while the control runs. One pass per key: it asks for
// the emergency stop, lists the verified language files of the device (at
// most 25) with a selection that must fit the room behind the built-in
// blocks, asks for confirmation, clears the loaded languages, writes each
// selected file there, turns it into native order and registers the languages
// again, so they are available at once and after every restart. CNC thread;
// the waits for the file server pause through wait_pause_hw.
#include "screen/language_loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/file_server.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/languages.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"

// A run goes 2, 6, 7, 5 when the emergency stop is already active, otherwise 2, 3, 4 and back to 2
// first. States 5 and 7 alternate while the list is handled, then 8 and 9 confirm, and 10, 11 and
// 12 clear, load and register. Every way out passes through state 0 and then 1, except that an
// unknown state goes straight to 1.
int16_t file_loader_state;
int16_t file_loader_message;
int16_t file_loader_device;
// Borrowed, not owned: it has to stay valid until state 6 has read its directory.
device_list_rec* file_loader_record;
// Entry n starts at 12 * n and has no ending NUL, so readers copy 12 bytes into a zeroed 13-byte
// buffer. The sizes and the selection use the same index n.
char file_loader_names[file_loader_limit * 12];
int32_t file_loader_sizes[file_loader_limit];
uint8_t file_loader_selected[file_loader_limit];
int16_t file_loader_count;
int16_t file_loader_cursor;
int16_t file_loader_first_row;
int32_t file_loader_needed;
int32_t file_loader_available;
int32_t file_loader_position;
int16_t file_loader_memory_mode;
int16_t file_loader_failures;
// Created in state 2 and used by the later passes, so it must outlive a single call.
static window_rec file_loader_window;
char file_loader_failure_text[64];
// The device listing, before the 25 names are taken.
static char loader_listing_names[language_entry_limit][language_entry_size];
static int32_t loader_listing_sizes[language_entry_limit];

// The loader's messages by number (shown in state 0).
static const char* const file_loader_messages[] = {
    "",
    "Languages cannot be loaded from program memory",
    "No valild language files found, navigate to a device that contains valid files to load languages",
    "Languages has been updated successfully!",
};
// The numbers 1 to 3 are indexes into file_loader_messages, so the two must keep the same order.
// Number 4 lies past the table's end and is handled apart.
static constexpr int16_t LOADER_MESSAGE_PROGRAM_MEMORY = 1;
static constexpr int16_t LOADER_MESSAGE_NO_FILES = 2;
static constexpr int16_t LOADER_MESSAGE_DONE = 3;
static constexpr int16_t LOADER_MESSAGE_FAILURES = 4;  // file_loader_failure_text

static const char* const power_down_warning = "DO NOT POWER DOWN MACHINE DURING LOAD PROCESS!";

int32_t start_language_file_loader(int16_t device, device_list_rec* record) {
  file_loader_state = 2;
  file_loader_device = device;
  file_loader_record = record;
  file_loader_position = language_load_position(0);
  // get_flash_end() is the offset of the last byte, so this is one less than the bytes left: with
  // an end of 9999 and a position of 8000 it gives 1999, though offsets 8000 to 9999 are 2000
  // bytes.
  file_loader_available = int32_t(get_flash_end()) - file_loader_position;
  // With no message set, leaving by RESET closes the window without waiting for a key.
  file_loader_message = -1;
  return file_loader_available;
}

// Posts a command and waits for its reply; the board answers every block command.
static int16_t post_and_wait(char command) {
  disk_command_char = command;
  post_disk_command();
  // 0 means that no reply has come yet, so the result is never 0 and callers need only tell
  // positive from negative. The acquire load keeps later reads of the reply data behind the reply
  // word.
  int16_t reply;
  while ((reply = file_server_reply_code.load(std::memory_order_acquire)) == 0) wait_pause_hw();
  return reply;
}

static const char* entry(int16_t n) { return file_loader_names + 12 * n; }

// The 10 x 14 check mark of a selected row.
static void draw_check_mark(window_rec* w, int16_t y) {
  const uint8_t* picture = bitmap_pictures[PICTURE_CHECK_MARK];
  if (!picture) return;
  // The picture's size stands in its bytes 2 to 5, lowest byte first: 0x36, 0x01, 0, 0 gives 310.
  const uint32_t size = uint32_t(picture[2]) | uint32_t(picture[3]) << 8 | uint32_t(picture[4]) << 16 |
                        uint32_t(picture[5]) << 24;
  draw_window_image(w, picture, size, 10, y, 255);
}

// State 6: the verified language files of the device, selected in list order
// while their running total stays below the room.
static void list_loader_files() {
  auto& names = loader_listing_names;
  auto& sizes = loader_listing_sizes;
  // open_loader_file builds its path from the same work directory, so the files are opened where
  // they were listed. Without a record the directory stays as it was.
  if (file_loader_record)
    std::snprintf(file_transfer_state.work_directory, sizeof file_transfer_state.work_directory, "%s",
                  file_loader_record->directory);
  // With a result of 0 or below the loop does not run, the count stays 0 and state 7 ends with the
  // no-files message.
  const int16_t found = list_directory_files(file_loader_device, names, sizes, 0);
  file_loader_count = 0;
  // Only verified names: a failed search offers "FILE NOT FOUND" as a line.
  // The list holds 25 files; the ones after them are left out.
  for (int16_t i = 0; i < found && file_loader_count < file_loader_limit; ++i) {
    // The two letters at indexes 5 and 6 of the name are the language code; load_selected_files
    // compares them again with the code inside the file.
    if (!find_language_code(names[i][5], names[i][6], 0) || !check_file_version(names[i], 0)) continue;
    char* out = file_loader_names + 12 * file_loader_count;
    std::memset(out, ' ', 12);
    std::memcpy(out, names[i], strnlen(names[i], 12));
    file_loader_sizes[file_loader_count] = sizes[i];
    ++file_loader_count;
  }
  file_loader_needed = 0;
  file_loader_cursor = 0;
  file_loader_first_row = 0;
  int32_t total = 0;
  for (int16_t i = 0; i < file_loader_count; ++i) {
    total += file_loader_sizes[i];
    // Files that were passed over still count in the total, so the selection ends at the first
    // file that does not fit. With 1000 bytes available and sizes 600, 500 and 100 the totals are
    // 600, 1100 and 1200: only the first is selected, although the third would fit too.
    file_loader_selected[i] = total < file_loader_available ? 1 : 0;
  }
}

// State 7: the list with its selection and the room.
static void draw_loader_list(window_rec* w) {
  draw_window_wrapped_text(w, 10, 10, 400, 30,
                           "Verified language files found, press F1 to load selected or RESET to abort", 0);
  // Ten rows are shown. From the eleventh file on the cursor stays on the bottom row: cursor 12
  // gives first row 3 and shows entries 3 to 12.
  file_loader_first_row = file_loader_cursor < 10 ? 0 : int16_t(file_loader_cursor - 9);
  // Summed afresh at each drawing. Every change of the selection goes through state 7 before the
  // next key is taken, so the F1 test in state 5 sees the current sum.
  file_loader_needed = 0;
  for (int16_t i = 0; i < file_loader_count; ++i)
    if (file_loader_selected[i]) file_loader_needed += file_loader_sizes[i];
  for (int16_t r = 0; r < 10 && file_loader_first_row + r < file_loader_count; ++r) {
    const int16_t n = int16_t(file_loader_first_row + r);
    const int16_t y = int16_t(50 + 15 * r);
    if (file_loader_selected[n])
      draw_check_mark(w, y);
    else
      clear_window_cells(w, 10, y, 2);
    char name[13] = {};
    std::memcpy(name, entry(n), 12);
    draw_window_field_text(w, 30, y, name, 12 * 8, n == file_loader_cursor ? FIELD_INVERT : 0);
  }
  char text[80];
  format_string(text, "%d bytes available", file_loader_available);
  draw_window_field_text(w, 10, 220, text, 400, 0);
  format_string(text, "%d bytes needed for selected langugaes", file_loader_needed);
  draw_window_field_text(w, 10, 236, text, 400, 0);
  draw_window_wrapped_text(w, 280, 50, 200, 200,
                           "Use up and down cursor keys to navigate listing. Select/unselect files with WRITE", 0);
}

// Names the file to the board as the disk readers do and opens it ('1').
static int16_t open_loader_file(const char* name) {
  // The name is handed over through the shared input line, which is cleared again before the open
  // command is posted.
  clear_input_line();
  const int16_t length = int16_t(strnlen(name, 12));
  std::memcpy(input_line, name, size_t(length));
  input_line_length = length;
  if (check_outside_name(name, length) < 0) return -1;  // sound form: one name in the device folder
  if (file_board_version_major > 9 && file_board_type != 4) {
    char pattern[800];
    char root[64] = {};
    device_root_path(file_loader_device, root, sizeof root, 0);
    // The three parts are joined without separators, so the root and the directory must bring
    // their own.
    std::snprintf(pattern, sizeof pattern, "%s%s%s", root, file_transfer_state.work_directory, name);
    if (find_first_with_retry(pattern, file_loader_device) != 0) {
      clear_input_line();
      return -1;
    }
  } else {
    set_device_file_name();
  }
  clear_input_line();
  // post_and_wait takes the first nonzero reply word as the answer, so an older reply is set to 0
  // before the open command.
  set_reply_code(0);
  return post_and_wait('1');
}

// State 11: every selected file, each behind the one before.
static void load_selected_files(window_rec* w) {
  int32_t position = file_loader_position;
  // One past the last offset, so a block may be written while position + 512 does not exceed it.
  const int32_t area_end = int32_t(get_language_area_end() - get_language_area_start()) + 1;
  file_loader_failures = 0;
  for (int16_t i = 0; i < file_loader_count; ++i) {
    if (!file_loader_selected[i]) continue;
    char name[13] = {};
    std::memcpy(name, entry(i), 12);
    // Only trailing blanks are cut; blanks further inside the name remain.
    for (int n = 11; n >= 0 && name[n] == ' '; --n) name[n] = 0;
    if (file_board_type == 4) join_name_extension(name);
    const int16_t reply = open_loader_file(name);
    // The open command already delivers the first 512 bytes. They are checked here and then
    // written by the first turn of the loop below, before '2' asks for more.
    copy_mailbox_text();
    const char* b = token_text_buffer;
    // A usable first block has a nonzero field in bytes 12 to 15, the language code of the file
    // name in bytes 10 and 11 in either case, and the marker at byte 16, where registration
    // expects it.
    const bool valid = reply > 0 && (b[12] | b[13] | b[14] | b[15]) != 0 &&
                       std::toupper(uint8_t(b[10])) == std::toupper(uint8_t(name[5])) &&
                       std::toupper(uint8_t(b[11])) == std::toupper(uint8_t(name[6])) &&
                       std::memcmp(b + 16, "__T__", 5) == 0;
    char text[80];
    if (!valid) {
      format_string(text, "%s %s", "Invalid laguage file ", static_cast<const char*>(name));
      draw_window_field_text(w, 10, 30, text, 400, 0);
      // Nothing has been written yet and position has not moved, so the next file takes this
      // place.
      ++file_loader_failures;
      continue;
    }
    char language[11] = {};
    // The ten characters behind the five of the marker are the language name; the eleventh byte of
    // the buffer ends it.
    std::memcpy(language, b + 21, 10);
    format_string(text, "%s %s", "Loading language", static_cast<const char*>(language));
    draw_window_field_text(w, 10, 10, text, 400, 0);
    const int32_t start = position;
    bool failed = false;
    int16_t next;
    do {
      // Sound form: nothing is written past the language area.
      if (position + 512 > area_end) {
        failed = true;
        break;
      }
      // A failed flash write does not stop the loop: the rest of the file is still read and
      // position moves on over its whole range.
      if (file_loader_memory_mode)
        std::memcpy(flash_image + position, token_text_buffer, 512);
      else if (write_flash(uint32_t(position), token_text_buffer, 512) != 0)
        failed = true;
      position += 512;
      next = post_and_wait('2');
      copy_mailbox_text();
    } while (next > 0);
    // The part already written is set to zero so that no broken block is registered. position is
    // not set back, so the next file starts behind the cleared range; the registration scan jumps
    // from one '_' to the next and passes over such gaps.
    if (failed) {
      std::memset(flash_image + start, 0, size_t(std::min(position, area_end) - start));
      ++file_loader_failures;
      if (position + 512 > area_end) break;  // the area is full: nothing more fits
      continue;
    }
    // position moves in whole blocks, so a file of 1300 bytes ends at start + 1536. A block found
    // inconsistent here is cleared by the call and counts as a failure.
    if (finish_loaded_block(start, position) != 0) ++file_loader_failures;
  }
}

int16_t run_language_file_loader(int16_t key) {
  window_rec* w = &file_loader_window;
  switch (file_loader_state) {
    case 0:  // the message, if any, until a key; then the window goes
      if (file_loader_message >= 0) {
        draw_window(w, 1);
        // The failure text must be chosen before the table is indexed, because the table ends at
        // message 3.
        const char* text = file_loader_message == LOADER_MESSAGE_FAILURES ? file_loader_failure_text
                                                                          : file_loader_messages[file_loader_message];
        draw_window_wrapped_text(w, 10, 10, 400, 200, text, 0);
        draw_window_field_text(w, 10, 240, "PRESS ANY KEY TO EXIT", 400, 0);
        wait_key();
      }
      draw_window(w, 0);
      file_loader_state = 1;
      return 0;
    case 1:  // finished
      return 0;
    case 2:  // the window; the emergency stop decides the next step
      create_window(w, "Language File Loader", 3, 0, 50, 60, 500, 310);
      set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
      set_window_opaque_text(w, 1);
      draw_window(w, 1);
      file_loader_state = read_input(INPUT_EMERGENCY_STOP) ? 6 : 3;
      file_loader_memory_mode = 0;
      // In this mode blocks are copied straight into the flash image, and the load position from
      // the start call is replaced.
      if (boot_info_says_resume() && get_boot_info() && get_boot_info()->active_image == 2) {
        file_loader_memory_mode = -1;
        // Has to come first: it sets language_list_start, which the next line reads.
        locate_language_list();
        file_loader_position = int32_t(language_list_start - get_language_area_start()) + 12;
        // Kept behind the built-in blocks like every other load.
        file_loader_position = std::max<int32_t>(file_loader_position, int32_t(language_builtin_end));
      }
      return -1;
    case 3:
      draw_window_field_text(w, 10, 10, "Activate E-Stop to continue or RESET to abort", 400, 0);
      file_loader_state = 4;
      return -1;
    case 4:  // waits for the emergency stop
      // Goes back to state 2 and not on to 6, so the window is built anew and the input is read
      // once more before the files are listed.
      if (read_input(INPUT_EMERGENCY_STOP)) file_loader_state = 2;
      else if (key == KRESET) file_loader_state = 0;
      return -1;
    case 5:  // the list's keys
      switch (key) {
        case KUP:
          // The cursor wraps at both ends: with 3 files, up from 0 goes to 2 and down from 2 goes
          // to 0. The count is at least 1 here, because state 7 leaves when the list is empty.
          file_loader_cursor = file_loader_cursor > 0 ? int16_t(file_loader_cursor - 1) : int16_t(file_loader_count - 1);
          file_loader_state = 7;
          break;
        case KDOWN:
          file_loader_cursor = file_loader_cursor + 1 < file_loader_count ? int16_t(file_loader_cursor + 1) : 0;
          file_loader_state = 7;
          break;
        case KHOME:
          file_loader_cursor = 0;
          file_loader_state = 7;
          break;
        case KEND:
          file_loader_cursor = int16_t(file_loader_count - 1);
          file_loader_state = 7;
          break;
        case KWRITE:
          // Flips between 0 and 1; the redraw in state 7 then updates the mark and the bytes
          // needed.
          file_loader_selected[file_loader_cursor] ^= 1;
          file_loader_state = 7;
          break;
        case KRESET:
        case KCANCEL:
          file_loader_state = 0;
          break;
        case KFUN1:
          // The comparison is strict, as in the first selection: a sum equal to the bytes
          // available is refused.
          if (file_loader_needed < file_loader_available) {
            file_loader_state = 8;
          } else {
            draw_window_wrapped_text(w, 10, 260, 400, 50,
                                     "Not enough space for selected languages, please unselect languages", 0);
            file_loader_state = 7;
          }
          break;
        default: break;
      }
      return -1;
    case 6:  // the device's files; the list follows in the same pass
      draw_window(w, 1);
      draw_window_field_text(w, 10, 10, "Searching for languages..", 400, 0);
      // Tested before the listing, so program memory is never searched for files.
      if (file_loader_device == DEVICE_MEMORY) {
        file_loader_message = LOADER_MESSAGE_PROGRAM_MEMORY;
        file_loader_state = 0;
        return -1;
      }
      list_loader_files();
      file_loader_state = 7;
      [[fallthrough]];
    case 7:
      // Reached from state 6 in the same pass and again after each list key; only the listing
      // changes the count.
      if (file_loader_count == 0) {
        file_loader_message = LOADER_MESSAGE_NO_FILES;
        file_loader_state = 0;
        return -1;
      }
      draw_loader_list(w);
      file_loader_state = 5;
      return -1;
    case 8:
      draw_window(w, 1);
      draw_window_wrapped_text(w, 10, 10, 450, 200,
                               "YOU MAY ESCAPE WITH NO CHANGES BY PRESSING RESET, OR CONTINUE LOADING THE LANGUAGES "
                               "BY PRESSING F3. DO NOT INTERRUPT THIS PROCESS ONCE STARTED.",
                               0);
      file_loader_state = 9;
      return -1;
    case 9:
      // The last point where the run can be left with the languages unchanged. Other keys keep
      // waiting, and states 10 to 12 look at no key.
      if (key == KFUN3) file_loader_state = 10;
      else if (key == KRESET) file_loader_state = 0;
      return -1;
    case 10: {  // the loaded languages are cleared
      draw_window(w, 1);
      draw_window_field_text(w, 10, 10, "Clearing Current Languages", 400, 0);
      draw_window_field_text(w, 10, 250, power_down_warning, 480, FIELD_CENTRE);
      // Clearing reaches to the end of the area because registration scans that far: an old block
      // left behind the new files would be registered again.
      const int32_t area_end = int32_t(get_language_area_end() - get_language_area_start()) + 1;
      if (file_loader_memory_mode) {
        // A position at or past the end leaves nothing to clear, and the difference would not be a
        // usable size.
        if (file_loader_position < area_end)
          std::memset(flash_image + file_loader_position, 0, size_t(area_end - file_loader_position));
      } else {
        erase_flash_from(uint32_t(file_loader_position));
      }
      file_loader_state = 11;
      return -1;
    }
    case 11:  // the selected files; registration follows in the same pass
      draw_window(w, 1);
      draw_window_field_text(w, 10, 250, power_down_warning, 480, FIELD_CENTRE);
      load_selected_files(w);
      file_loader_state = 12;
      [[fallthrough]];
    case 12:
      draw_window(w, 1);
      draw_window_field_text(w, 10, 250, "Reloading language tables..", 480, FIELD_CENTRE);
      // The stored number belonged to the slots before the load. Slot 0 is the first block the new
      // registration finds.
      set_setting(SETTING_LANGUAGE, 0);
      // The checksum must be renewed here: select_language does it only when it changes the
      // setting, and with slot 0 already stored it changes nothing.
      table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
      // Locates the list, fills the slots from the area and installs the chosen language; it has
      // to follow the load, since the slots hold copies of the block headers.
      choose_language();
      record_alarm_history(ALARM_LANGUAGES_LOADED);
      // Files that did load stay registered even when others failed; the count only decides which
      // message is shown.
      if (file_loader_failures) {
        format_string(file_loader_failure_text, "%d language files could not be loaded", int32_t(file_loader_failures));
        file_loader_message = LOADER_MESSAGE_FAILURES;
      } else {
        file_loader_message = LOADER_MESSAGE_DONE;
      }
      clear_page_drawn(-1);
      // The next pass shows the message and waits for a key there.
      file_loader_state = 0;
      return -1;
    default:
      file_loader_state = 1;
      return 0;
  }
}

void reset_language_loader_words() {
  file_loader_state = 0;
  // State 0 without a message means that a pass after this reset shows no text, waits for no key
  // and goes on to state 1.
  file_loader_message = -1;
  file_loader_device = 0;
  file_loader_record = nullptr;
  std::memset(file_loader_names, 0, sizeof file_loader_names);
  std::memset(file_loader_sizes, 0, sizeof file_loader_sizes);
  std::memset(file_loader_selected, 0, sizeof file_loader_selected);
  file_loader_count = 0;
  file_loader_cursor = 0;
  file_loader_first_row = 0;
  file_loader_needed = 0;
  file_loader_available = 0;
  file_loader_position = 0;
  file_loader_memory_mode = 0;
  file_loader_failures = 0;
  std::memset(&file_loader_window, 0, sizeof file_loader_window);
  std::memset(file_loader_failure_text, 0, sizeof file_loader_failure_text);
  std::memset(loader_listing_names, 0, sizeof loader_listing_names);
  std::memset(loader_listing_sizes, 0, sizeof loader_listing_sizes);
}
