// The update file check and the two loaders of the software updater, and
// the updater's small services: the source device question, the error
// counters, the key waits, the typed texts, the resume after the restart
// and the STEP 3 OF 3 screen.
// CNC thread. The binary is read through the file-device mailbox ('1' opens
// the file and answers its first 512-byte block, '2' the next one); the flash
// loader writes the flash image at offsets from its start, the battery-backed
// loader the load area of bbu_image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/control_utilities.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/reset.h"
#include "executive/periodic_service.h"
#include "executive/startup.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/language_boot.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"
#include "transfer/software_update.h"

namespace {

constexpr int16_t check_row_y[3] = {2, 16, 30};
constexpr int16_t mark_x = 130;

void mark(window_rec* w, int16_t row, const char* letter) { draw_window_text(w, mark_x, check_row_y[row], letter, 1); }

void text_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// A clean mailbox block, the name on the input line and a posted-state
// client, as every open of the binary starts.
void prepare_open(const char* name) {
  std::memset(file_device_mailbox + mbox::data, '0', 512);
  set_mailbox_command(0);
  clear_input_line();
  const size_t n = std::strlen(name);
  std::memcpy(input_line, name, n);
  input_line_length = int16_t(n);
  set_reply_code(0);
  disk_busy = -1;
  disk_block_pos = 0;
}

// Posts command and waits for the board's reply (no time-out, as the board
// answers every block; RESET ends the wait as a failed reply).
int16_t post_and_wait(char command) {
  disk_command_char = command;
  post_disk_command();
  while (file_server_reply_code.load(std::memory_order_acquire) == 0) {
    if (reset_abort_word.load()) return 0;
    wait_pause_hw();
  }
  disk_block_pos = 0;
  return file_server_reply_code.load(std::memory_order_acquire);
}

// The binary named to the board in its form, then opened: the open's reply.
int16_t open_binary() {
  if (file_board_version_major > 9)
    resolve_device_file_name(1);
  else
    set_device_file_name();
  return post_and_wait('1');
}

// The first occurrence of word starting at a position from..99 of the block.
int32_t find_text(const char* block, int32_t from, const char* word) {
  const size_t n = std::strlen(word);
  for (int32_t i = from; i < 100; ++i)
    if (std::memcmp(block + i, word, n) == 0) return i;
  return -1;
}

// In 64 bits: a file server reports a file of 2 GB or more as the largest
// int32, which rounded up in 32 bits would wrap below zero and pass the fit
// check.
int64_t whole_blocks(int32_t size) { return (int64_t(size) + 511) / 512 * 512; }

}  // namespace

// --- the check ---

int16_t identify_binary_block(const char* block, char (&text)[64]) {
  const int32_t rom = find_text(block, 0, "CF ROM ");
  const int32_t ver = rom < 0 ? -1 : find_text(block, rom + 7, "VER ");
  if (rom < 0) {
    std::strcpy(text, "INVALID CNC BINARY SIGNATURE!");
    return binary_invalid;
  }
  if (ver < 0) {
    std::strcpy(text, "VERSION NOT FOUND!");
    return binary_invalid;
  }
  char version[9] = {};
  std::memcpy(version, block + ver + 4, 8);
  const char* kind = version[0] == 'M' ? "MILL" : version[0] == 'L' ? "LATHE" : version[0] == 'B' ? "DUAL" : nullptr;
  if (!kind) {
    std::strcpy(text, "UNKNOWN VERSION");
    return binary_invalid;
  }
  format_string(text, "FOUND %s VERSION %s", kind, static_cast<const char*>(version));
  return version[0] == 'M' ? binary_mill : version[0] == 'L' ? binary_lathe : binary_dual;
}

int16_t check_binary_file(const char* name, int32_t* size) {
  *size = 0;
  prepare_open(name);
  if (name[0] == 0) return binary_file_error;
  // Sound form: the typed name is one component of the source device's
  // folder before it joins a path.
  if (check_outside_name(name, int16_t(std::strlen(name))) != 0) {
    show_message("FILE NAME INVALID", 0);
    clear_input_line();
    return binary_file_error;
  }
  if (check_file_name(name) != 0) {
    clear_input_line();
    return binary_file_error;
  }
  if (file_board_version_major > 9) {
    resolve_device_file_name(1);
    directory_entry_rec entry{};
    // The size from the directory entry bounds the load address.
    if (read_directory_entry(&entry) == 1) *size = std::atoi(entry.size);
  } else {
    set_device_file_name();
    if (file_board_version_major >= 7) {
      char entry_name[sizeof(directory_entry_rec::name)];
      read_directory_name(entry_name);
    }
  }
  const int16_t reply = post_and_wait('1');
  if (reply <= 0) {
    char text[96];
    format_string(text, "FILE ERROR: %s", get_device_error_text(reply));
    draw_window_field_text(&updater_window, 5, 270, text, 400, FIELD_CENTRE);
    clear_input_line();
    return binary_file_error;
  }
  if (*size <= 0) std::memcpy(size, file_device_mailbox + mbox::file_size, 4);
  mark(&requirements_window, 1, "C");
  copy_mailbox_text();
  char text[64];
  const int16_t result = identify_binary_block(token_text_buffer, text);
  if (result == binary_invalid && std::strcmp(text, "UNKNOWN VERSION") == 0) mark(&requirements_window, 2, "U");
  if (result != binary_invalid) draw_updater_status(48);
  draw_window_field_text(&updater_window, 30, 270, text, 300, 0);
  clear_input_line();
  return result;
}

int16_t binary_fits(int16_t flash, int32_t offset, int32_t size) {
  if (offset < 0 || size < 0) return -1;
  const int64_t end = int64_t(offset) + whole_blocks(size);
  if (flash) return end <= int64_t(get_flash_end()) ? 0 : -1;
  const int64_t limit = std::min<int64_t>(int64_t(offset) + update_bbu_clear_size, bbu_image_size);
  return end <= limit ? 0 : -1;
}

// --- the loaders ---

// Reads the binary block by block and hands each block to write (with the
// block's offset). 0 when every block was written; 1 when a block failed;
// -1 when the open failed (its reply in open_reply). Each reply is tested
// before its block is written: the end reply (-1) writes nothing, 255 marks
// the last block.
template <typename W>
static int16_t load_blocks(const char* name, int32_t offset, int16_t spin_col, int16_t* open_reply, W write) {
  prepare_open(name);
  draw_busy_spinner(spin_col, 20);
  *open_reply = 0;
  if (name[0] == 0 || name[0] == ' ') return 1;  // no name: nothing loaded
  int16_t reply = open_binary();
  *open_reply = reply;
  if (reply <= 0) return -1;
  for (;;) {
    copy_mailbox_text();
    if (write(offset) != 0) return 1;
    draw_busy_spinner(spin_col, 20);
    if (reply == 255) return 0;
    reply = post_and_wait('2');
    take_file_reply();
    if (reply == -1) return 0;
    if (reply <= 0) return 1;
    offset += 512;
    draw_busy_spinner(spin_col, 20);
  }
}

// The failure texts of a load and the wait for CANCEL; the failures (0 or 1).
static int16_t finish_load(int16_t result, int16_t open_reply, int16_t col, int16_t row, const char* format) {
  if (result == 0) return 0;
  if (result < 0) {
    char text[32];
    format_string(text, format, int32_t(open_reply));
    text_at(col, row, text);
  }
  draw_window_field_text(&updater_window, 30, 300, "BINARY LOAD FAILED, CYCLE POWER", 400, 0);
  while (wait_key() != KCANCEL) {
  }
  return 1;
}

int16_t load_binary_to_flash(int32_t sector, int32_t page_limit, const char* name) {
  const int32_t sector_size = int32_t(get_flash_sector_size() ? get_flash_sector_size() : 0x20000);
  set_flash_load_position(sector * sector_size);
  // The flash holds one page here: a block past its end is refused and fails
  // the load rather than wrapping to the start of the flash.
  int16_t open_reply;
  const int16_t result = load_blocks(name, get_flash_load_position(), 30, &open_reply, [page_limit](int32_t offset) {
    set_flash_load_position(offset);
    const bool inside = int64_t(offset) + 512 <= int64_t(page_limit);
    const int ok = inside ? write_flash(uint32_t(offset), token_text_buffer, 512) : -1;
    mark(&status_window, 0, ok == 0 ? "C" : "I");
    return ok;
  });
  return finish_load(result, open_reply, 15, 25, "FAILED :%d");
}

int16_t load_binary_to_bbu(int32_t offset, const char* name) {
  int16_t open_reply;
  const int16_t result = load_blocks(name, offset, 13, &open_reply, [](int32_t at) {
    if (at < 0 || int64_t(at) + 512 > int64_t(bbu_image_size)) return -1;
    copy_block(bbu_image + at, 512, reinterpret_cast<const uint8_t*>(token_text_buffer));
    return 0;
  });
  if (result == 0) mark(&status_window, 1, "L");
  return finish_load(result, open_reply, 40, 20, "FAILED %d");
}

void clear_bbu_load_area(int32_t offset) {
  if (offset < 0 || uint32_t(offset) >= bbu_image_size) return;
  const uint32_t end = std::min<uint32_t>(uint32_t(offset) + update_bbu_clear_size, bbu_image_size);
  std::memset(bbu_image + offset, 0, end - uint32_t(offset));
}

void copy_block(uint8_t* destination, int32_t count, const uint8_t* source) {
  if (count > 0) std::memcpy(destination, source, size_t(count));
}

// --- source device ---

static int16_t select_source_device(int16_t key, bool show);

int16_t wait_source_device_key(int16_t service) {
  int16_t key;
  for (;;) {
    key = pop_key();
    if (key == 0) key = poll_online_monitor();
    if (key != 0) break;
    if (service) run_periodic_service();
    wait_pause_hw();
  }
  return select_source_device(key, service != 0 && updater_state == updater_source);
}

static int16_t select_source_device(int16_t key, bool show) {
  if (file_board_version_major <= 9 && file_board_type != 4) return key;
  int16_t device;
  const char* text;
  switch (key) {
    case 'F':
      device = DEVICE_FLOPPY;
      text = "FLOPPY SELECTED";
      break;
    case 'H':
      device = DEVICE_HARD_DRIVE;
      text = "HARD DRIVE SELECTED";
      break;
    case 'U':
    case 'Z':
      device = DEVICE_USB;
      text = "USB SELECTED";
      break;
    case 'N':
      device = DEVICE_NET_SHARE;
      text = "NETSHARE SELECTED";
      break;
    case KRESET:
      current_key = KRESET;
      reset_control();
      return KRESET;
    default: return 0;
  }
  if (show) draw_window_field_text(&updater_window, 29, 165, text, 400, 0);
  // The board mounts the USB drive ('p') or the network share ('o'); the
  // requests that follow name their files by full paths.
  if (device == DEVICE_USB || device == DEVICE_NET_SHARE) {
    set_mailbox_command(device == DEVICE_USB ? 'p' : 'o');
    const int32_t start = tick_count.load();  // a busy wait: the main loop stands meanwhile
    while (tick_count.load() - start < 250) wait_pause_hw();
  }
  file_transfer_state.destination_device = uint8_t(device);
  file_transfer_state.destination_directory[0] = 0;
  file_transfer_state.work_directory[0] = 0;
  return key;
}

// --- services ---

static int16_t next_count(int16_t n) { return int16_t(n >= 100 ? 1 : n + 1); }
void count_update_write_error() { update_write_errors = next_count(update_write_errors); }
void count_update_read_error() { update_read_errors = next_count(update_read_errors); }
int16_t get_update_write_errors() { return update_write_errors; }
int16_t get_update_read_errors() { return update_read_errors; }

int16_t wait_key_timeout() {
  const int32_t start = tick_count.load();
  for (;;) {
    int16_t key = pop_key();
    if (key == 0) key = poll_online_monitor();
    if (key != 0) return int16_t(key & 0xFF);
    if (tick_count.load() - start >= 5000) return 0;
    run_periodic_service();
    wait_pause_hw();
  }
}

int16_t take_input_text(char* out) {
  const int16_t length = input_line_length < 0 ? 0 : input_line_length;
  const int16_t kept = length < update_text_size ? length : int16_t(update_text_size - 1);
  std::memcpy(out, input_line, size_t(kept));
  out[kept] = 0;
  clear_input_line();
  return length;
}

int32_t parse_hex_address(const char* text) {
  const size_t n = std::strlen(text);
  // Sound form: more digits than 32 bits hold give -1 rather than wrapping.
  if (n == 0 || n > 8) return -1;
  uint32_t value = 0, weight = 1;
  for (size_t i = n; i-- > 0; weight <<= 4) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = uint32_t(c - 'A' + 10);
    else if (c == ' ')
      digit = 0;
    else
      return -1;
    value += digit * weight;
  }
  return int32_t(value);
}

void resume_after_update() {
  const int16_t state = get_update_load_state();
  if (state == update_load_initialise_reload || state == update_load_initialise)
    auto_initialize_model();
  else if (state == update_loading)
    reload_autosave_files();
}

void show_update_complete() {
  init_graphics(read_board_flag_hw());
  draw_startup_logo();
  window_rec* w = &update_complete_window;
  create_window(w, "STEP 3 OF 3: UPDATE COMPLETE", WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 0, 400, 80, 250, 50);
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
  draw_window(w, 1);
  draw_window_field_text(w, 5, 10, "Please Cycle Power", 200, FIELD_CENTRE);
  // Until the power is cycled: the host's restart (taken when the key queue
  // is polled) or its exit ends the thread here; keys are left unread.
  for (;;) {
    key_waiting();
    wait_pause_hw();
  }
}
