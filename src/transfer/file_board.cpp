// File-server board detection: at power-up the board's type and version come
// from the boot-info record's cache, or the board is asked ('8', then 'Y'
// when it wants); later queries renew the "FV" text, the identification text
// is read with 'E', and '[' probes whether the server answers at all. The
// waits are counted in ticks and end early on RESET. CNC thread.
#include "transfer/file_board.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "emulator/file_server.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "executive/mode_words.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "transfer/boot_info.h"
#include "transfer/file_mailbox.h"
#include "transfer/network_settings.h"

uint8_t file_board_type;
uint8_t file_board_version_major;
uint8_t file_board_version_minor;
char file_board_version_text[8];
char file_server_id_text[board_version_text_size];
int16_t board_version_refresh;
char bios_string[bios_string_size];

namespace {

constexpr int32_t version_query_ticks = 100;
constexpr int32_t type_query_ticks = 250;        // detection: 'Y' retries after the network block
constexpr int32_t format_query_ticks = 4100;     // format_board_version: 'Y' retries
constexpr int32_t network_wait_ticks = 3500;     // detection: no answer to '8', wait for the block
constexpr int32_t redetect_wait_ticks = 3000;
constexpr int32_t bios_wait_ticks = 30;
constexpr int32_t probe_delay_ticks = 150;
constexpr int32_t probe_wait_ticks = 200;
constexpr int bios_copy_limit = 22;

constexpr const char* detection_text = "VIDEO BOARD AUTO DETECTION IN PROCESS. PLEASE WAIT";

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

void wait_pause() {
  cnc_pass_boundary();
  wait_pause_hw();
}

void wait_ticks(int32_t ticks) {
  const int32_t t0 = now();
  while (now() - t0 < ticks) wait_pause();
}

void clear_reply_word() { file_server_reply_code.store(0, std::memory_order_release); }

void format_version_text(uint8_t major, uint8_t minor) {
  std::snprintf(file_board_version_text, sizeof file_board_version_text, "%1d.%02d", int(major), int(minor));
}

void store_identity_in_boot_info() {
  boot_info_rec* b = get_boot_info();
  b->board_type = file_board_type;
  b->board_major = file_board_version_major;
  b->board_minor = file_board_version_minor;
}

// A changed board class is news to the operator; the LIST PROG display is
// drawn again for it.
void note_board_class(bool new_class) {
  if (!new_class) return;
  show_message("NEW VIDEO BOARD", 0);
  if (get_operating_mode() == MODE_LIST_PROG) {
    clear_text_viewport();
    clear_viewport();
    restart_screen(80);
  }
}

int16_t message_row() { return int16_t(get_screen_metric(4) - 4); }

}  // namespace

int16_t query_board_version(uint8_t* major, uint8_t* minor) {
  const int16_t reply = post_and_wait_ticks('8', version_query_ticks);
  if (reply == 0) return 0;
  *major = uint8_t((reply >> 4) & 15);
  *minor = uint8_t(reply & 15);
  clear_reply_word();
  return reply == disk_reply_version ? 2 : 1;
}

void query_board_type_version() {
  int16_t reply = post_and_wait_ticks('8', version_query_ticks);
  if (reply == 0) return;
  clear_reply_word();
  if (reply != disk_reply_version) {
    file_board_type = file_board_version_major = file_board_version_minor = 0;
    return;
  }
  reply = post_and_wait_ticks('Y', version_query_ticks);
  if (reply == 0) {
    file_board_type = 0;
    file_board_version_major = 2;
    file_board_version_minor = 14;
    return;
  }
  file_board_type = file_device_mailbox[mbox::board_id];
  file_board_version_major = file_device_mailbox[mbox::board_id + 1];
  file_board_version_minor = file_device_mailbox[mbox::board_id + 2];
  clear_reply_word();
}

void detect_file_board() {
  boot_info_rec* b = get_boot_info();
  // 1. Before the screen is up the server is probed; afterwards a cache that
  // an update or another board may have made stale is dropped.
  if (current_graphics_driver == nullptr) {
    probe_file_server();
  } else if (b->board_type > 2 || is_update_load_pending()) {
    b->board_type = b->board_major = b->board_minor = 0;
  }
  // 2-4.
  file_board_type = file_board_version_major = file_board_version_minor = 0;
  file_board_version_text[0] = 0;
  if (b->board_major > 9) network_ready = 1;
  const bool forced = get_update_load_state() != 0;
  if (b->board_major == 0 || forced) {
    // 5. Ask the board.
    goto_text_cell(0, message_row());
    put_text(detection_text);
    uint8_t major = 0, minor = 0;
    if (query_board_version(&major, &minor) == 0) {
      network_reply_deadline = now() + network_wait_ticks;
      int32_t last_dot = now();
      while (!network_ready && now() - network_reply_deadline < 0) {
        read_network_settings_reply();
        if (now() - last_dot >= version_query_ticks) {
          put_text(".");
          last_dot = now();
        }
        wait_pause();
      }
    }
    if (network_ready) {
      const int32_t t0 = now();
      while (file_board_version_major == 0 && now() - t0 < type_query_ticks) {
        query_board_type_version();
        wait_pause();
      }
    } else {
      switch (query_board_version(&major, &minor)) {
        case 1:
          file_board_type = 0;
          file_board_version_major = major;
          file_board_version_minor = minor;
          break;
        case 2:
          query_board_type_version();
          break;
        default:
          break;
      }
    }
    store_identity_in_boot_info();
  } else {
    // 6. The cached identity.
    file_board_type = b->board_type;
    file_board_version_major = b->board_major;
    file_board_version_minor = b->board_minor;
  }
  // 7-9.
  format_version_text(file_board_version_major, file_board_version_minor);
  if (b->board_major > 8) set_file_server_ready(1);
  char blanks[73];
  std::memset(blanks, ' ', 72);
  blanks[72] = 0;
  goto_text_cell(0, message_row());
  put_text(blanks);
}

char* format_board_version(char* out) {
  file_board_version_text[0] = 0;
  std::snprintf(out, board_version_text_size, "       ");
  uint8_t major = 0, minor = 0;
  switch (query_board_version(&major, &minor)) {
    case 1:
      format_version_text(major, minor);
      file_board_type = 1;
      file_board_version_major = major;
      file_board_version_minor = minor;
      break;
    case 2: {
      file_board_version_major = 0;
      const int32_t t0 = now();
      while (file_board_version_major == 0 && now() - t0 < format_query_ticks) {
        query_board_type_version();
        wait_pause();
      }
      break;
    }
    default:
      break;
  }
  if (file_board_type == 0) {
    std::snprintf(out, board_version_text_size, "FV ERR");
    return out;
  }
  const int type = file_board_type, major_v = file_board_version_major, minor_v = file_board_version_minor;
  if (minor_v <= 9)
    std::snprintf(out, board_version_text_size, "FV %d %3d.00%d", type, major_v, minor_v);
  else if (minor_v <= 99)
    std::snprintf(out, board_version_text_size, "FV %d %3d.0%d", type, major_v, minor_v);
  else
    std::snprintf(out, board_version_text_size, "FV %d %3d.%d", type, major_v, minor_v);
  store_identity_in_boot_info();
  const int16_t ready = get_file_server_ready();
  if (file_board_version_major >= 7) {
    note_board_class(ready == 0);
    set_file_server_ready(1);
  } else {
    note_board_class(ready == 1);
    set_file_server_ready(0);
  }
  return out;
}

void redetect_file_board(char* out) {
  file_board_type = file_board_version_major = file_board_version_minor = 0;
  std::snprintf(out, board_version_text_size, "       ");
  const int32_t t0 = now();
  while (network_ready == 0 && now() - t0 < redetect_wait_ticks) {
    read_network_settings_reply();
    wait_pause();
  }
  format_board_version(out);
}

void read_board_bios_string() {
  set_mailbox_command('E');
  wait_ticks(bios_wait_ticks);
  // Sound form: the text is read only after the server has shown that it
  // finished the request (its answer to '[' comes after it), so a slow
  // server is never read half-written; '[' follows only once 'E' was taken.
  const int32_t t0 = now();
  while (mailbox_command() != 0 && now() - t0 < probe_wait_ticks) wait_pause();
  if (mailbox_command() == 0) post_and_wait_ticks('[', probe_wait_ticks);
  const uint32_t from = file_board_version_major >= 10 ? mbox::text : mbox::data;
  int n = 0;
  bool version_mark = false;  // an R followed by a digit was seen: the next blank ends the text
  for (int i = 0; i < bios_string_size - 1 && n < bios_copy_limit; ++i) {
    const char c = char(file_device_mailbox[from + uint32_t(i)]);
    if (c == 0 || c == '\n' || (c == ' ' && version_mark)) break;
    if (c >= '0' && c <= '9' && n > 0 && bios_string[n - 1] == 'R') version_mark = true;
    bios_string[n++] = c;
  }
  bios_string[n] = 0;
}

void probe_file_server() {
  wait_ticks(probe_delay_ticks);
  if (post_and_wait_ticks('[', probe_wait_ticks) != disk_reply_alive) {
    show_message("USB TIMEOUT", 0);
    return;
  }
  network_ready = 1;
  format_board_version(file_server_id_text);
  board_version_refresh = 0;
}

void reset_file_board_words() {
  file_board_type = 0;
  file_board_version_major = 0;
  file_board_version_minor = 0;
  file_board_version_text[0] = 0;
  file_server_id_text[0] = 0;
  board_version_refresh = 0;
  bios_string[0] = 0;
}
