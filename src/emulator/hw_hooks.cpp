// Board hooks of the host build: empty bodies and fixed results, the serial
// ports' lines when attached, plus the numeric helpers and the CNC thread's
// pacing.
#include "emulator/hw_hooks.h"

#include "emulator/board_devices.h"
#include "emulator/gear_switches.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/host.h"
#include "emulator/hw_emulation.h"
#include "emulator/keys.h"
#include "emulator/platform/platform.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/mode_words.h"
#include "interpreter/motion_queue.h"
#include "transfer/file_requests.h"
#include "executive/spindle.h"
#include "emulator/serial_ports.h"
#include "transfer/rs232.h"

// The board switches the relay and its output image follows, so an output
// the control switches directly reads back (read_output) like the real one.
void (*output_hook_observer_hw)(int16_t, int16_t, int16_t);
void write_output_relay_hw(int16_t output, int16_t on) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_RELAY, output, on);
  set_output_image_bit(output, on);
}
void send_motion_word_hw(int32_t, int32_t, int32_t) {}
void set_feed_scale_hw(int16_t percent) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_FEED_SCALE, percent, 0);
}
void send_spindle_speed_hw(int16_t speed) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SPINDLE_SPEED, speed, 0);
}
void sync_motion_board_hw() {}
void sync_second_motion_board_hw() {}
// The emulated board takes the switch polarities and the indexer spacing it works with.
void apply_parameters_hw() { load_emulated_board_setup(); }
void apply_second_board_params_1_hw() {}
void apply_second_board_params_2_hw() {}
void apply_second_board_params_3_hw() {}
void signal_stop_hw() {}
void start_up_begin_hw() {}
void init_board_hw() {}
void query_board_words_hw(int32_t*, int32_t*) {}
void finish_startup_reset_hw() {}
void finish_memory_clear_hw() {}
void reboot_hw() {}
void poke_debug_hw(int16_t) {}
void debug_window_open_hw() {}
void tool_changer_idle_hw() {}
void abort_chain_move_hw() {}
void conveyor_timeout_hw() {}
void end_keypad_link_exchange_hw() {}
void write_secondary_output_relay_hw(int16_t output, int16_t on) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SECONDARY_RELAY, output, on);
}

int16_t get_battery_status_hw() { return 100; }
// The keypad port: the emulated board's two answers, a receive queue that
// only tests fill and a log of the sent bytes that only tests read.
int16_t keypad_board_presence_hw = 254;
int16_t keypad_board_version_hw = 90;
static uint8_t keypad_rx_bytes[256];
static int16_t keypad_rx_count;
static int16_t keypad_rx_read;
static uint8_t keypad_tx_log[512];
static int16_t keypad_tx_count;

int16_t keypad_link_byte_waiting_hw() { return keypad_rx_read < keypad_rx_count ? 1 : 0; }
int16_t read_keypad_link_byte_hw() {
  if (keypad_rx_read >= keypad_rx_count) return 0;
  int16_t b = keypad_rx_bytes[keypad_rx_read++];
  if (keypad_rx_read == keypad_rx_count) keypad_rx_read = keypad_rx_count = 0;
  return b;
}

int16_t write_keypad_link_byte_hw(uint8_t byte) {
  if (keypad_tx_count == int16_t(sizeof keypad_tx_log)) {  // keep the newest
    std::memmove(keypad_tx_log, keypad_tx_log + 1, sizeof keypad_tx_log - 1);
    --keypad_tx_count;
  }
  keypad_tx_log[keypad_tx_count++] = byte;
  if (byte == 0xF5 && keypad_board_version_hw >= 0) post_board_answer(keypad_board_version_hw);
  if (byte == 0xF6 && keypad_board_presence_hw >= 0) post_board_answer(keypad_board_presence_hw);
  return 0;
}

void inject_keypad_link_bytes_hw(const uint8_t* bytes, int16_t count) {
  for (int16_t i = 0; i < count && keypad_rx_count < int16_t(sizeof keypad_rx_bytes); ++i)
    keypad_rx_bytes[keypad_rx_count++] = bytes[i];
}

int16_t take_keypad_link_sent_hw(uint8_t* out, int16_t capacity) {
  int16_t n = keypad_tx_count < capacity ? keypad_tx_count : capacity;
  std::memcpy(out, keypad_tx_log, size_t(n));
  std::memmove(keypad_tx_log, keypad_tx_log + n, size_t(keypad_tx_count - n));
  keypad_tx_count = int16_t(keypad_tx_count - n);
  return n;
}

int16_t gear_sensors_fail_hw;
int16_t get_gear_high_hw() { return !gear_sensors_fail_hw && gear_state != 41 ? 1 : 0; }
int16_t get_gear_low_hw() { return !gear_sensors_fail_hw && gear_state == 41 ? 1 : 0; }
std::atomic<int16_t> emulated_gear_switches{2};
int16_t get_gear_switch_a_hw() { return (emulated_gear_switches.load(std::memory_order_relaxed) & 1) ? 1 : 0; }
int16_t get_gear_switch_b_hw() { return (emulated_gear_switches.load(std::memory_order_relaxed) & 2) ? 1 : 0; }
int16_t read_board_flag_hw() { return 1; }

int32_t compute_move_length_hw(const int32_t* values, int16_t count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += double(values[i]) * double(values[i]);
  double length = std::sqrt(sum);
  return length > 2147483647.0 ? 2147483647 : int32_t(length);
}

void compute_point_angle_hw(int32_t x, int32_t y, uint32_t* angle) {
  double a = std::atan2(double(y), double(x));  // -pi .. pi
  if (a < 0) a += 2.0 * M_PI;
  // 2^31 per half turn; a full turn wraps to 0.
  const double fraction = a / M_PI * 2147483648.0;
  *angle = fraction >= 4294967296.0 ? 0u : uint32_t(std::llround(fraction) & 0xFFFFFFFFll);
}

const char* get_hardware_revision_text() { return "Rev. 2.00WIN  "; }
int16_t aux_sensor_a_result_hw;
int16_t aux_sensor_b_result_hw;
int16_t get_aux_sensor_a_hw() { return aux_sensor_a_result_hw; }
int16_t get_aux_sensor_b_hw() { return aux_sensor_b_result_hw; }

int32_t int_sqrt(int32_t n) {
  if (n <= 0) return 0;  // a negative number has no root: 0 rather than NaN cast to int
  return int32_t(std::sqrt(double(n)));
}

int32_t mul_div(int32_t x, int32_t y, int32_t z) {
  if (z == 0) return 0;
  return int32_t(int64_t(x) * int64_t(y) / int64_t(z));
}

int32_t mul_div_rounded(int64_t x, int64_t y, int64_t z) {
  if (z == 0) return 0;
  const int64_t product = x * y;
  const int64_t divisor = std::llabs(z);
  const int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
  const int64_t v = (product < 0) != (z < 0) ? -magnitude : magnitude;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// Copies text right-aligned into a field of `width` characters; a longer
// text is copied whole. out holds at least 41 bytes; text is under 40.
static void right_align(const char* text, char* out, int width) {
  int len = int(std::strlen(text));
  int pad = len < width ? width - len : 0;
  std::memset(out, ' ', size_t(pad));
  std::memcpy(out + pad, text, size_t(len) + 1);
}

void format_scaled_int(int32_t value, char* out, int16_t decimals) {
  char text[40];
  if (decimals <= 0) {
    std::snprintf(text, sizeof text, "%ld", long(value));
  } else {
    if (decimals > 9) decimals = 9;
    std::snprintf(text, sizeof text, "%.*f", int(decimals), double(value) / std::pow(10.0, decimals));
  }
  right_align(text, out, 10);
}

void format_fixed4_w11(int32_t value, char* out, int16_t decimals) {
  char text[40];
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  std::snprintf(text, sizeof text, "%.*f", int(decimals), double(value) / 10000.0);
  right_align(text, out, 11);
}

void format_fixed4(int32_t value, char* out) {
  std::snprintf(out, 41, "%10.4f", double(value) / 10000.0);
}

void format_fixed3(int32_t value, char* out) {
  std::snprintf(out, 41, "%10.3f", double(value) / 1000.0);
}

std::atomic<uint32_t> wait_pause_passes{0};

// What every pause of a waiting loop does before it sleeps.
static void begin_wait_pause() {
  wait_pause_passes.fetch_add(1, std::memory_order_acq_rel);
  // A waiting loop is also where the exit reaches the CNC thread: the
  // operation is ended as RESET ends it, and one that waits on a silent peer
  // is stopped after a bounded time, so it cannot hold up the exit.
  if (host_stopping.load(std::memory_order_acquire)) cnc_pass_boundary();
}

void wait_pause_hw() {
  begin_wait_pause();
  platform::sleep_ms(1);
}

uint32_t answer_wait_ticket() { return cnc_wake_word.load(std::memory_order_acquire); }

void wait_pause_for_answer_hw(uint32_t ticket) {
  begin_wait_pause();
  platform::sleep_until_woken(&cnc_wake_word, ticket, 1);
}

int32_t wait_tick_change(int32_t start) {
  while (tick_count.load(std::memory_order_relaxed) == start) wait_pause_hw();
  return tick_count.load(std::memory_order_relaxed);
}

void wait_ticks_since(int32_t start, int32_t ticks) {
  while (tick_count.load(std::memory_order_relaxed) - start < ticks) wait_pause_hw();
}

int32_t no_tick_pass_count;
uint8_t throttle_counter = 1;
bool throttle_sleep_owed;
int16_t throttle_write_mark;

// A program run from memory by the machine (not the GRAPHICS simulation,
// which the CNC thread itself paces by ticks) with no serial line attached
// and no device file in use: the only case where the throttle lets a busy
// pass go on. A transfer (XMODEM, DNC, a device file, DPRNT) keeps its 2 ms
// pauses, which pace its throughput.
static bool plain_memory_run() {
  return cycle_running && operating_mode == MODE_MEM && current_display != DISPLAY_GRAPHICS && fnc_active == 0 &&
         file_slot_count == 0 && !serial_port_attached(1) && !serial_port_attached(2);
}

// True when the CNC thread committed a motion record since the last call.
// What the emulation retires meanwhile does not count: a pass that only sees
// the queue drain has nothing to do until the emulation has run on.
static bool committed_since_last_call() {
  const int16_t write_index = motion_queue_write_index.load(std::memory_order_acquire);
  const bool moved = write_index != throttle_write_mark;
  throttle_write_mark = write_index;
  return moved;
}

void throttle_cnc_loop() {
  // The tenth call owes a 2 ms sleep. It is taken at once, or, in a plain
  // memory run whose pass committed a motion record, at the first later call
  // whose pass did not: such a pass has more to do at once, and on the
  // virtual clock every sleep is a hand-over between threads.
  const bool busy = committed_since_last_call() && plain_memory_run();
  if (throttle_counter == 1) throttle_sleep_owed = true;
  if (throttle_sleep_owed && !busy) {
    throttle_sleep_owed = false;
    platform::sleep_ms(2);
  }
  throttle_counter = uint8_t(throttle_counter % 10 + 1);
  no_tick_pass_count = 0;
}

void reset_hw_hook_words() {
  // Kept: gear_sensors_fail_hw and emulated_gear_switches are injected
  // hardware faults;
  // throttle_counter, throttle_sleep_owed and throttle_write_mark pace the
  // host's pauses; keypad_board_presence_hw and keypad_board_version_hw are
  // the emulated board's answers a test chose; aux_sensor_a_result_hw,
  // aux_sensor_b_result_hw and output_hook_observer_hw are the sensor answers
  // and the output-hook log a test set up.
  no_tick_pass_count = 0;
  wait_pause_passes.store(0);
  keypad_rx_count = 0;
  keypad_rx_read = 0;
  keypad_tx_count = 0;
  std::memset(keypad_rx_bytes, 0, sizeof keypad_rx_bytes);
  std::memset(keypad_tx_log, 0, sizeof keypad_tx_log);
}

// --- serial hooks ---
// With nothing attached they give the board's constant answers (sent at
// once, nothing received). An attached line is reached for real: reads never
// block, and a byte the line cannot take now reports busy (1), so RESET can
// end a send to a peer that stopped reading.

namespace {

platform::serial_parity parity_of(uint8_t code) {
  switch (code) {
    case 0: return platform::serial_parity::even;
    case 4: return platform::serial_parity::odd;
    case 128: return platform::serial_parity::space;
    default: return platform::serial_parity::none;
  }
}

// Received bytes waiting on a port, at most 0x7FFF (bit 15 stays clear: line
// errors are read apart).
int32_t rx_status(int16_t port) {
  if (!serial_port_attached(port)) return 0;
  int32_t n = platform::serial_bytes_waiting(serial_port_lines[port]);
  return n > 0x7FFF ? 0x7FFF : n;
}

}  // namespace

void configure_serial_port_hw(const void* settings) {
  const rs232_port_rec& r = *static_cast<const rs232_port_rec*>(settings);
  if (r.port < 1 || r.port > 2) return;
  platform::serial_line_mode& m = serial_port_modes[r.port];
  m.baud = r.baud;
  m.data_bits = r.data_bits == 2 ? 7 : 8;
  m.parity = parity_of(r.parity);
  m.stop_bits = r.stop_bits == 15 ? 2 : 1;
  m.xon_xoff = r.flow == 1;
  m.rts_cts = r.flow == 0x30;
  apply_serial_port_mode(r.port);
}

int16_t set_serial_raw_mode_hw(int16_t flag) {
  serial_port_raw[2] = flag == 255;
  apply_serial_port_mode(2);
  return 0;
}

int16_t read_serial_byte_hw(int16_t port) {
  if (!serial_port_attached(port)) return 0;
  int b = platform::serial_read_byte(serial_port_lines[port]);
  return int16_t(b < 0 ? 0 : b);
}
int16_t get_serial_status_hw(int16_t port) { return int16_t(rx_status(port)); }
int16_t get_serial_errors_hw(int16_t port) {
  if (!serial_port_attached(port)) return 0;
  return int16_t(platform::serial_error_bits(&serial_port_lines[port]));
}
int16_t write_serial_byte_hw(int16_t port, uint8_t byte) {
  if (!serial_port_attached(port)) return 0;
  int r = platform::serial_write_byte(serial_port_lines[port], byte);
  return int16_t(r < 0 ? 2 : r);  // 2: the line refused the byte
}
// D20: with no line on the auxiliary port, a type-2 changer's auxiliary axis
// controller is the emulation's (board_devices_aux.cpp).
static bool aux_port_emulated() { return !serial_port_attached(1) && aux_controller_emulated(); }
int16_t read_aux_serial_byte_hw() { return aux_port_emulated() ? aux_controller_read_byte() : read_serial_byte_hw(1); }
int32_t get_aux_serial_rx_count_hw(int16_t port) {
  return port == 1 && aux_port_emulated() ? aux_controller_bytes_waiting() : rx_status(port);
}
int16_t get_aux_serial_errors_hw() { return get_serial_errors_hw(1); }
int16_t write_aux_serial_byte_hw(uint8_t byte) {
  if (aux_port_emulated()) {
    aux_controller_take_byte(byte);
    return 0;
  }
  if (!serial_port_attached(1)) return 0;
  // The auxiliary channel is slow and short: a byte the line cannot take now fails.
  return int16_t(platform::serial_write_byte(serial_port_lines[1], byte) == 0 ? 0 : 1);
}
