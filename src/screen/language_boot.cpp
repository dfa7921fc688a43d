// The boot-up language screen, the restart that follows a language load and
// the automatic initialisation that resumes a software update. The screen is
// a full-screen text form: it asks for the file device, lists the language
// files found there (at most 19), loads each one behind the built-in blocks
// of the language area, turns it into native order and restarts the control,
// after which the saved blocks register at every start. CNC thread; the
// waits for the file server pause through wait_pause_hw and do not run the
// periodic service.
#include "screen/language_boot.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/control_utilities.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "diagnostics/online_monitor.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/languages.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/software_update.h"

int16_t loader_screen_state;
int16_t loader_form_step;
int16_t boot_file_count;
char boot_file_list[240 + 1];
int32_t boot_file_total;
int32_t boot_file_sizes[28];

static window_rec auto_init_window;
// The device listing of the new boards, before the 19 names are taken.
static char boot_listing_names[language_entry_limit][language_entry_size];
static int32_t boot_listing_sizes[language_entry_limit];

int16_t get_loader_screen_state() { return loader_screen_state; }
void set_loader_screen_state(int16_t state) { loader_screen_state = state; }

static void text_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}
static void blanks_at(int16_t col, int16_t row, int16_t count) {
  goto_text_cell(col, row);
  print_text_padded("", count);
}
static void inverse_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text_inverse(text);
}

// Posts a command and waits for its reply (no time-out: the board answers
// every command the screen sends). With abortable a RESET also ends the wait.
static void post_and_wait(char command, bool abortable) {
  disk_command_char = command;
  post_disk_command();
  while (file_server_reply_code.load(std::memory_order_acquire) == 0) {
    if (abortable && reset_abort_word.load()) return;
    wait_pause_hw();
  }
}

void draw_loader_step(int16_t step) {
  switch (step) {
    case 1:  // a clean screen and an empty list
      clear_text_viewport();
      clear_viewport();
      loader_screen_state = 2;
      boot_file_count = 0;
      std::memset(boot_file_list, 0, sizeof boot_file_list);
      loader_form_step = 1;
      break;
    case 2:  // the two boxes on the right and the heading
      set_colour(7);
      draw_line(633, 28, 633, 82);
      draw_line(463, 82, 633, 82);
      draw_line(633, 100, 633, 154);
      draw_line(463, 154, 633, 154);
      draw_line(465, 41, 631, 41);
      draw_line(465, 111, 631, 111);
      set_colour(23);
      draw_frame(464, 27, 632, 81, 1);
      draw_frame(464, 97, 632, 153, 1);
      text_at(2, 2, "WELCOME TO THE ZELK CNC LANGUAGE LOADER");
      inverse_at(58, 2, "  REQUIREMENTS       ");
      text_at(59, 4, "   LANGUAGE CHECK  ");
      text_at(59, 5, "    VERSION CHECK  ");
      inverse_at(58, 7, "  STATUS             ");
      text_at(59, 8, "     MEMORY CHECK  ");
      text_at(59, 9, "           LOADED  ");
      text_at(59, 10, "             DONE  ");
      loader_form_step = 2;
      break;
    case 92:  // the language check is done
      blanks_at(37, 5, 19);
      text_at(78, 3, "X");
      loader_form_step = 4;
      break;
    case 3:  // the device prompt of this board
      text_at(2, 6, "1) ");
      if (file_board_version_major > 9) {
        put_text("ENTER THE LETTER FOR THE DEVICE ");
        text_at(5, 7, "HOLDING THE LANGUAGE FILE: ");
        text_at(6, 8, "F)loppy");
        text_at(6, 9, "H)ard Drive");
        text_at(6, 10, "N)et Share");
        text_at(6, 11, "U)SB");
      } else {
        put_text("PLEASE PLACE THE LANGUAGE FLOPPY IN THE DRIVE");
        text_at(5, 7, "THEN PRESS ANY KEY TO CONTINUE..");
        if (file_board_version_major > 5) text_at(5, 8, "(BEGINS LOAD VIA FLOPPY FV6-9)");
      }
      loader_form_step = 5;
      break;
    case 48:  // the version check is done
      text_at(78, 5, "X");
      break;
    case 49:
      text_at(2, 19, "ERROR, OR NO LANGUAGES TO LOAD ON DISK. FIX");
      text_at(2, 20, "OR INSERT A DIFFERENT DISK IN DRIVE");
      break;
    case 50:  // the error lines cleared
      blanks_at(2, 17, 23);
      blanks_at(2, 18, 23);
      blanks_at(2, 19, 43);
      blanks_at(2, 20, 43);
      break;
    case 4:
      text_at(2, 13, "2) LOADING LANGUAGES. DO NOT INTERRUPT THIS PROCESS.");
      text_at(2, 14, "   WHEN FINISHED THE CNC MACHINE WILL BE RESTARTED");
      loader_form_step = 6;
      break;
    case 5:
      text_at(2, 15, "    FINISHED RESTARTING CONTROL");
      loader_form_step = 7;
      break;
    default: break;
  }
}

// --- the listing ---

// The old board's '3' / '4' listing: 12-character entries found by the
// configuration letter followed by a digit, each with a right-aligned size in
// the 7 bytes from 13 on. Nothing past the 512 bytes of a block is read.
static int16_t list_old_board(char* list) {
  const char letter = is_mill ? 'M' : 'L';
  int16_t count = 0;
  set_reply_code(0);
  post_and_wait('3', true);
  const int16_t first = file_server_reply_code.load(std::memory_order_acquire);
  if (first < 0) {
    goto_text_cell(2, 17);
    print_formatted("ERROR WITH DEVICE %d", int32_t(first));
    text_at(2, 18, get_device_error_text(first));
    return 0;
  }
  int16_t start = 1;
  for (;;) {
    set_reply_code(0);
    copy_mailbox_text();
    const char* block = token_text_buffer;
    for (int16_t p = start; p < 511; ++p) {
      // Sound form: an entry and its size field must lie inside the block.
      if (block[p] == letter && std::isdigit(uint8_t(block[p + 1])) && p + 20 <= 512) {
        goto_text_cell(60, int16_t(13 + count));
        char name[13] = {};
        std::memcpy(name, block + p, 12);
        char size_field[8] = {};
        std::memcpy(size_field, block + p + 13, 7);
        const int32_t size = parse_right_aligned_number(size_field);
        if (count < boot_list_limit && find_language_code(name[5], name[6], 1) && check_file_version(name, 1)) {
          std::memcpy(list + 12 * count, name, 12);
          boot_file_total += size;
          ++count;
        }
        p = int16_t(p + 12);
      }
      if (p + 1 < 512 && block[p + 1] == '%') {
        goto_text_cell(78, 4);
        print_formatted("%2d", int32_t(count));
        return count;
      }
    }
    if (reset_abort_word.load()) break;
    post_and_wait('4', true);
    if (file_server_reply_code.load(std::memory_order_acquire) < 0 || reset_abort_word.load()) break;
    start = 0;
  }
  goto_text_cell(78, 4);
  print_formatted("%2d", int32_t(count));
  return count;
}

int16_t find_language_files(char* list) {
  auto& names = boot_listing_names;
  auto& sizes = boot_listing_sizes;
  boot_file_total = 0;
  if (file_board_version_major > 9 || file_board_type == 4) {
    const int16_t found = list_directory_files(int16_t(file_transfer_state.destination_device), names, sizes, 0);
    int16_t count = 0;
    // The list holds 19 names; the files after them are left out. Each
    // language name goes in its row of the box, as on the old boards.
    for (int16_t i = 0; i < found && count < boot_list_limit; ++i) {
      if (!find_language_code(names[i][5], names[i][6], 0) || !check_file_version(names[i], 0)) continue;
      goto_text_cell(60, int16_t(13 + count));
      find_language_code(names[i][5], names[i][6], 1);
      check_file_version(names[i], 1);
      std::memcpy(list + 12 * count, names[i], 12);
      if (count < 28) boot_file_sizes[count] = sizes[i];
      boot_file_total += sizes[i];
      ++count;
    }
    goto_text_cell(77, 4);
    print_formatted("%2d", int32_t(count));
    return count;
  }
  return list_old_board(list);
}

// --- loading ---

// The board's name of a listed entry: its 12 characters without the padding
// (blanks, or the '.' the screen put in their place).
static int16_t entry_file_name(const char* entry, char* out) {
  int16_t n = 12;
  while (n > 0 && (entry[n - 1] == ' ' || entry[n - 1] == '.' || entry[n - 1] == 0)) --n;
  std::memcpy(out, entry, size_t(n));
  out[n] = 0;
  // The board of type 4 lists "NAME EXT": the blank becomes the point.
  for (int16_t i = 0; i < n; ++i)
    if (out[i] == ' ') out[i] = '.';
  return n;
}

void write_language_block() {
  const int ok = write_flash(uint32_t(flash_load_position), token_text_buffer, 512);
  text_at(78, 9, ok == 0 ? "C" : "I");
}

static void load_language_files(int16_t count, const char* list, int32_t end, bool memory) {
  int16_t failures = 0;
  bool memory_full = false;
  for (int16_t j = 0; j < count && !memory_full; ++j) {
    const int16_t row = int16_t(13 + j);
    const char* entry = list + 12 * j;
    // a. A clean mailbox and the name on the input line.
    std::memset(file_device_mailbox + mbox::data, '0', 512);
    set_mailbox_command(0);
    clear_input_line();
    input_line_length = entry_file_name(entry, input_line);
    text_at(78, row, "-");
    set_reply_code(0);
    disk_busy = -1;
    bool failed = false;
    if (input_line_length == 0) {  // b.
      text_at(40, 22, "MISSING FILENAME");
    } else {
      // c. The name to the board, then open the file.
      if (file_board_version_major <= 9)
        set_device_file_name();
      else
        resolve_device_file_name(1);
      post_and_wait('1', false);
      const int16_t reply = file_server_reply_code.load(std::memory_order_acquire);
      const int32_t start = flash_load_position;
      if (reply <= 0) {  // d.
        text_at(74, row, "F");
        failed = true;
      } else {
        // e. Room for what the load writes: every 512-byte block and the last one again.
        int32_t size = 0;
        std::memcpy(&size, file_device_mailbox + mbox::file_size, 4);
        const int64_t needed = (int64_t(size < 0 ? 0 : size) + 511) / 512 * 512 + 512;
        if (!memory && int64_t(end) - flash_load_position < needed) {
          ++failures;
          memory_full = true;
          break;
        }
        copy_mailbox_text();
        if (std::toupper(uint8_t(token_text_buffer[10])) != std::toupper(uint8_t(entry[5])) ||
            std::toupper(uint8_t(token_text_buffer[11])) != std::toupper(uint8_t(entry[6]))) {
          text_at(74, row, "F");
          failed = true;
        } else {
          text_at(74, row, "V");
          // f. Every block, and after the last its bytes once more.
          for (bool first = true;; first = false) {
            // Sound form: a block that would pass the end stops the load.
            if (int64_t(flash_load_position) + 512 > int64_t(end) + 1) {
              memory_full = true;
              failed = true;
              break;
            }
            if (!first) {
              post_and_wait('2', false);
              draw_busy_spinner(78, row);
              flash_load_position += 512;
              if (int64_t(flash_load_position) + 512 > int64_t(end) + 1) {
                memory_full = true;
                failed = true;
                break;
              }
              copy_mailbox_text();
            }
            if (memory)
              std::memcpy(flash_image + flash_load_position, token_text_buffer, 512);
            else
              write_language_block();
            if (first) continue;
            if (file_server_reply_code.load(std::memory_order_acquire) == 255) break;
            const int16_t code = take_file_reply();
            if (code < 0) {
              if (code < -1) failed = true;
              break;
            }
          }
          // The block is in native order once its last piece is in place; a
          // load that failed or is no consistent block is cleared again.
          const int64_t last = std::min<int64_t>(int64_t(flash_load_position) + 512, int64_t(end) + 1);
          const int32_t written = int32_t(last);
          if (failed) {
            if (written > start) std::memset(flash_image + start, 0, size_t(written - start));
          } else if (finish_loaded_block(start, written) != 0) {
            failed = true;
          }
          if (failed) text_at(74, row, "F");
        }
      }
    }
    if (failed) ++failures;
    if (memory_full) break;
    // g.
    text_at(78, row, "L");
    flash_load_position += 512;
  }
  if (failures) {
    goto_text_cell(2, 26);
    if (memory_full && !memory) {
      put_text("NOT ALL LANGUAGES COULD BE LOADED, MEMORY IS FULL.");
      text_at(2, 27, "PRESS CANCEL TO REBOOT.");
    } else {
      print_formatted("%d LANGUAGES FAILED, CYCLE POWER", int32_t(failures));
    }
    while (wait_key() != KCANCEL) {
    }
    return;
  }
  text_at(78, 10, "X");
  blanks_at(2, 26, 15);
}

void load_language_files_to_flash(int16_t count, const char* list, int32_t n, int32_t end) {
  uint32_t sector = get_flash_sector_size();
  if (sector == 0) sector = 0x20000;
  flash_load_position = int32_t(n * int32_t(sector));
  load_language_files(count, list, end, false);
}

void load_language_files_to_memory(int16_t count, const char* list, int32_t position) {
  flash_load_position = position;
  load_language_files(count, list, int32_t(get_language_area_end() - get_language_area_start()), true);
}

// --- the screen ---

void run_language_boot_pass() {
  // 1.-3. The form.
  if (loader_screen_state == 1) draw_loader_step(1);
  if (loader_form_step < 2) draw_loader_step(2);
  set_colour(71);
  text_at(2, 30, "Boot-up language problem:");
  text_at(4, 31, "No Language. ");
  set_colour(23);
  loader_form_step = 3;
  draw_loader_step(92);
  draw_loader_step(3);
  // 4. The device.
  if (loader_screen_state < 3) {
    if (wait_source_device_key(0) != 0) loader_screen_state = 3;
    if (loader_screen_state < 3) return;
  }
  // 5. The files.
  if (loader_screen_state == 3) {
    boot_file_count = find_language_files(boot_file_list);
    if (boot_file_count == 0) {
      draw_loader_step(49);
      post_and_wait('8', false);
      disk_command_char = '0';
      post_disk_command();
      loader_screen_state = 2;
      return;
    }
    if (loader_form_step < 6) {
      draw_loader_step(48);
      loader_form_step = 6;
    }
    for (int i = 0; i < 12 * boot_file_count; ++i)
      if (boot_file_list[i] == ' ') boot_file_list[i] = '.';
    loader_screen_state = 4;
    draw_loader_step(50);
    const int16_t e = int16_t(boot_file_count * 14 + 181);
    draw_line(633, 172, 633, int16_t(e + 1));
    draw_line(462, int16_t(e + 1), 633, int16_t(e + 1));
    draw_line(465, 181, 631, 181);
    set_colour(23);
    draw_frame(464, 167, 632, e, 1);
    inverse_at(58, 12, "  LANGUAGES FOUND    ");
  }
  // 6.
  if (loader_form_step < 7) draw_loader_step(4);
  // 7. Where the blocks go.
  const boot_info_rec* info = get_boot_info();
  const bool memory = boot_info_says_resume() && info && info->active_image == 2;
  int32_t position = 0;
  int32_t n = 0;
  if (memory) {
    locate_language_list();
    position = int32_t(language_list_start - get_language_area_start()) + 12;
    // Kept behind the built-in blocks like every other load.
    if (position < int32_t(language_builtin_end)) position = int32_t(language_builtin_end);
  } else {
    uint32_t sector = get_flash_sector_size();
    if (sector == 0) sector = 0x20000;
    n = language_load_position(1) / int32_t(sector);
  }
  // 8. Clear the room.
  text_at(2, 18, "CLEARING MEMORY...   ");
  if (memory) {
    const int32_t area_end = int32_t(get_language_area_end() - get_language_area_start()) + 1;
    if (position < area_end) std::memset(flash_image + position, 0, size_t(area_end - position));
    blanks_at(2, 18, 56);
  } else {
    erase_flash_from(uint32_t(n) * get_flash_sector_size());
  }
  blanks_at(2, 18, 56);
  text_at(2, 18, "LOADING...");
  // 9. Load.
  if (!memory) {
    load_language_files_to_flash(boot_file_count, boot_file_list, n, int32_t(get_flash_end()));
    record_alarm_history(ALARM_LANGUAGES_LOADED);
    goto_text_cell(2, 23);
    draw_loader_step(5);
  } else {
    load_language_files_to_memory(boot_file_count, boot_file_list, position);
  }
  // 10.
  reboot_control();
}

void run_language_boot_screen() {
  loader_screen_state = 1;
  for (;;) run_language_boot_pass();
}

void reboot_control() {
  set_setting(SETTING_LANGUAGE, 0);
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  select_language(0);
  show_message("...rebooting...", 0);
  // A short pause, as the control counts it.
  volatile int32_t count = 1;
  while (count < 5000) count = count + 1;
  get_boot_device_code();
  reboot_hw();
  // The built-in blocks of the language area are placed again before the
  // new CNC thread starts: a software update writes its binary over the
  // flash from 0x20000, across them, and the next start registers its
  // languages from the area as this leaves it.
  load_languages();
  end_cnc_thread_for_restart();
}

// Waits ticks ticks, running the periodic service meanwhile.
static void wait_ticks_serviced(int32_t ticks) {
  const int32_t start = tick_count.load();
  while (tick_count.load() - start < ticks) {
    run_periodic_service();
    wait_pause_hw();
  }
}

void auto_initialize_model() {
  window_rec* w = &auto_init_window;
  create_window(w, "STEP 1 OF 3: INITIALIZING..", 3, 0, 400, 80, 250, 100);
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
  draw_window(w, 1);
  clear_input_line();
  boot_info_rec* info = get_boot_info();
  const int32_t active = info ? info->active_image : 0;
  if (active != 1 && active != 2) {
    draw_window_wrapped_text(w, 5, 10, 200, 50,
                             "AUTO INITIALIZE FAILURE - MUST INITIALIZE AND LOAD AUTOSV FILES BY HAND", 0);
    wait_ticks_serviced(500);
    draw_window(w, 0);
    if (info) {
      info->image1_load_state = 0;
      info->image2_load_state = 0;
    }
    return;
  }
  char* name = active == 1 ? info->image1_model : info->image2_model;
  char model[bbu::model_name_size] = {};
  if (name[0] == '@') {
    name[0] = ' ';
    char digits[sizeof info->image1_model + 1] = {};
    std::memcpy(digits, name, sizeof info->image1_model);
    const long number = std::strtol(digits, nullptr, 10);
    // Sound form: a number outside the model table names no model.
    if (number >= 1 && number <= model_count) copy_model_name(model, int16_t(number));
  } else {
    std::memcpy(model, name, strnlen(name, sizeof info->image1_model));
  }
  if (active == 1)
    info->image1_load_state = info->image1_load_state == 1 ? 2 : 0;
  else
    info->image2_load_state = info->image2_load_state == 1 ? 2 : 0;
  char text[64];
  format_string(text, "INITIALIZING MODEL :%s...", static_cast<const char*>(model));
  draw_window_field_text(w, 5, 10, text, 200, FIELD_CENTRE);
  wait_ticks_serviced(150);
  const int16_t m = find_model_name(model, 0);
  find_model_name(model, 1);
  if (m == 0) {
    draw_window_field_text(w, 5, 25, "Model not found!", 200, FIELD_CENTRE);
    wait_ticks_serviced(150);
  }
  clear_all_memory(m);
}

void reset_language_boot_words() {
  loader_screen_state = 0;
  loader_form_step = 0;
  boot_file_count = 0;
  std::memset(boot_file_list, 0, sizeof boot_file_list);
  boot_file_total = 0;
  std::memset(boot_file_sizes, 0, sizeof boot_file_sizes);
  std::memset(&auto_init_window, 0, sizeof auto_init_window);
  std::memset(boot_listing_names, 0, sizeof boot_listing_names);
  std::memset(boot_listing_sizes, 0, sizeof boot_listing_sizes);
}
