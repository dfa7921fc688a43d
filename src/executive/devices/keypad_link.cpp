// The keyboard-interface board link (CNC thread): start-up probe, byte
// output per link device, framing and escaping, the receive decoder, the
// board's handle frames, the periodic poll, the keypad signal and the two
// status lamps. On the host the emulated board answers the probe (presence
// 254, version 90) and never sends anything else; nothing calls the decoder,
// the poll or the stop, so board keys and frames never arrive.
#include "executive/devices/keypad_link.h"

#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/remote_jog.h"
#include "executive/switch_bits.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t keypad_link_mode = 1;
int16_t keypad_board_version;
int16_t keypad_signal;
int16_t keypad_switches_valid;
int16_t keypad_connected;
int16_t handle_over_link;
int32_t handle_pulse_slots[50];
int16_t handle_pulse_read_index;
uint8_t link_handle_axis_code;
uint8_t link_handle_step_code;
int16_t keypad_link_stopped;
int16_t keypad_link_starting;
rs232_port_rec keypad_port_settings;
keypad_poll_rec keypad_poll;
link_channel_rec link_channels[5];
link_decoder_rec link_decoder;
int16_t keypad_link_devices[5];
link_device_rec link_devices[4];
keypad_lamp_rec keypad_lamps[2];

// Board messages and answers.
inline constexpr uint8_t LINK_FRAME = 0xFD;      // opens and closes a frame
inline constexpr uint8_t LINK_ESCAPE = 0xFC;     // the next byte had its top bit cleared
inline constexpr uint8_t BOARD_PRESENCE = 246;   // presence query; the board answers 254
inline constexpr uint16_t BOARD_PRESENT = 254;
inline constexpr uint8_t BOARD_VERSION = 245;    // version query
inline constexpr uint8_t BOARD_FRAMED = 251;     // the board switches to framed traffic
inline constexpr uint8_t BOARD_END = 250;        // end of traffic
inline constexpr uint8_t CLASS_BOARD = 0x21, CLASS_PENDANT = 0x81;
inline constexpr uint8_t KIND_ACK = 0x01, KIND_TWO_KEYS = 0x22, KIND_KEY = 0x23, KIND_KEY_MESSAGE = 0x24,
                         KIND_LAMP = 0x31, KIND_STATUS = 0x72, KIND_BAUD = 0x83;
inline constexpr uint16_t NO_ANSWER = 0xFFFF;

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

// Short pause between the parts of the baud change.
static void link_pause() {
  for (int i = 0; i < 10; ++i) wait_pause_hw();
}

static void wait_link_ticks(int32_t ticks) {
  const int32_t t0 = now_tick();
  while (now_tick() - t0 < ticks) wait_pause_hw();
}

// A stopped start-up: the control goes no further, but the thread still ends
// for an exit (in the pause) or a restart (in the key poll).
[[noreturn]] static void halt_keypad_start() {
  for (;;) {
    poll_key_queue();
    for (int i = 0; i < 20; ++i) wait_pause_hw();
  }
}

// The start-up stops before the first screen pass, so the message line would
// never be drawn: the reason also goes into the text screen.
[[noreturn]] static void stop_keypad_start(int16_t message, bool on_message_line) {
  const char* text = get_message_text(message);
  if (on_message_line) show_message(text, 1);
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  put_text(text);
  halt_keypad_start();
}

static void configure_keypad_port(int32_t baud) {
  keypad_port_settings = rs232_port_rec{};
  keypad_port_settings.port = 0;
  keypad_port_settings.baud = baud;
  keypad_port_settings.parity = 16;
  keypad_port_settings.data_bits = 3;
  keypad_port_settings.stop_bits = 7;
  keypad_port_settings.flow = 0;
  configure_serial_port_hw(&keypad_port_settings);
}

// --- start-up ---

int16_t wait_link_frame(int16_t ticks) {
  int16_t count = -1;  // bytes since the opening 0xFD; -1 before it
  const int32_t t0 = now_tick();
  while (now_tick() - t0 < ticks) {
    poll_key_queue();  // a restart asked for meanwhile ends the thread here
    const int16_t key = pop_key_queue();
    if (!key) {
      wait_pause_hw();
      continue;
    }
    if (key == LINK_FRAME) {
      if (count > 0) return 0;
      count = 0;  // an opening byte, or a repeated one
    } else if (count >= 98) {
      count = -1;  // too long for the frame buffer: discarded
    } else if (count >= 0) {
      ++count;
    }
  }
  return 1;
}

uint16_t query_keypad(uint8_t byte) {
  // Mended: a key pressed during the start-up would otherwise be read as the
  // board's answer and stop the start-up at "KEYPAD NOT FOUND!" for good.
  clear_key_queue();
  for (int tries = 0; tries < 5; ++tries) {
    send_link_byte(0, byte);
    const int32_t t0 = now_tick();
    while (now_tick() - t0 < 25) {
      poll_key_queue();  // a restart asked for meanwhile ends the thread here
      const int16_t key = pop_key_queue();
      if (key) return uint16_t(key);
      wait_pause_hw();
    }
  }
  return NO_ANSWER;
}

void start_keypad_link() {
  // 1. clear the switch word, the signal and the RESET abort word
  keypad_switch_word.store(0);
  keypad_signal = 0;
  reset_abort_word.store(0);
  end_keypad_link_exchange_hw();
  keypad_link_starting = 1;
  // 2. receivers idle, pulse slots empty
  for (link_channel_rec& c : link_channels) c = {LINK_IDLE, 0, 0, 0, 0};
  for (int32_t& s : handle_pulse_slots) s = 0;
  // 3-4. devices, then the port at 9600 baud
  init_pendant_devices();
  configure_keypad_port(9600);

  // 5. a board already in framed traffic, or the probe
  int16_t version;
  if (wait_link_frame(20) == 0) {
    show_message(get_message_text(MESSAGE_GWELP2_MODE_FOUND), 0);
    keypad_link_starting = 0;
    keypad_link_mode = 2;
    version = 0;
  } else {
    if (query_keypad(BOARD_PRESENCE) != BOARD_PRESENT) stop_keypad_start(MESSAGE_KEYPAD_NOT_FOUND, false);
    keypad_link_starting = 0;
    const uint16_t answer = query_keypad(BOARD_VERSION);
    if (answer == NO_ANSWER) {
      post_alarm(ALARM_KEYBOARD_FAILURE);
      stop_keypad_start(MESSAGE_KEYPAD_NOT_FOUND, true);
    }
    version = int16_t(answer);
    if (version >= 104 && version <= 127) {
      keypad_link_mode = 1;
    } else if (version < 34 || version > 99) {
      stop_keypad_start(MESSAGE_BAD_GWELP_VERSION, true);
    } else {
      send_link_byte(0, BOARD_FRAMED);
      keypad_link_mode = 2;
      show_message(get_message_text(MESSAGE_IN_GWELP2_MODE), 0);
    }
  }
  keypad_board_version = version;
  keypad_switches_valid = -1;  // 6
  keypad_connected = -1;       // the board answered: its switches and home switch count

  // 7-8. link types; the board's handle frames from version 38 on
  keypad_link_devices[0] = 2;
  if (keypad_link_mode == 2) {
    keypad_link_devices[1] = 2;
    keypad_link_devices[2] = 0;
    link_channels[2].device = 1;
    link_channels[3].device = 0;
    if (version >= 38) handle_over_link = 1;
    if (handle_over_link || (common_switch_2() & CS2_DISABLE_JOG_TEST))
      controller_jog_test_word.fetch_or(0x8);
    else
      controller_jog_test_word.fetch_and(~0x8);
  }
  // 9. the board to 38400 baud
  if (version >= 38) {
    send_link_byte(0, LINK_FRAME);
    link_pause();
    send_link_byte(0, CLASS_BOARD);
    link_pause();
    send_link_byte(0, KIND_BAUD);
    send_link_byte(0, 0x26);
    send_link_byte(0, LINK_FRAME);
    link_pause();
    configure_keypad_port(38400);
  }
}

// --- signal codes ---

void set_keypad_signal(int16_t code) { keypad_signal = code; }

void set_keypad_signal_code(int16_t n) { keypad_signal = int16_t(n >= 1 && n <= 27 ? 100 + n : 105); }

// --- sending ---

int16_t send_link_byte(int16_t device, uint8_t byte) {
  if (device < 0 || device > 3) return 0;
  switch (keypad_link_devices[device]) {
    case 2: return write_keypad_link_byte_hw(byte);
    case 3: return write_aux_serial_byte_hw(byte);
    default: return 0;
  }
}

// A message byte from 0xF0 up goes as 0xFC and the byte with its top bit clear.
static void send_escaped(int16_t device, uint8_t byte) {
  if (byte >= 0xF0) {
    send_link_byte(device, LINK_ESCAPE);
    byte &= 0x7F;
  }
  send_link_byte(device, byte);
}

void start_link_frame(int16_t device) {
  send_link_byte(device, LINK_FRAME);
  send_link_byte(device, CLASS_PENDANT);
}

void end_link_frame(int16_t device, int16_t ticks) {
  send_link_byte(device, 0x00);
  send_link_byte(device, 0x00);
  send_link_byte(device, LINK_FRAME);
  link_devices[device].awaiting_ack = 1;
  link_devices[device].ack_countdown = ticks;
}

void send_keypad_message(uint8_t byte) {
  send_link_byte(0, LINK_FRAME);
  send_link_byte(0, CLASS_BOARD);
  send_link_byte(0, KIND_KEY_MESSAGE);
  send_escaped(0, byte);
  send_link_byte(0, LINK_FRAME);
}

// One lamp: sent only when its state or counts changed.
static void send_keypad_lamp(int16_t lamp, const beacon_lamp_rec& beacon) {
  const uint16_t state = uint16_t(beacon.mode > 2 ? 2 : beacon.mode < 0 ? 0 : beacon.mode);
  const uint16_t on = uint16_t(beacon.on_count), off = uint16_t(beacon.off_count);
  keypad_lamp_rec& sent = keypad_lamps[lamp];
  if (sent.state == state && sent.on_count == on && sent.off_count == off) return;
  sent = {state, on, off};
  send_link_byte(0, LINK_FRAME);
  send_link_byte(0, CLASS_BOARD);
  send_link_byte(0, KIND_LAMP);
  send_link_byte(0, lamp == 0 ? 4 : 2);
  if (state == 0) {
    send_link_byte(0, 0);
    send_link_byte(0, 0);
  } else if (state == 1) {
    send_link_byte(0, LINK_ESCAPE);  // 0xFF escaped
    send_link_byte(0, 0x7F);
    send_link_byte(0, 0);
  } else {
    send_link_byte(0, uint8_t(on & 0x7F));
    send_link_byte(0, uint8_t(off & 0x7F));
  }
  send_link_byte(0, LINK_FRAME);
}

void update_keypad_lamps() {
  if (keypad_link_mode != 2) return;
  send_keypad_lamp(0, green_beacon);
  send_keypad_lamp(1, red_beacon);
}

// --- receiving ---

// Takes the next received byte with its channel; in mode 1 a keypad-port byte
// is a key by itself (returned as 1 with *key set).
static int16_t next_link_byte(int16_t* key) {
  if (keypad_link_mode == 2 && keypad_link_byte_waiting_hw()) {
    link_decoder.byte = uint8_t(read_keypad_link_byte_hw());
    link_decoder.channel = 2;
    return 2;
  }
  if (keypad_link_devices[2] != 0 && (get_aux_serial_rx_count_hw(1) & 0x7FFF) != 0) {
    link_decoder.byte = uint8_t(read_aux_serial_byte_hw());
    link_decoder.channel = 3;
    return 2;
  }
  if (keypad_link_mode == 1 && keypad_link_byte_waiting_hw()) {
    *key = int16_t(read_keypad_link_byte_hw() & 0xFF);
    return 1;
  }
  return 0;
}

// A complete frame at its closing 0xFD.
static int16_t handle_link_frame(const link_channel_rec& c, int16_t* out) {
  link_device_rec& d = link_devices[link_decoder.device];
  switch (c.kind) {
    case KIND_ACK:
      d.awaiting_ack = 0;
      return 0;
    case KIND_KEY_MESSAGE: {
      const uint8_t first = d.rx[0];
      *out = first;
      if (first == 0xF0 || (first >= 0xF9 && first <= 0xFC)) {
        link_decoder.second_key_24 = 1;
        link_decoder.second_key[1] = d.rx[1];
      }
      return 1;
    }
    case KIND_STATUS:
      if (c.class_byte == CLASS_BOARD) return decode_link_handle_frame(out);
      if (c.class_byte == CLASS_PENDANT) return decode_pendant_status_frame(out);
      return 0;
    default:
      return 0;
  }
}

// A data byte of a frame in progress (state LINK_DATA); 1 with a key in *out.
static int16_t take_link_data(link_channel_rec& c, uint8_t b, int16_t* out) {
  link_device_rec& d = link_devices[link_decoder.device];
  auto store = [&d](uint8_t v) {
    if (d.rx_count < int16_t(sizeof d.rx)) d.rx[d.rx_count++] = v;
  };
  if (c.class_byte == CLASS_BOARD) {
    switch (c.kind) {
      case KIND_TWO_KEYS:
        *out = 240;
        link_decoder.second_key_22 = 1;
        link_decoder.second_key[0] = b;
        c.state = LINK_IDLE;
        return 1;
      case KIND_KEY:
        *out = b;
        c.state = LINK_IDLE;
        return 1;
      case KIND_KEY_MESSAGE:
        store(b);
        if (d.rx_count >= 2 || d.rx[0] < 0xF0 || d.rx[0] >= 0xFE) c.state = LINK_COMPLETE;
        return 0;
      case KIND_STATUS:
        store(b);
        if (d.rx_count >= 10) c.state = LINK_COMPLETE;
        return 0;
      default:
        c.state = LINK_IDLE;
        return 0;
    }
  }
  if (c.class_byte == CLASS_PENDANT && c.kind == KIND_STATUS) {
    store(b);
    if (d.rx_count >= 5) c.state = LINK_COMPLETE;
  }
  return 0;
}

static int16_t decode_link_byte(int16_t* out) {
  link_channel_rec& c = link_channels[link_decoder.channel];
  link_decoder.device = c.device;
  uint8_t b = link_decoder.byte;
  if (b == LINK_ESCAPE) {
    if (c.state != LINK_IDLE) c.escape = 1;
    return 0;
  }
  if (b == LINK_FRAME) {
    switch (c.state) {
      case LINK_IDLE: c.state = LINK_OPENED; return 0;
      case LINK_OPENED: return 0;  // repeated opening bytes
      case LINK_COMPLETE: {
        c.state = LINK_IDLE;
        return handle_link_frame(c, out);
      }
      default: c.state = LINK_IDLE; return 0;  // too short: dropped
    }
  }
  if (b >= 0xF0) {  // a control byte that fits no state drops the frame
    c.state = LINK_IDLE;
    c.escape = 0;
    return 0;
  }
  if (c.escape) {
    b ^= 0x80;
    c.escape = 0;
  }
  switch (c.state) {
    case LINK_OPENED:
      c.class_byte = b;
      c.state = LINK_CLASS;
      return 0;
    case LINK_CLASS:
      c.kind = b;
      if (b == KIND_ACK) {
        c.state = LINK_COMPLETE;
      } else {
        c.state = LINK_DATA;
        link_devices[link_decoder.device].rx_count = 0;
      }
      return 0;
    case LINK_DATA: return take_link_data(c, b, out);
    default: return 0;  // idle, or data past a complete frame
  }
}

int16_t read_link_key(int16_t* out) {
  if (keypad_link_stopped) return 0;
  struct nesting_guard {
    nesting_guard() { ++link_decoder.nesting; }
    ~nesting_guard() { --link_decoder.nesting; }
  } guard;
  if (link_decoder.nesting > 1) return 0;
  if (link_decoder.second_key_22) {
    link_decoder.second_key_22 = 0;
    *out = link_decoder.second_key[0];
    return 1;
  }
  if (link_decoder.second_key_24) {
    link_decoder.second_key_24 = 0;
    *out = link_decoder.second_key[1];
    return 1;
  }
  int16_t key = 0;
  switch (next_link_byte(&key)) {
    case 1: *out = key; return 1;
    case 2: return decode_link_byte(out);
    default: return 0;
  }
}

int16_t decode_link_handle_frame(int16_t*) {
  const uint8_t* b = link_devices[link_decoder.device].rx;
  if (b[7] & 0x80) {
    if (b[0]) {
      // The slots together receive -s, spread evenly over the handle
      // service's next 50 calls.
      const int32_t s = int8_t(b[0]);
      const int32_t sign = s < 0 ? -1 : 1;
      const int32_t m = std::abs(s), q = m / 50, r = m % 50;
      if (q)
        for (int32_t& slot : handle_pulse_slots) slot -= sign * q;
      if (r) {
        const int32_t k = 50 / r;
        for (int32_t i = 0; i < r; ++i) handle_pulse_slots[i * k] -= sign;
      }
    }
    link_handle_axis_code = b[1];
    link_handle_step_code = b[3];
  }
  // The lathe's keypad link leaves the work light alone.
  if (is_mill && (common_switch_5() & CS5_WORKLIGHT_VIA_GWELP))
    write_output_relay_hw(OUTPUT_RED_BEACON, (b[7] & 0x40) ? 0 : 1);  // output 29 as the work light
  return 0;
}

// --- poll ---

static void poll_mode_1(int16_t phase) {
  switch (phase) {
    case 0:
    case 4:
    case 8:
      send_link_byte(0, keypad_poll_requests[phase / 4]);
      keypad_poll.countdowns[phase / 4] = 1;
      return;
    case 12:
      if (keypad_poll.countdowns[0]) {
        end_keypad_link_exchange_hw();
        keypad_poll.countdowns[0] = 0;
      }
      return;
    default:
      if (keypad_signal >= 1 && keypad_signal <= 127) send_link_byte(0, uint8_t(keypad_signal));
      keypad_signal = 0;
      return;
  }
}

static void poll_mode_2(int16_t phase) {
  if (phase % 4 == 0) {
    int16_t& countdown = keypad_poll.countdowns[phase / 4];
    if (countdown >= 1) {
      if (--countdown == 0) {
        keypad_poll.exchange_busy = 0;
        end_keypad_link_exchange_hw();
      }
    } else if (!keypad_poll.exchange_busy) {
      keypad_poll.pending_requests[phase / 4] = 1;
      countdown = 5;
      keypad_poll.exchange_busy = 1;
    }
    return;
  }
  if (keypad_signal >= 1 && keypad_signal <= 127) keypad_poll.pending_signal = keypad_signal;
  keypad_signal = 0;
}

void poll_keypad_link() {
  if (keypad_link_stopped || keypad_link_starting) return;
  if (keypad_poll.phase < 0 || keypad_poll.phase > 15) keypad_poll.phase = 0;
  if (keypad_link_mode == 2)
    poll_mode_2(keypad_poll.phase);
  else
    poll_mode_1(keypad_poll.phase);
  keypad_poll.phase = int16_t(keypad_poll.phase == 15 ? 0 : keypad_poll.phase + 1);
}

void stop_keypad_link() {
  keypad_link_stopped = 1;
  wait_link_ticks(50);
  if (keypad_link_mode == 2) send_keypad_message(BOARD_END);
  wait_link_ticks(100);
}

// --- handle jog queries ---

int16_t get_link_handle_step() {
  if (link_handle_axis_code == 0) return 0;
  switch (link_handle_step_code) {
    case 2: return 100;
    case 3: return 10;
    case 4: return 1;
    default: return 0;
  }
}

int16_t get_link_handle_axis() {
  // Selector positions 1..7; a lathe with the parts loader has U and W where Y and A stand.
  static constexpr char letters[8] = {0, 'X', 'Y', 'Z', 'A', 'B', 'C', 'V'};
  static constexpr char loader_letters[8] = {0, 'X', 'U', 'Z', 'W', 'B', 'C', 'V'};
  if (link_handle_axis_code < 1 || link_handle_axis_code > 7) return 0;
  if (is_lathe && (common_switch_4() & LCS4_AUTO_PARTS_LOADER)) return int16_t(loader_letters[link_handle_axis_code]);
  return int16_t(letters[link_handle_axis_code]);
}

int16_t get_remote_jog_step() {
  const int16_t step = get_pendant_jog_step();
  return step ? step : get_link_handle_step();
}

int16_t get_remote_jog_axis() {
  const int16_t axis = read_pendant_axis_selector();
  return axis ? axis : get_link_handle_axis();
}

void reset_keypad_link_words() {
  keypad_link_mode = 1;
  keypad_board_version = 0;
  keypad_signal = 0;
  keypad_switches_valid = 0;
  keypad_connected = 0;
  handle_over_link = 0;
  for (int32_t& s : handle_pulse_slots) s = 0;
  handle_pulse_read_index = 0;
  link_handle_axis_code = 0;
  link_handle_step_code = 0;
  keypad_link_stopped = 0;
  keypad_link_starting = 0;
  keypad_port_settings = rs232_port_rec{};
  keypad_poll = keypad_poll_rec{};
  for (link_channel_rec& c : link_channels) c = {LINK_IDLE, 0, 0, 0, 0};
  link_decoder = link_decoder_rec{};
  for (int16_t& d : keypad_link_devices) d = 0;
  for (link_device_rec& d : link_devices) d = link_device_rec{};
  for (keypad_lamp_rec& l : keypad_lamps) l = {0xFFFF, 0xFFFF, 0xFFFF};
}
