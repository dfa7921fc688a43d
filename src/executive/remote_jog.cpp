// The remote jog handle (pendant) protocol and its main-loop service (CNC
// thread): per-device state, commands with their acknowledgement wait, the
// status frame and the keys made from its buttons, the FEED HOLD latches,
// the inactive reasons, the watchdog, the wake frames and the key ring. On the
// host nothing calls set_pendant_enable_status, so device 1 stays disabled and
// sends only wake frames.
#include "executive/remote_jog.h"

#include <bit>

#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/devices/keypad_link.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/remote_jog_pages.h"
#include "executive/spindle.h"
#include "toolchanger/tool_changer.h"

pendant_device_rec pendant_devices[4];
int16_t current_pendant_device;
int32_t inactive_reason;
int16_t pendant_hold_latch;
int16_t pendant_release_latch;
int32_t handwheel_reference;
int16_t remote_jog_active;
int16_t pendant_key_ring[4];
int16_t pendant_key_write;
int16_t pendant_key_read;

inline constexpr int16_t KEY_HOLD_RELEASED = 240;  // FEED HOLD let go; KHOLD follows once more

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

static bool shuttle_off_centre(int16_t device) {
  return pendant_devices[device].shuttle_position != PENDANT_SHUTTLE_CENTRE;
}

// --- key ring ---

int16_t push_pendant_key(int16_t key) {
  const int16_t next = int16_t((pendant_key_write + 1) % 4);
  if (next == pendant_key_read) return 1;
  pendant_key_ring[pendant_key_write] = key;
  pendant_key_write = next;
  return 0;
}

int16_t pop_pendant_key() {
  if (pendant_key_write == pendant_key_read) return 0;
  const int16_t key = pendant_key_ring[pendant_key_read];
  pendant_key_read = int16_t((pendant_key_read + 1) % 4);
  return key;
}

// --- set-up ---

void init_pendant_devices() {
  for (int16_t i = 0; i < 4; ++i) {
    keypad_link_devices[i] = 0;
    link_devices[i] = link_device_rec{};
    pendant_device_rec& d = pendant_devices[i];
    d = pendant_device_rec{};
    d.disabled = 1;
    d.previous_disabled = 1;
    d.wake_state = -1;
    d.wake_divider = 100;
    d.wake_count = 100;
    d.shuttle_position = PENDANT_SHUTTLE_CENTRE;
    d.status_flag = 0x80;
    d.last_axis_selector = 0xFF;
    d.previous_buttons = 0xFFFF;
    d.seen_mode = -1;
    d.step = 1;
  }
  // The host board has no handwheel counter of its own: its count reads 0.
  handwheel_reference = (0 + 2) >> 2;
  init_pendant_pages();
  keypad_link_devices[0] = 2;
}

void set_inactive_reason(int32_t reason, int16_t device) {
  inactive_reason = reason;
  pendant_devices[device].shuttle_position = PENDANT_SHUTTLE_CENTRE;
}

// --- frames from a pendant ---

int16_t decode_pendant_status_frame(int16_t* out) {
  const int16_t device = link_decoder.device;
  pendant_device_rec& d = pendant_devices[device];
  const uint8_t* b = link_devices[device].rx;
  d.watchdog_deadline = now_tick() + 50;
  if (d.watchdog_deadline == 0) d.watchdog_deadline = 1;  // 0 means not armed
  d.status_flag = uint8_t(b[2] & 0x80);
  d.shuttle_position = uint8_t(b[2] & 0x7F);
  d.axis_selector = b[1];
  d.handwheel_delta = int8_t(b[0]);
  d.buttons = uint16_t(b[3] << 8 | b[4]);
  if (shuttle_off_centre(device) && d.handwheel_delta != 0) {
    set_inactive_reason(3, device);  // handwheel and shuttle both jogging
    return 0;
  }
  if (d.buttons != d.previous_buttons) return decode_pendant_buttons(out);
  if (pendant_release_latch) {
    pendant_release_latch = 0;
    *out = KHOLD;
    return 1;
  }
  return 0;
}

// The decisions of decode_pendant_buttons; the caller stores the buttons as
// the previous ones afterwards, whatever the outcome.
static int16_t judge_pendant_buttons(int16_t device, int16_t* out) {
  pendant_device_rec& d = pendant_devices[device];
  const uint16_t held = d.buttons, before = d.previous_buttons;
  if (shuttle_off_centre(device) && held != 0) set_inactive_reason(2, device);
  if (held & PENDANT_FEED_HOLD) {
    pendant_hold_latch = 1;
    *out = KHOLD;
    if (operating_mode == MODE_JOG) {
      if constexpr (is_mill) clear_spindle_orient_state();
      if (cycle_running == 0) commanded_spindle_direction = 0;
    }
    return 1;
  }
  if (pendant_hold_latch) {
    pendant_hold_latch = 0;
    pendant_release_latch = 1;
    *out = KEY_HOLD_RELEASED;
    return 1;
  }
  if (d.disabled || inactive_reason != 0) return 0;
  const uint16_t pressed = uint16_t((before ^ held) & held);
  if (pressed == 0) return 0;
  const int held_count = std::popcount(unsigned(held));
  if (held_count < 1 || held_count > 2) return 0;  // three buttons at once mean nothing
  if (std::popcount(unsigned(pressed)) > 1) return 0;
  if (device == 1 && (held & PENDANT_CYCLE_START)) {
    *out = KSTART;
    return 1;
  }
  d.gathered_buttons = uint16_t(d.gathered_buttons | held);
  return 0;
}

int16_t decode_pendant_buttons(int16_t* out) {
  const int16_t device = link_decoder.device;
  const int16_t result = judge_pendant_buttons(device, out);
  pendant_devices[device].previous_buttons = pendant_devices[device].buttons;
  return result;
}

void set_pendant_enable_status(int16_t status) {
  pendant_device_rec& d = pendant_devices[1];
  d.disabled = (status & 0x80) ? 1 : 0;
  if (!d.disabled && d.previous_disabled && shuttle_off_centre(1)) set_inactive_reason(1, 1);
  d.previous_disabled = d.disabled;
}

int16_t is_pendant_disabled() { return pendant_devices[1].previous_disabled ? 1 : 0; }

// --- commands ---

void send_pendant_command(int16_t device, uint8_t command, const uint8_t* args, int16_t count) {
  start_link_frame(device);
  send_link_byte(device, command);
  for (int16_t i = 0; i < count; ++i) send_link_byte(device, args[i]);
  end_link_frame(device, PENDANT_ACK_TICKS);
}

void send_pendant_text(int16_t device, int16_t y, int16_t x, int16_t n, uint8_t font, uint8_t a2, uint8_t a3,
                       uint8_t or_mask, const char* text) {
  start_link_frame(device);
  send_link_byte(device, PENDANT_TEXT);
  // 16-bit values go high byte first; the high byte is always 0.
  send_link_byte(device, 0);
  send_link_byte(device, uint8_t(y));
  send_link_byte(device, 0);
  send_link_byte(device, uint8_t(x));
  send_link_byte(device, uint8_t(n));
  send_link_byte(device, font);
  send_link_byte(device, a2);
  send_link_byte(device, a3);
  for (int16_t i = 0; i < n; ++i) send_link_byte(device, uint8_t(uint8_t(text[i]) | or_mask));
  end_link_frame(device, PENDANT_ACK_TICKS);
}

void send_pendant_values_command(int16_t device, const int16_t values[4], uint8_t b1, uint8_t b2) {
  const uint8_t args[10] = {0, uint8_t(values[0]), 0, uint8_t(values[1]), 0, uint8_t(values[2]),
                            0, uint8_t(values[3]), b1, b2};
  send_pendant_command(device, PENDANT_VALUES, args, 10);
}

// --- service steps ---

// Step 2: the first pending board item of the poll; true when one was sent.
static bool send_pending_board_item() {
  for (int i = 0; i < 4; ++i) {
    if (keypad_poll.pending_requests[i]) {
      keypad_poll.pending_requests[i] = 0;
      send_keypad_message(keypad_poll_requests[i]);
      return true;
    }
  }
  if (keypad_poll.pending_signal) {
    const uint8_t signal = uint8_t(keypad_poll.pending_signal);
    keypad_poll.pending_signal = 0;
    send_keypad_message(signal);
    return true;
  }
  return false;
}

// Steps 5 to 8, shared by both devices; true when the pass ends there.
static bool serve_pendant_device(int16_t device) {
  pendant_device_rec& d = pendant_devices[device];
  link_device_rec& link = link_devices[device];
  // 5. waiting for an acknowledgement: count down once per tick, nothing else
  if (link.awaiting_ack) {
    const int32_t now = now_tick();
    if (now != d.last_tick) {
      d.last_tick = now;
      if (--link.ack_countdown <= 0) link.awaiting_ack = 0;
    }
    return true;
  }
  // 6. disabled: only the wake frames (after 1,090 passes, then every 1,000)
  if (d.disabled) {
    if (d.wake_state == -1) {
      if (--d.wake_divider > 0) return true;
      d.wake_divider = 10;
      if (--d.wake_count <= 0) {
        const uint8_t on = 1;
        send_pendant_command(device, PENDANT_WAKE, &on, 1);
        d.wake_count = 100;
        d.wake_state = -1;
      }
    }
    return true;
  }
  // 7. enabled: the first enabled pass sets the page up afresh
  d.wake_count = 100;
  if (d.wake_state == -1) {
    d.selected_page = d.current_page;
    d.current_page = 0;
    d.wake_state = 0;
  }
  // 8. the status flag holds the page at its start
  if (d.status_flag)
    d.current_page = 0;
  else
    handle_pendant_page_keys(device);
  return false;
}

void service_remote_jog_handle() {
  // The pendant has control while it is active and its axis selector picks
  // an axis (RMT JOG); the choice is the one the jog service made last.
  remote_jog_active = keypad_link_mode == 2 && keypad_link_devices[1] && !pendant_devices[1].disabled &&
                              inactive_reason == 0 && selected_pendant_axis < 10
                          ? int16_t(-1)
                          : int16_t(0);
  if (keypad_link_mode != 2) return;  // 1
  if (send_pending_board_item()) return;  // 2
  if (!keypad_link_devices[1]) return;  // 3
  current_pendant_device = 1;
  pendant_device_rec& d = pendant_devices[1];
  // 4. watchdog: no status frame for 50 ticks
  if (d.watchdog_deadline && now_tick() - d.watchdog_deadline > 0) {
    d.watchdog_deadline = 0;
    set_inactive_reason(5, 1);
  }
  if (serve_pendant_device(1)) return;  // 5-8
  // 9. JOG entered with the shuttle off centre
  if (operating_mode != d.seen_mode) {
    if (shuttle_off_centre(1) && operating_mode == MODE_JOG) set_inactive_reason(6, 1);
    d.seen_mode = operating_mode;
  }
  run_pendant_page_machine(1);  // 10
}

void service_second_remote_jog_handle() {
  if (!keypad_link_devices[2]) return;
  current_pendant_device = 2;
  if (serve_pendant_device(2)) return;
  run_pendant_page_machine(2);
}

void reset_remote_jog_words() {
  for (pendant_device_rec& d : pendant_devices) d = pendant_device_rec{};
  current_pendant_device = 0;
  inactive_reason = 0;
  pendant_hold_latch = 0;
  pendant_release_latch = 0;
  handwheel_reference = 0;
  for (int16_t& k : pendant_key_ring) k = 0;
  pendant_key_write = 0;
  pendant_key_read = 0;
  remote_jog_active = 0;
}
