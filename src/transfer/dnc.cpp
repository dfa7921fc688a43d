// The DNC ring and its reader (CNC thread; check_dnc_buffer_space also on the
// hardware-emulation thread): characters from RS-232 or a disk file are
// collected into lines, each line is tokenised into one block at the write
// position, and the writer wraps to the ring start once the block in
// execution has moved far enough on. See dnc.h for the ring's form.
#include "transfer/dnc.h"

#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/subprogram_calls.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_read.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_mailbox.h"
#include "transfer/program_texts.h"
#include "transfer/rs232.h"
#include "transfer/xmodem.h"

std::atomic<int32_t> dnc_ring_start;
std::atomic<int32_t> dnc_ring_size;
std::atomic<int32_t> dnc_write_pos;
std::atomic<int32_t> dnc_wrap_pos;
std::atomic<int32_t> dnc_exec_pos;
std::atomic<int32_t> dnc_keep_pos;
std::atomic<int16_t> dnc_state;
int16_t dnc_block_wait;
int16_t dnc_line_length;
int16_t dnc_line_held;
int32_t dnc_xon_tick;
int32_t dnc_program_number;

namespace {

constexpr uint8_t start_block[6] = {'@', 4, ';', 4, 0, 0};  // an empty block and the end mark
constexpr uint8_t ctrl_z = 0x1A;
constexpr uint8_t xon = 0x11;

// The end of the program area: the ring may use everything up to it.
constexpr int32_t program_area_end = int32_t(bbu_area_last) + 1 - int32_t(bbu::program_memory);

void set_full(bool full) {
  if (full) transfer_status_word.fetch_or(dnc_ring_full_bit);
  else transfer_status_word.fetch_and(uint16_t(~dnc_ring_full_bit));
}

// A character from the DNC source: -1 ready, 0 nothing yet, 1 the disk read ended.
int16_t dnc_char_ready() {
  if (disk_dnc_active) return disk_block_ready();
  return serial_rx_ready() ? int16_t(-1) : int16_t(0);
}

int16_t dnc_read_char() {
  if (disk_dnc_active) return disk_read_char();
  return serial_rx_byte();
}

// A collected line that names a program (O and up to five digits, after
// blanks) makes that number the DNC program's, which the motion trace names
// the ring's blocks by (the ring lies outside every stored program).
void note_dnc_program_number(int16_t count) {
  int16_t i = 0;
  while (i < count && token_text_buffer[i] == ' ') ++i;
  if (i >= count || token_text_buffer[i] != 'O') return;
  int32_t number = 0;
  int16_t digits = 0;
  for (++i; i < count && token_text_buffer[i] >= '0' && token_text_buffer[i] <= '9'; ++i, ++digits) {
    if (digits == 5) return;
    number = number * 10 + (token_text_buffer[i] - '0');
  }
  if (digits > 0) dnc_program_number = number;
}

// Ends the receiver: mode 2 of the line reader of the source.
void end_dnc_receiver() {
  if (disk_dnc_active) disk_receive_line(2, 0);
  else serial_receive_line(2, 0);
}

}  // namespace

void start_dnc() {
  // 1-2. An empty ring: the start block stays until the first block overwrites it.
  const int32_t start = memory_used_end;
  dnc_ring_start = start;
  dnc_write_pos = start;
  dnc_wrap_pos = start;
  dnc_exec_pos = start;
  dnc_keep_pos = start;
  for (int i = 0; i < 6; ++i) program_memory[start + i] = start_block[i];
  // The run position the execution reset takes next is the ring's start, as
  // the pane sets it on every drawing.
  edit_position = start;
  // 3. Up to the end of the program area (the reserve of ordinary programs included).
  dnc_ring_size = program_area_end - start;
  // 4.
  dnc_line_length = 0;
  dnc_line_held = 0;
  dnc_program_number = -1;
  transfer_status_word.fetch_and(uint16_t(0x00FF));
  // 5. The receiver (opens XMODEM or sends XON).
  if (disk_dnc_active) disk_receive_line(0, 0);
  else serial_receive_line(0, 0);
  // 6.
  dnc_state = 0;
  dnc_xon_tick = tick_count.load();
  disk_dnc_active = 0;
}

int16_t poll_dnc_input() {
  // While the ring is full the reader looks again each pass: the executor's
  // last check may have come before the run position it frees was published.
  if (transfer_status_word.load() & dnc_ring_full_bit) check_dnc_buffer_space();
  // A line that found no room waits for the executor to free some.
  if (dnc_line_held) {
    if (transfer_status_word.load() & dnc_ring_full_bit) return 0;
    dnc_line_held = 0;
    store_dnc_line();
    return 0;
  }
  const int16_t ready = dnc_char_ready();
  // DC CODES: XON every 5 s while nothing arrives and the ring is empty.
  if (ready == 0 && !disk_dnc_active && get_setting(SETTING_SYNCHRONIZATION) == 2 &&
      tick_count.load() - dnc_xon_tick >= dnc_xon_ticks && dnc_write_pos.load() == dnc_ring_start.load()) {
    send_byte_rs232(xon);
    dnc_xon_tick = tick_count.load();
  }
  if (ready == 1) {
    // Sound form: a disk file that ends before its closing '%' ends the run
    // as Ctrl-Z does instead of being polled for ever.
    disk_dnc_active = 0;
    if (dnc_state == 1) {
      dnc_state = 2;
      post_alarm(ALARM_RS232_UNEXPECTED_END);
      return -1;
    }
    return 0;
  }
  const bool swap_eob = get_setting(SETTING_EOB_PATTERN) == 3;
  while (dnc_char_ready() == -1 && (transfer_status_word.load() & 0xFF00) == 0) {
    int16_t c = int16_t(dnc_read_char() & 0x7F);
    if (c >= 'a' && c <= 'z') c = int16_t(c - 32);
    if (swap_eob) c = c == '\n' ? int16_t('\r') : c == '\r' ? int16_t('\n') : c;
    if (c == '%') {
      if (dnc_state == 0) {
        dnc_state = 1;
        show_message(get_message_text(MESSAGE_DNC_PROG_READY), 0);
      } else if (dnc_state == 1) {
        dnc_state = 2;
        end_dnc_receiver();
        show_message(get_message_text(MESSAGE_DNC_END_FOUND), 0);
      }
      continue;
    }
    if (dnc_state != 1) continue;
    if (c >= ' ' && c <= ']') {
      if (dnc_line_length >= line_text_limit) {
        post_alarm(ALARM_RS232_BUFFER_OVERFLOW);
        return 0;
      }
      token_text_buffer[dnc_line_length++] = char(c);
    } else if (c == ctrl_z) {
      dnc_state = 2;
      post_alarm(ALARM_RS232_UNEXPECTED_END);
      return -1;
    } else if (c == '\n') {
      store_dnc_line();
      return 0;
    }
  }
  return 0;
}

void store_dnc_line() {
  // Sound form: the room is checked again before the write, so that a full
  // bit the executor cleared from older positions cannot let a block run
  // into the blocks still needed; the line then waits.
  check_dnc_buffer_space();
  if (transfer_status_word.load() & dnc_ring_full_bit) {
    dnc_line_held = -1;
    return;
  }
  // 1. The line with its ';' and NUL, tokenised.
  // The ';' ends the stored block (store_received_block writes it), so the
  // tokeniser takes the text without it.
  const int16_t count = dnc_line_length;
  token_text_buffer[count] = 0;
  note_dnc_program_number(count);
  const int16_t items = tokenize_block_text(count);
  // 2. Stored only while no alarm is active.
  if (alarm_count == 0)
    dnc_write_pos = store_received_block(dnc_write_pos.load(), count, items < 0 ? items : int16_t(items + 4));
  // 3. The room left, the end mark, a new line.
  check_dnc_buffer_space();
  const int32_t w = dnc_write_pos.load();
  program_memory[w] = 0;
  program_memory[w + 1] = 0;
  dnc_line_length = 0;
  screen_restart_flag = -1;
  // 4. Line errors of port 2.
  if (!disk_dnc_active) check_serial_errors(get_serial_error_bits());
}

void set_dnc_exec_pos(int32_t pos) {
  // A position in memory counts only while a program there was called from
  // the ring; any other one (the program shown before DNC started) leaves
  // the ring's position as it is.
  if (pos < dnc_ring_start.load() && call_stack_depth == 0) return;
  dnc_exec_pos = pos;
  // The oldest block needed: the return position of the first call level
  // while a memory subprogram called from the ring runs; then the block before it.
  int32_t needed = pos;
  if (needed < dnc_ring_start.load() && call_stack_depth > 0) needed = call_stack[0].return_position;
  if (needed >= dnc_ring_start.load()) needed = previous_dnc_block(needed);
  dnc_keep_pos = needed;
}

void check_dnc_buffer_space(int16_t from_executor) {
  const int32_t start = dnc_ring_start.load();
  const int32_t needed = dnc_keep_pos.load();
  const int32_t w = dnc_write_pos.load();
  // An empty ring (the writer on the needed block itself) counts as the
  // writer being after it: the first block then always finds room.
  if (w >= needed) {
    if (w + line_text_limit > start + dnc_ring_size.load()) {
      if (needed - start > line_text_limit) {
        // Only the reader moves its write position.
        if (from_executor) return;
        program_memory[w] = dnc_wrap_mark;
        dnc_wrap_pos = w;
        dnc_write_pos = start;
        set_full(false);
      } else {
        set_full(true);
      }
    } else {
      set_full(false);
    }
  } else {
    set_full(w + line_text_limit > needed);
  }
}

int32_t previous_dnc_block(int32_t pos) {
  const int32_t start = dnc_ring_start.load();
  if (pos == start) {
    const int32_t wrap = dnc_wrap_pos.load();
    if (program_memory[wrap] == dnc_wrap_mark && wrap > start) return wrap - program_memory[wrap - 1];
    return pos;
  }
  if (pos > start) {
    const int32_t before = pos - program_memory[pos - 1];
    if (before < start || program_memory[before] != '@') {
      show_message(get_message_text(MESSAGE_SYSTEM_ERROR), 0);
      post_alarm(ALARM_PROG_DATA_STRUCT_ERROR);
      return pos;
    }
    return before;
  }
  // A program in memory before the ring.
  if (pos < 2 || program_memory[pos - 2] != ';') return pos;
  const int32_t before = pos - program_memory[pos - 1];
  if (before < 0 || program_memory[before] != '@') return pos;
  return before;
}

int16_t dnc_receiving() { return dnc_state == 1 ? int16_t(-1) : int16_t(0); }

void reset_dnc_words() {
  dnc_ring_start = 0;
  dnc_ring_size = 0;
  dnc_write_pos = 0;
  dnc_wrap_pos = 0;
  dnc_exec_pos = 0;
  dnc_keep_pos = 0;
  dnc_state = 0;
  dnc_block_wait = 0;
  dnc_line_length = 0;
  dnc_line_held = 0;
  dnc_xon_tick = 0;
  dnc_program_number = -1;
}
