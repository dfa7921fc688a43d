// XMODEM: the sender that the RS-232 writers fill and the receiver that the
// RS-232 readers empty, both polled by their callers' loops on the CNC thread.
// The receiver holds its answer to a packet until the reader has emptied a
// half of xmodem_buffer, which is how a slow consumer throttles the sender.
#include "transfer/xmodem.h"

#include <cstdio>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/rs232.h"

uint8_t xmodem_buffer[256];
std::atomic<uint16_t> transfer_status_word;
int16_t xm_tx_length;
uint8_t xm_tx_block;
int16_t xm_tx_last;
int32_t xm_tx_packets;
uint8_t xm_tx_state;
int16_t xm_tx_retries;
int32_t xm_tx_deadline;
int16_t xm_tx_heard;
uint8_t xm_rx_state;
uint8_t xm_rx_expected;
uint8_t xm_rx_last_good;
uint8_t xm_rx_block;
uint8_t xm_rx_checksum;
int16_t xm_rx_error;
int16_t xm_rx_repeat;
int16_t xm_rx_write;
int16_t xm_rx_end;
int16_t xm_rx_next_half;
int32_t xm_rx_packets;
int16_t xm_rx_can_count;
int32_t xm_rx_timeout;
int16_t xm_read_a;
int16_t xm_read_b;
int16_t xm_rx_cancelled;
int16_t xm_rx_naks;
int16_t xm_rx_heard;
uint8_t xm_count_under[xm_count_under_size];
int16_t xm_count_saved;
int16_t xm_count_x, xm_count_y, xm_count_width, xm_count_height;

namespace {

constexpr uint16_t low_byte = 0xFF;

// Sets the low (XMODEM) byte of the status word; DNC's bit stays as it is.
void set_low_bits(uint16_t bits) {
  transfer_status_word.fetch_and(uint16_t(~low_byte));
  transfer_status_word.fetch_or(bits);
}
bool status_bit(uint16_t bit) { return (transfer_status_word.load() & bit) != 0; }

// A protocol byte, retried while the line is busy as the writers do; -1 when
// a key ended the wait.
int16_t send_protocol_byte(uint8_t byte) { return send_byte_retrying(byte); }

// Sends the packet in xmodem_buffer[0..127], padded with Ctrl-Z when short.
int16_t send_packet() {
  if (xm_tx_length < xmodem_packet_size) {
    for (int16_t i = xm_tx_length; i < xmodem_packet_size; ++i) xmodem_buffer[i] = CTRL_Z;
    xm_tx_last = -1;
  }
  uint8_t sum = 0;
  for (int16_t i = 0; i < xmodem_packet_size; ++i) sum = uint8_t(sum + xmodem_buffer[i]);
  if (send_protocol_byte(XMODEM_SOH) || send_protocol_byte(xm_tx_block) || send_protocol_byte(uint8_t(~xm_tx_block)))
    return -1;
  for (int16_t i = 0; i < xmodem_packet_size; ++i)
    if (send_protocol_byte(xmodem_buffer[i])) return -1;
  if (send_protocol_byte(sum)) return -1;
  xm_tx_state = 2;
  xm_tx_deadline = tick_count.load() + xmodem_answer_wait_seconds * ticks_per_second;
  return 1;
}

// Three CAN, to a peer that sent something since the open: to nobody they
// would wait on the line and end the next transfer's peer at its start.
void send_cancel_if_heard(int16_t heard) {
  if (!heard) return;
  for (int i = 0; i < 3; ++i) send_byte_rs232(XMODEM_CAN);
}

// One failed try of the sender; at the limit the receiver is told with three
// CAN and the line leaves raw mode, so the port is ready for the next transfer.
int16_t count_send_retry() {
  if (++xm_tx_retries < xmodem_retry_limit) return 1;
  send_cancel_if_heard(xm_tx_heard);
  set_serial_raw_mode_hw(0);
  return -1;
}

bool deadline_passed(int32_t deadline) { return tick_count.load() - deadline > 0; }

// The end of a send that went through: the line leaves raw mode at every end
// of a send, so the port is ready for the next transfer.
int16_t end_send() {
  set_serial_raw_mode_hw(0);
  return 0;
}

// EOT, after the last packet's ACK (or at once when the text filled its last
// packet exactly); its answer is awaited in state 3.
int16_t send_end_of_transfer() {
  clear_xmodem_block_count();
  if (send_protocol_byte(XMODEM_EOT)) return -1;
  xm_tx_state = 3;
  xm_tx_deadline = tick_count.load() + xmodem_answer_wait_seconds * ticks_per_second;
  return 1;
}

// State 3: the answer to EOT. A receiver may lose the EOT (one that drops its
// waiting input right after it answers a packet loses an EOT sent at once)
// and then asks again with NAK after its own time-out: EOT goes again, up to
// the retry limit, and the send fails there with three CAN. Its ACK ends the
// send; so does a silence of xmodem_answer_wait_seconds, since a receiver
// that took the EOT may close its line before its ACK is read, and one that
// lost it would have asked again within that time. Other bytes are ignored.
int16_t take_end_answer() {
  if (!serial_bytes_waiting()) return deadline_passed(xm_tx_deadline) ? end_send() : int16_t(1);
  const uint8_t b = read_serial_byte();
  if (b == XMODEM_ACK) return end_send();
  if (b != XMODEM_NAK) return 1;
  if (count_send_retry() < 0) return -1;
  if (send_protocol_byte(XMODEM_EOT)) return -1;
  xm_tx_deadline = tick_count.load() + xmodem_answer_wait_seconds * ticks_per_second;
  return 1;
}

// The receiver's answer to the packet just judged (state 5 good, 9 bad).
// -1 when the sender is given up: once a packet came, xmodem_retry_limit
// refusals in a row (a packet out of step, bad packets, a silent sender)
// end the transfer instead of asking for ever.
int16_t answer_packet() {
  if (status_bit(XM_A_FREE) || status_bit(XM_B_FREE)) {
    if (xm_rx_state == 5) {
      xm_rx_naks = 0;
    } else if (xm_rx_packets > 0 && ++xm_rx_naks >= xmodem_retry_limit) {
      return -1;
    }
    send_byte_rs232(xm_rx_state == 5 ? XMODEM_ACK : XMODEM_NAK);
    xm_rx_state = 4;
  } else {
    flush_serial_input();  // both halves full: the sender repeats the packet later
  }
  xm_rx_expected = uint8_t(xm_rx_last_good + 1);
  xm_rx_timeout = tick_count.load() + ticks_per_second;
  xm_rx_error = 0;
  return 0;
}

// The packet's data goes to the next half; a repeated packet goes nowhere.
void begin_packet_data() {
  xm_rx_state = 0;
  if (xm_rx_repeat) {
    xm_rx_write = 0;
    xm_rx_end = xmodem_packet_size;
    return;
  }
  if (xm_rx_next_half == 1) {
    xm_rx_write = 0;
    xm_rx_end = 128;
    transfer_status_word.fetch_and(uint16_t(~XM_A_FREE));
  } else {
    xm_rx_write = 128;
    xm_rx_end = 256;
    transfer_status_word.fetch_and(uint16_t(~XM_B_FREE));
  }
}

void end_packet_data(uint8_t sum) {
  if (sum != xm_rx_checksum) {
    xm_rx_state = 9;
    return;
  }
  if (xm_rx_repeat) {  // the sender missed our ACK: acknowledged again, data dropped
    xm_rx_state = 5;
    return;
  }
  if (xm_rx_next_half == 1) {
    transfer_status_word.fetch_or(XM_A_FULL);
    xm_read_a = 0;
    xm_rx_next_half = 2;
  } else {
    transfer_status_word.fetch_or(XM_B_FULL);
    xm_read_b = 128;
    xm_rx_next_half = 1;
  }
  ++xm_rx_last_good;
  ++xm_rx_packets;
  show_xmodem_block_count(xm_rx_packets);
  xm_rx_state = 5;
}

// One received byte by the receiver's state; the step's result.
int16_t take_received_byte(uint8_t b) {
  switch (xm_rx_state) {
    case 4:  // between packets: SOH, CAN or EOT
      if (xm_rx_error) break;
      if (b == XMODEM_SOH) {
        xm_rx_state = 1;
        xm_rx_checksum = 0;
        xm_rx_error = 0;
        xm_rx_repeat = 0;
      } else if (b == XMODEM_CAN) {
        if (++xm_rx_can_count >= 3) return -1;
      } else if (b == XMODEM_EOT) {
        send_byte_rs232(XMODEM_ACK);
        xm_rx_state = 255;
        return 4;
      }
      break;
    case 1:  // block number
      xm_rx_block = b;
      if (b != xm_rx_expected) {
        if (b == xm_rx_last_good && xm_rx_packets > 0) xm_rx_repeat = -1;
        else xm_rx_error = -1;
      }
      xm_rx_state = 2;
      break;
    case 2:  // its complement
      if (b != uint8_t(~xm_rx_block) || xm_rx_error) {
        xm_rx_error = -1;
        xm_rx_state = 4;  // the rest is skipped until the time-out answers NAK
      } else {
        begin_packet_data();
      }
      break;
    case 0:  // data
      xm_rx_checksum = uint8_t(xm_rx_checksum + b);
      if (!xm_rx_repeat) xmodem_buffer[xm_rx_write] = b;
      if (++xm_rx_write >= xm_rx_end) xm_rx_state = 3;
      break;
    case 3:  // checksum
      end_packet_data(b);
      break;
    default:  // 255: ended after EOT
      break;
  }
  return 5;
}

// The reader has stopped taking characters but the transfer went well: the
// packets still coming are acknowledged and dropped, and the EOT after them
// is answered (take_received_byte), so the sender ends with success. Ends at
// the EOT, three CAN, a waiting key, or two seconds without a byte.
void finish_receive() {
  constexpr int32_t quiet_pause_limit = 2000;  // pauses of about 1 ms each
  int32_t quiet = 0;
  while (xm_rx_state != 255 && quiet < quiet_pause_limit && !key_waiting()) {
    // Every half counts as read: what still comes is not wanted.
    set_low_bits(XM_READ_FROM_A | XM_A_FREE | XM_B_FREE);
    if (xm_rx_state == 5 || xm_rx_state == 9) {
      if (answer_packet() < 0) return;
      continue;
    }
    if (!serial_bytes_waiting()) {
      // A packet cut off is refused after the time-out, as while reading.
      if (tick_count.load() - xm_rx_timeout > 0) xm_rx_state = 9;
      ++quiet;
      wait_pause_hw();
      continue;
    }
    quiet = 0;
    const uint8_t b = read_serial_byte();
    xm_rx_heard = -1;
    xm_rx_timeout = tick_count.load() + ticks_per_second;
    if (take_received_byte(b) < 0) return;
  }
}

}  // namespace

// --- sender ---

int16_t xmodem_send(int16_t op) {
  if (op == 0) {
    xm_tx_length = 0;
    xm_tx_last = 0;
    set_serial_raw_mode_hw(255);
    xm_tx_state = 1;
    flush_serial_input();
    xm_tx_packets = 0;
    xm_tx_retries = 0;
    xm_tx_heard = 0;
    xm_tx_deadline = tick_count.load() + xmodem_start_wait_seconds * ticks_per_second;
    show_message(get_message_text(MESSAGE_SENDING), 1);
    return 0;
  }
  if (op < 0) {
    clear_xmodem_block_count();
    send_cancel_if_heard(xm_tx_heard);
    set_serial_raw_mode_hw(0);
    return 0;
  }
  if (xm_tx_state == 3) return take_end_answer();
  if (xm_tx_state == 1 || xm_tx_state == 2) {
    if (!serial_bytes_waiting()) {
      if (!deadline_passed(xm_tx_deadline)) return 1;
      // A silent receiver: the first NAK is awaited again, a packet goes again.
      if (xm_tx_state == 1) {
        xm_tx_deadline = tick_count.load() + xmodem_start_wait_seconds * ticks_per_second;
      } else {
        xm_tx_last = 0;
        xm_tx_state = 0;
      }
      return count_send_retry();
    }
    const uint8_t b = read_serial_byte();
    xm_tx_heard = -1;
    if (xm_tx_state == 2 && b == XMODEM_ACK) {
      xm_tx_retries = 0;
      if (xm_tx_last) return send_end_of_transfer();
      ++xm_tx_block;
      ++xm_tx_packets;
      show_xmodem_block_count(xm_tx_packets);
      xm_tx_length = 0;
      xm_tx_state = 0;
      return 0;
    }
    if (xm_tx_state == 2 && b == XMODEM_NAK) {
      xm_tx_last = 0;
      xm_tx_state = 0;
      return count_send_retry();
    }
    if (xm_tx_state == 1 && b == XMODEM_NAK) {
      xm_tx_state = 0;
      xm_tx_block = 1;
      return 1;
    }
    // Before the first NAK any other answer ('C': the receiver asks for
    // CRC, which this sender does not give) is a failed try; later ones are
    // ignored.
    if (xm_tx_state == 1) {
      xm_tx_deadline = tick_count.load() + xmodem_start_wait_seconds * ticks_per_second;
      return count_send_retry();
    }
    return 1;
  }
  if (xm_tx_length == 0) return send_end_of_transfer();
  return send_packet();
}

int16_t xmodem_flush_packet() {
  int16_t r;
  while ((r = xmodem_send(1)) > 0) {
    if (key_waiting()) {
      xmodem_send(-1);
      return -1;
    }
    wait_pause_hw();
  }
  return r < 0 ? -1 : 0;
}

int16_t xmodem_put_char(char ch) {
  // Sound form: a packet that could not go out takes no more characters.
  if (xm_tx_length >= xmodem_packet_size) return -1;
  xmodem_buffer[xm_tx_length++] = uint8_t(ch);
  if (xm_tx_length < xmodem_packet_size) return 0;
  return xmodem_flush_packet() == -1 ? -1 : 0;
}

// --- receiver ---

int16_t xmodem_receive(int16_t op) {
  if (op == 0) {
    xm_rx_can_count = 0;
    xm_rx_last_good = 0;
    xm_rx_expected = 1;
    xm_rx_packets = 0;
    xm_rx_cancelled = 0;
    xm_rx_heard = 0;
    xm_rx_naks = 0;
    xm_rx_error = 0;
    xm_rx_repeat = 0;
    set_serial_raw_mode_hw(255);
    xm_rx_state = 9;
    xm_rx_next_half = 1;
    xm_read_a = 0;
    xm_read_b = 128;
    set_low_bits(XM_READ_FROM_A | XM_A_FREE | XM_B_FREE);
    return 0;
  }
  if (op == -2 && xm_rx_packets > 0) finish_receive();
  if (op < 0) {
    // Only the sender's EOT ends a transfer well: a text that ended before
    // it (its '%' or a Ctrl-Z of the padding) may still be cut.
    const int16_t ended_well = xm_rx_state == 255 ? int16_t(0) : int16_t(-1);
    clear_xmodem_block_count();
    if (xm_rx_state != 255) send_cancel_if_heard(xm_rx_heard);
    set_serial_raw_mode_hw(0);
    transfer_status_word.fetch_or(XM_READ_FROM_A | XM_A_FREE | XM_B_FREE);
    return op == -2 ? ended_well : int16_t(0);
  }
  if (xm_rx_state == 5 || xm_rx_state == 9) return answer_packet();
  if (!serial_bytes_waiting()) {
    // Sound form: a transfer ended by EOT stays ended.
    if (xm_rx_state != 255 && tick_count.load() - xm_rx_timeout > 0) xm_rx_state = 9;
    return 0;
  }
  const uint8_t b = read_serial_byte();
  xm_rx_heard = -1;
  xm_rx_timeout = tick_count.load() + ticks_per_second;
  return take_received_byte(b);
}

int16_t serial_rx_ready() {
  if (get_setting(SETTING_SYNCHRONIZATION) != 3) return serial_bytes_waiting() ? -1 : 0;
  int16_t r;
  while ((r = xmodem_receive(1)) == 5) {
  }
  if (r < 0) {
    xm_rx_cancelled = -1;
    xmodem_receive(-1);
    return 0;
  }
  if (status_bit(XM_READ_FROM_A)) return status_bit(XM_A_FULL) && xm_read_a < 128 ? -1 : 0;
  return status_bit(XM_B_FULL) && xm_read_b < 256 ? -1 : 0;
}

bool xmodem_receive_drained() {
  if (xm_rx_state != 255) return false;
  if (status_bit(XM_READ_FROM_A)) return !(status_bit(XM_A_FULL) && xm_read_a < 128);
  return !(status_bit(XM_B_FULL) && xm_read_b < 256);
}

uint8_t serial_rx_byte() {
  if (get_setting(SETTING_SYNCHRONIZATION) != 3) return read_serial_byte();
  if (status_bit(XM_READ_FROM_A)) {
    const uint8_t b = xmodem_buffer[xm_read_a++];
    if (xm_read_a >= 128) {
      transfer_status_word.fetch_and(uint16_t(~(XM_A_FULL | 0x0F)));
      transfer_status_word.fetch_or(XM_A_FREE | XM_A_USED_UP);
    }
    return b;
  }
  const uint8_t b = xmodem_buffer[xm_read_b++];
  if (xm_read_b >= 256) {
    transfer_status_word.fetch_and(uint16_t(~(XM_B_FULL | 0x0F)));
    transfer_status_word.fetch_or(XM_B_FREE | XM_READ_FROM_A);
  }
  return b;
}

void format_xmodem_block_count(int32_t n, char* out, int size) {
  std::snprintf(out, size_t(size), "%5ld", long(n > 99999 ? n - 99999 : n));
}

void show_xmodem_block_count(int32_t n) {
  if (operating_mode == MODE_DNC) return;
  char text[16];
  format_xmodem_block_count(n, text, sizeof text);
  const int16_t row = int16_t(get_screen_metric(4) - 2);
  if (!xm_count_saved) {
    // What lies under the counter (the message window's edge and the
    // screen between the windows) is kept for the transfer's end.
    const int16_t columns = get_screen_metric(3), rows = get_screen_metric(4);
    xm_count_width = int16_t(columns > 0 ? get_screen_metric(1) / columns * 5 : 0);
    xm_count_height = int16_t(rows > 0 ? get_screen_metric(2) / rows : 0);
    xm_count_x = int16_t(columns > 0 ? get_screen_metric(1) / columns * 10 : 0);
    xm_count_y = int16_t(rows > 0 ? xm_count_height * row : 0);
    if (xm_count_width * xm_count_height <= xm_count_under_size) {
      for (int16_t y = 0; y < xm_count_height; ++y)
        for (int16_t x = 0; x < xm_count_width; ++x)
          xm_count_under[y * xm_count_width + x] = get_pixel(int16_t(xm_count_x + x), int16_t(xm_count_y + y));
      xm_count_saved = 1;
    }
  }
  goto_text_cell(10, row);
  put_text(text);
}

void clear_xmodem_block_count() {
  if (!xm_count_saved) return;
  xm_count_saved = 0;
  // Blanks take the count off the screen's text, then the pixels under it
  // come back.
  goto_text_cell(10, int16_t(get_screen_metric(4) - 2));
  put_text("     ");
  const uint8_t before = get_foreground();
  for (int16_t y = 0; y < xm_count_height; ++y)
    for (int16_t x = 0; x < xm_count_width; ++x) {
      set_foreground(xm_count_under[y * xm_count_width + x]);
      set_pixel(int16_t(xm_count_x + x), int16_t(xm_count_y + y));
    }
  set_foreground(before);
}

void reset_xmodem_words() {
  for (uint8_t& b : xmodem_buffer) b = 0;
  transfer_status_word.store(0);
  xm_tx_length = 0;
  xm_tx_block = 0;
  xm_tx_last = 0;
  xm_tx_packets = 0;
  xm_tx_state = 0;
  xm_tx_retries = 0;
  xm_tx_deadline = 0;
  xm_tx_heard = 0;
  xm_rx_state = 0;
  xm_rx_expected = 0;
  xm_rx_last_good = 0;
  xm_rx_block = 0;
  xm_rx_checksum = 0;
  xm_rx_error = 0;
  xm_rx_repeat = 0;
  xm_rx_write = 0;
  xm_rx_end = 0;
  xm_rx_next_half = 0;
  xm_rx_packets = 0;
  xm_rx_can_count = 0;
  xm_rx_timeout = 0;
  xm_read_a = 0;
  xm_read_b = 0;
  xm_rx_cancelled = 0;
  xm_rx_naks = 0;
  xm_rx_heard = 0;
  xm_count_saved = 0;
  for (uint8_t& b : xm_count_under) b = 0;
  xm_count_x = xm_count_y = xm_count_width = xm_count_height = 0;
}
