// RS-232 port set-up, sending on port 2 and the line input of the receivers.
// Everything runs on the CNC thread; the send loops read RESET's abort word,
// which the UI thread sets when it queues RESET.
#include "transfer/rs232.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/devices/keypad_link.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "program/detokenizer.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/xmodem.h"

rs232_port_rec rs232_port;
int32_t serial_bytes_sent;
int32_t serial_busy_retries;
int32_t serial_busy_thousands;
int32_t serial_send_failures;
int32_t serial_sends_given_up;
int16_t send_abort_flag;
int16_t serial_rx_flow;
int16_t serial_rx_aborted;
int16_t serial_rx_reset_deferred;
int16_t serial_rx_reset;
int16_t serial_rx_eob;
int32_t spinner_next_tick;
int16_t spinner_index;

namespace {

constexpr int16_t busy_count_before_waiting = 1000;  // busy answers before "WAITING..." shows
constexpr int32_t xon_repeat_ticks = 250;           // DC CODES: XON again after 5 s without data
constexpr int32_t spinner_ticks = 25;
constexpr int32_t loopback_echo_ticks = 50;         // the port test waits this long for each echo

uint8_t flow_code(int32_t protocol) {
  if (protocol == 0) return 1;
  if (protocol == 1) return 0x30;
  return 0;
}

void renew_settings_check_word() { table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum()); }

// Port 2 from settings 11, 12, 13, 14 and 37; false when one is out of range.
bool build_transfer_port(rs232_port_rec* r) {
  const int32_t baud = get_setting(SETTING_BAUD_RATE), stop = get_setting(SETTING_STOP_BIT),
                protocol = get_setting(SETTING_SYNCHRONIZATION), parity = get_setting(SETTING_PARITY_SELECT),
                data = get_setting(SETTING_RS232_DATA_BITS);
  if (baud < 0 || baud > 12 || stop < 0 || stop > 1 || protocol < 0 || protocol > 3 || parity < 0 ||
      parity > 3 || data < 0 || data > 1)
    return false;
  *r = rs232_port_rec{2, serial_baud_table[baud], serial_parity_codes[parity], uint8_t(data + 2),
                      uint8_t(stop ? 15 : 7), flow_code(protocol)};
  return true;
}

// Port 1 from settings 54 and 50: always 7 data bits, even parity, one stop bit.
bool build_aux_port(rs232_port_rec* r) {
  const int32_t baud = get_setting(SETTING_AUX_AXIS_BAUD_RATE), sync = get_setting(SETTING_AUX_AXIS_SYNC);
  if (baud < 0 || baud > 11 || sync < 0 || sync > 3) return false;
  *r = rs232_port_rec{1, serial_baud_table[baud], 0, 2, 7, flow_code(sync)};
  return true;
}

// The line's statistics words count on past their largest value by
// wrapping to the smallest, as a 32-bit counter does: they are cleared only
// at power-up, and a long session's byte count passes 2^31 (a signed
// overflow before).
static void count_up(int32_t& counter) { counter = int32_t(uint32_t(counter) + 1u); }

void count_busy_retry() {
  count_up(serial_busy_retries);
  if (serial_busy_retries >= 1000) {
    serial_busy_retries = 0;
    count_up(serial_busy_thousands);
  }
}

}  // namespace

int16_t configure_serial_ports() {
  rs232_port = rs232_port_rec{};
  if (!build_transfer_port(&rs232_port)) {
    set_setting(SETTING_BAUD_RATE, 9);  // 9600 baud
    set_setting(SETTING_STOP_BIT, 0);
    set_setting(SETTING_SYNCHRONIZATION, 0);
    set_setting(SETTING_PARITY_SELECT, 0);
    set_setting(SETTING_RS232_DATA_BITS, 0);
    post_alarm(ALARM_SETTING_CRC);
    renew_settings_check_word();
    build_transfer_port(&rs232_port);
  }
  send_abort_flag = 0;
  rs232_port.port = 2;
  configure_serial_port_hw(&rs232_port);

  rs232_port = rs232_port_rec{};
  if (!build_aux_port(&rs232_port)) {
    set_setting(SETTING_AUX_AXIS_BAUD_RATE, 7);  // 4800 baud
    set_setting(SETTING_AUX_AXIS_SYNC, 0);
    post_alarm(ALARM_SETTING_CRC);
    renew_settings_check_word();
    build_aux_port(&rs232_port);
  }
  // The keypad link's device 3 has the auxiliary port to itself.
  if (!keypad_link_devices[3]) {
    rs232_port.port = 1;
    configure_serial_port_hw(&rs232_port);
  }
  return 0;
}

int16_t send_byte_rs232(uint8_t byte) {
  int16_t r;
  while ((r = write_serial_byte_hw(2, byte)) == 1) {
    if (send_abort_flag == -1) {
      count_up(serial_sends_given_up);
      return 1;
    }
    if (reset_abort_word.load()) {
      send_abort_flag = -1;
      count_up(serial_sends_given_up);
      return 1;
    }
    count_busy_retry();
    wait_pause_hw();  // the line drains at its own pace
  }
  if (r != 0) {
    count_up(serial_send_failures);
  } else {
    send_abort_flag = 0;
    count_up(serial_bytes_sent);
  }
  return r;
}

int16_t send_byte_retrying(uint8_t byte) {
  int16_t busy = 0;
  bool waiting_shown = false;
  int16_t r;
  while ((r = send_byte_rs232(byte)) != 0 && !key_waiting()) {
    if (++busy > busy_count_before_waiting && monitor_unlock_count != MONITOR_UNLOCKED) {
      show_message(get_message_text(MESSAGE_WAITING), 1);
      waiting_shown = true;
      busy = 0;
    }
  }
  if (waiting_shown) show_message(get_message_text(MESSAGE_SENDING), 1);
  return r == 0 ? 0 : -1;
}

int16_t put_transfer_char(int32_t protocol, char ch) {
  if (protocol == 3) return xmodem_put_char(ch);
  send_byte_retrying(uint8_t(ch));
  return key_waiting() ? -1 : 0;
}

int16_t send_text_rs232(const char* text) {
  const int32_t protocol = get_setting(SETTING_SYNCHRONIZATION);
  for (const char* p = text; *p && !key_waiting(); ++p) {
    // Sound form: a character that failed fails the text, with or without a key.
    if (put_transfer_char(protocol, *p) != 0) return -1;
  }
  return key_waiting() ? -1 : 0;
}

int16_t serial_bytes_waiting() { return int16_t(get_serial_status_hw(2) != 0); }
uint8_t read_serial_byte() { return uint8_t(read_serial_byte_hw(2)); }
int16_t get_serial_error_bits() { return get_serial_errors_hw(2); }

int16_t flush_serial_input() {
  while (serial_bytes_waiting()) read_serial_byte();
  return 0;
}

int16_t check_serial_errors(int16_t bits) {
  static constexpr struct { int16_t bit, alarm; } rows[] = {
      {0x100, ALARM_RS232_BUFFER_OVERFLOW}, {0x10, ALARM_RS232_OVERRUN}, {0x20, ALARM_RS232_PARITY_ERROR},
      {0x40, ALARM_RS232_FRAMING_ERROR},    {0x80, ALARM_RS232_BREAK},
  };
  int16_t result = 0;
  for (const auto& r : rows) {
    if (bits & r.bit) {
      post_alarm(r.alarm);
      result = -1;
    }
  }
  return result;
}

// --- line input ---

namespace {

// Mode 0: a new receive.
int16_t start_receive() {
  serial_rx_flow = 0;
  serial_rx_aborted = 0;
  serial_rx_reset = 0;
  serial_rx_eob = int16_t(get_setting(SETTING_EOB_PATTERN));
  flush_serial_input();
  const int32_t protocol = get_setting(SETTING_SYNCHRONIZATION);
  if (protocol == 2) {
    send_byte_rs232(XON);
    serial_rx_flow = 2;
  } else if (protocol == 3) {
    xmodem_receive(0);
    serial_rx_flow = 3;
  }
  if (operating_mode != MODE_DNC) show_message(get_message_text(MESSAGE_WAITING_FOR_DATA), 1);
  return 0;
}

// Waits for a character or a key; DC CODES repeats XON while the peer is quiet.
// False when a key ended the wait (or the XMODEM sender cancelled).
bool wait_for_character() {
  int32_t since = tick_count.load();
  for (;;) {
    if (key_waiting()) return false;
    if (serial_rx_ready()) return true;
    // Sound form: a receive the sender cancelled, or ended with its EOT
    // before the text did, ends instead of waiting for a key.
    if (serial_rx_flow == 3 && (xm_rx_cancelled || xmodem_receive_drained())) return false;
    if (serial_rx_flow == 2 && tick_count.load() - since >= xon_repeat_ticks) {
      send_byte_rs232(XON);
      since = tick_count.load();
    }
    wait_pause_hw();
  }
}

void step_spinner() {
  const int32_t now = tick_count.load();
  if (now - spinner_next_tick < 0) return;
  static constexpr char marks[] = "-\\|/";
  char text[48];
  format_string(text, "%s  %c", get_message_text(MESSAGE_LOADING), marks[spinner_index]);
  show_message(text, 1);
  spinner_index = int16_t((spinner_index + 1) & 3);
  spinner_next_tick = now + spinner_ticks;
}

char swap_cr_lf(char c) { return c == '\n' ? '\r' : c == '\r' ? '\n' : c; }

// Mode 1: one line into token_text_buffer.
int16_t receive_line(int16_t state) {
  char* line = token_text_buffer;
  int16_t length = 0;
  bool in_comment = false, percent_seen = false, ended = false;
  char previous = ' ';
  while (!ended && length < line_text_limit) {
    if (!wait_for_character()) {
      if (key_waiting() && pop_key() == KRESET) {
        if (serial_rx_reset_deferred) serial_rx_reset = -1;
        else reset_control();
      }
      serial_rx_aborted = -1;
      return -1;
    }
    char c = char(serial_rx_byte() & 0x7F);
    step_spinner();
    if (c == '%' && !in_comment) {
      line[length++] = '%';
      if (state > 0) {
        line[length++] = '\n';
        break;
      }
      percent_seen = true;
    } else if (state > 0) {
      if (c > ' ') {
        if (in_comment) {
          if (c == ')') in_comment = false;
          line[length++] = c;
        } else {
          if (c == '(') in_comment = true;
          line[length++] = c == ';' ? ' ' : c > 0x60 ? char(c - 0x20) : c;
        }
      } else if (c == '\t') {
        line[length++] = ' ';
      } else if (c == ' ') {
        if (previous != ' ') line[length++] = ' ';
      } else {
        if (serial_rx_eob == 3) c = swap_cr_lf(c);
        if (c == char(CTRL_Z)) {
          line[length++] = '%';
          line[length++] = '\n';
          ended = true;
        } else if (c == '\n') {
          line[length++] = '\n';
          ended = true;
        }
      }
    } else {
      if (serial_rx_eob == 3) c = swap_cr_lf(c);
      if (c == '\n' || c == ';') {
        ended = true;
      } else if (c == char(CTRL_Z)) {
        post_alarm(ALARM_RS232_UNEXPECTED_END);
        serial_rx_aborted = -1;
        return -1;
      }
    }
    previous = c;
  }
  line[length] = 0;
  if ((state > 0 || percent_seen) && check_serial_errors(get_serial_error_bits())) {
    serial_rx_aborted = -1;
    return -1;
  }
  return length;
}

// Modes 2 and 3: the end of a receive. An XMODEM transfer whose text
// ended is finished first: only the sender's EOT makes it whole, so the
// message tells what the end found.
int16_t end_receive(int16_t mode) {
  if (serial_rx_flow == 3) {
    if (serial_rx_aborted) xmodem_receive(-1);
    else if (xmodem_receive(-2) != 0) serial_rx_aborted = -1;
  }
  if (mode == 2)
    show_message(get_message_text(serial_rx_aborted ? MESSAGE_RS232_ABORT : MESSAGE_SERIAL_RECEIVE_DONE), 0);
  if (serial_rx_flow == 2) send_byte_rs232(XOFF);
  serial_rx_flow = 0;
  return 0;
}

}  // namespace

int16_t serial_receive_line(int16_t mode, int16_t state) {
  if (mode == 0) return start_receive();
  if (mode == 1) return receive_line(state);
  return end_receive(mode);
}

void test_serial_loopback() {
  show_message("TESTING SERIAL", 1);
  configure_serial_ports();
  flush_serial_input();
  bool passed = true;
  for (char letter = 'A'; letter < 'Z' && passed; ++letter) {
    send_byte_rs232(uint8_t(letter));
    const int32_t start = tick_count.load();
    while (!serial_bytes_waiting() && tick_count.load() - start < loopback_echo_ticks) wait_pause_hw();
    passed = read_serial_byte() == uint8_t(letter);
  }
  show_message(passed ? "SERIAL PASSED" : "SERIAL FAILED", 0);
  current_key = 0;
}

void reset_rs232_words() {
  rs232_port = rs232_port_rec{};
  serial_bytes_sent = 0;
  serial_busy_retries = 0;
  serial_busy_thousands = 0;
  serial_send_failures = 0;
  serial_sends_given_up = 0;
  send_abort_flag = 0;
  serial_rx_flow = 0;
  serial_rx_aborted = 0;
  serial_rx_reset_deferred = 0;
  serial_rx_reset = 0;
  serial_rx_eob = 0;
  spinner_next_tick = 0;
  spinner_index = 0;
}
