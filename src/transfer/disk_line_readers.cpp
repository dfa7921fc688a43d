// The disk line readers: the open device file, block by block from the file
// server (disk_block_ready, disk_read_char), cut into the lines that the
// program loader, the table readers and the parameter receive parser take
// from token_text_buffer. RESET while a block is awaited ends the read and
// runs the RESET key's action. CNC thread.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/host.h"
#include "emulator/file_server.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/key_codes.h"
#include "executive/reset.h"
#include "program/detokenizer.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_read.h"
#include "transfer/disk_transfer.h"

int32_t disk_received_bytes;
int16_t disk_receive_error;
int16_t disk_receive_reset;
int16_t disk_reset_action_deferred;

namespace {

constexpr char ctrl_z = 26;
constexpr int16_t filtered_line_size = 512;  // token_text_buffer bytes the filtered reader clears and fills

// States of disk_read_filtered_line, kept from line to line of one read.
struct filtered_read_rec {
  int16_t first_percent;   // the first '%' of the text was seen
  int16_t second_percent;  // and the second
  int16_t dropping;        // inside a comment being dropped
  int16_t opened;          // '(' counted
  int16_t closed;          // ')' counted
  int16_t g47;             // 0, 1 after "G47", 2 inside the G47 engraving text
};
filtered_read_rec filtered;

bool operator_aborted() { return reset_abort_word.load(std::memory_order_relaxed) != 0; }

constexpr int32_t owed_reply_ticks = 50;  // how long the answer to the block asked for last is awaited

// A read ended while the server still owes the answer to the block asked
// for last: that answer is taken and dropped here, so it cannot pass for the
// answer to the next command (the device listing would fail on it).
void drop_owed_block_reply() {
  if (!disk_busy) return;
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  while (file_server_reply_code.load(std::memory_order_acquire) == 0 &&
         tick_count.load(std::memory_order_relaxed) - t0 < owed_reply_ticks) {
    cnc_pass_boundary();
    wait_pause_hw();
  }
  file_server_reply_code.store(0, std::memory_order_release);
  disk_busy = 0;
}

// The next character of the file, masked to 7 bits: the character, or -1
// when the transfer is over (end of file, error, or RESET, which also runs
// the RESET key's action unless the reader runs it itself).
int next_file_char() {
  for (;;) {
    const int16_t ready = disk_block_ready();
    if (ready == 1) return -1;
    if (ready == -1) {
      if (disk_received_bytes < INT32_MAX) ++disk_received_bytes;  // held: a file may pass 2 GiB
      return disk_read_char() & 0x7F;
    }
    if (operator_aborted()) {
      // The RESET key that set the abort word is taken with its action.
      for (int16_t key; (key = pop_key()) != 0;)
        if (key == KRESET) break;
      drop_owed_block_reply();
      disk_receive_reset = -1;
      if (!disk_reset_action_deferred) reset_control();
      return -1;
    }
    cnc_pass_boundary();
    wait_pause_hw();
  }
}

// A listing's date of the year 2000 written as "-100" before the closing ')'
// of its comment line (characters 27 to 30) is shown as "-00".
void mend_listing_year(int16_t* n) {
  if (*n < 31 || std::memcmp(token_text_buffer + 27, "-100", 4) != 0) return;
  std::memmove(token_text_buffer + 28, token_text_buffer + 29, size_t(*n - 29));
  --*n;
}

}  // namespace

int16_t wait_disk_open_reply() { return wait_disk_reply(); }

int16_t disk_receive_line(int16_t mode, int16_t filter) {
  if (mode == 0) {
    disk_receive_error = 0;
    disk_receive_reset = 0;
    show_message(get_message_text(MESSAGE_WAITING), 0);
    return 0;
  }
  if (mode != 1) {
    if (disk_receive_error == 0 && mode == 2) show_message(get_message_text(MESSAGE_DISK_DONE), 0);
    disk_dnc_active = 0;
    return 0;
  }
  const bool listing = disk_command_char == '3' || disk_command_char == '4';
  int16_t n = 0;
  bool in_comment = false;
  bool after_blank = true;  // a line's first character counts as following a blank
  while (n < line_text_limit) {
    int c = next_file_char();
    if (c < 0) {
      disk_receive_error = -1;
      return -1;
    }
    if (c == '%' && !in_comment) {
      if (filter > 0) {
        std::memcpy(token_text_buffer, "%\n", 2);
        n = 2;
        break;
      }
      token_text_buffer[n++] = '%';
      show_message(get_message_text(MESSAGE_LOADING), 0);
      continue;
    }
    if (filter <= 0) {
      // The leader before the first '%': only the '%' counts.
      if (c == '\n' || c == ';') break;
      if (c == ctrl_z) {
        post_alarm(ALARM_FILE_MARKER_MISSING);
        disk_dnc_active = 0;
        disk_receive_error = -1;
        return -1;
      }
      continue;
    }
    if (c > ' ') {
      if (!in_comment) {
        if (c == '(') in_comment = true;
        else if (c == ';') c = ' ';
        else if (c >= 'a' && c <= 'z') c -= 32;
      } else if (c == ')') {
        in_comment = false;
        if (listing) {
          mend_listing_year(&n);
          token_text_buffer[n++] = ')';
          token_text_buffer[n++] = '\n';
          break;
        }
      }
    }
    if (c == '\t') c = ' ';
    if (c == ' ') {
      if (after_blank && !listing) continue;
      token_text_buffer[n++] = ' ';
      after_blank = true;
      continue;
    }
    if (c == ctrl_z) {
      std::memcpy(token_text_buffer, "%\n", 2);
      n = 2;
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      token_text_buffer[n++] = '\n';
      break;
    }
    if (c < ' ') continue;
    token_text_buffer[n++] = char(c);
    after_blank = false;
  }
  token_text_buffer[n] = 0;
  return n;
}

int16_t disk_read_filtered_line(int16_t mode, int16_t flags) {
  int16_t result = 0;
  if (mode == 0) {
    if (flags & 0x20) show_message(get_message_text(MESSAGE_WAITING), 0);
    filtered = filtered_read_rec{};
  } else if (mode == 1) {
    std::memset(token_text_buffer, 0, filtered_line_size);
    int16_t n = 0;
    bool line_start = true;
    for (;;) {
      const int c = next_file_char();
      if (c < 0) return -1;
      if (line_start && c == '%') {
        if (filtered.first_percent) filtered.second_percent = 1;
        filtered.first_percent = 1;
      }
      line_start = c == '\n';
      if (c == 0) continue;  // the room after the file's end in its last block
      const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!filtered.first_percent && alphanumeric) return -1;  // the file does not start with '%'
      if ((flags & 8) && filtered.second_percent && c == '%') {
        token_text_buffer[n++] = '%';
        break;
      }
      if ((flags & 4) && !filtered.first_percent) continue;
      if (!(flags & 2)) {
        if (filtered.g47 == 1 && c == '(') {
          filtered.g47 = 2;
        } else if (filtered.g47 == 2 && c == ')') {
          filtered.g47 = 0;
        } else if (filtered.g47 != 2) {
          if (c == '(') {
            ++filtered.opened;
            filtered.dropping = 1;
            continue;
          }
          if (filtered.dropping) {
            if (c == ')') ++filtered.closed;
            if (filtered.opened <= filtered.closed) {
              filtered.dropping = 0;
              filtered.opened = filtered.closed = 0;
            }
            continue;
          }
        }
      }
      token_text_buffer[n++] = char(c);
      if (n >= 3 && filtered.g47 == 0 && std::memcmp(token_text_buffer + n - 3, "G47", 3) == 0) filtered.g47 = 1;
      if ((flags & 1) && c == '\n') break;
      if (n >= filtered_line_size - 1) break;  // the NUL after the line stays in the buffer
    }
    result = n;
  } else if (mode == 2) {
    if (flags & 0x20) show_message(get_message_text(MESSAGE_DISK_DONE), 0);
    disk_dnc_active = 0;
  }
  if ((flags & 0x40) && debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    const int16_t row = int16_t(get_screen_metric(4) - 4);
    goto_text_cell(0, row);
    put_text("                                        ");
    goto_text_cell(0, row);
    put_text(token_text_buffer);
  }
  if (flags & 0x10) wait_key();
  return result;
}

void reset_disk_read_words() {
  disk_received_bytes = 0;
  disk_receive_error = 0;
  disk_receive_reset = 0;
  disk_reset_action_deferred = 0;
  filtered = filtered_read_rec{};
}
