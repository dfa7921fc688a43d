// The auxiliary serial channel: status replies of the auxiliary axis
// controller, the #750/#751 receive queue and the serial trace.
#include "transfer/aux_channel.h"

#include "config.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/home_actions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "program/tokenizer.h"
#include "transfer/rs232.h"

char serial_trace[serial_trace_size];
int16_t serial_trace_index;
char aux_status_line[aux_status_line_size + 1];
int16_t aux_status_length;
int16_t aux_status_overlong;
int16_t aux_slot_state[aux_slot_count];
int32_t aux_slot_position[aux_slot_count];
int32_t aux_slot_commanded[aux_slot_count];
int16_t aux_busy_slot;
int32_t aux_command_tick;
uint8_t aux_rx_queue[aux_queue_size];
int16_t aux_rx_count;
int16_t aux_rx_write;
int16_t aux_rx_read;

namespace {

constexpr char slot_letters[aux_slot_count + 1] = "ZUVW!";
constexpr int32_t servo_off_quiet_ticks = 15;  // an O reply this long after a command is a servo fault

int16_t aux_bytes_waiting() { return int16_t(get_aux_serial_rx_count_hw(1) & 0x7FFF); }

void empty_status_line() {
  aux_status_length = 0;
  aux_status_line[0] = 0;
  aux_status_overlong = 0;
}

// Letter whose number format reads the slot's value. The LATHE's one
// auxiliary axis (V) reads in the F format in metric, else in the U format.
int16_t value_letter(int16_t slot, bool changer_slot) {
  if constexpr (is_lathe) return get_setting(SETTING_DIMENSIONING) == 1 ? 'F' : 'U';
  if (changer_slot) return 'U';
  if (slot <= 1) return 'B';
  return get_setting(SETTING_DIMENSIONING) == 1 ? 'B' : 'U';
}

void apply_value(int16_t slot, int16_t state) {
  // Slot 3 is the carousel's own axis on a type-2 changer without a second board.
  const bool changer_slot = slot == 3 && tool_changer_type() == 2 && !second_board_present.load();
  int32_t value = 0;
  int16_t code = 0;
  const int16_t count = int16_t(aux_status_length - 1);
  if (count <= 0 ||
      parse_address_value(aux_status_line, 1, count, &value, value_letter(slot, changer_slot), &code, 0) != 0)
    return;
  if (changer_slot && get_setting(SETTING_DIMENSIONING) == 1) value *= 10;
  if (is_lathe && get_setting(SETTING_DIMENSIONING) == 1) value /= 10;
  aux_slot_position[slot] = value;
  if (value == aux_slot_commanded[slot] || !is_machine_in_motion()) {
    if (aux_busy_slot == slot + 1 && state == 0) aux_busy_slot = 0;
  }
  if (state == 1) aux_busy_slot = int16_t(slot + 1);
}

}  // namespace

void trace_serial_byte(uint8_t byte) {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  serial_trace[serial_trace_index] = byte == '\r' ? 'C' : byte == '\n' ? 'L' : char(byte);
  serial_trace_index = int16_t((serial_trace_index + 1) % serial_trace_size);
}

int16_t send_text_aux(const char* text) {
  for (const char* p = text; *p; ++p) {
    trace_serial_byte(uint8_t(*p));
    if (write_aux_serial_byte_hw(uint8_t(*p)) != 0) return -1;
  }
  return 0;
}

int16_t send_line_crlf_aux(const char* text) {
  if (send_text_aux(text) != 0) return -1;
  return send_text_aux("\r\n");
}

int16_t poll_serial_status_line(int16_t, int16_t mode_b) {
  if (get_aux_serial_rx_count_hw(1) & 0x8000) return -1;
  for (int n = 0; n < 2 && aux_bytes_waiting(); ++n) {
    const uint8_t b = uint8_t(read_aux_serial_byte_hw());
    trace_serial_byte(b);
    if (b >= 32 && b <= 128) {
      // Sound form: the line holds 80 characters; a longer reply is dropped at its end.
      if (aux_status_length < aux_status_line_size) {
        aux_status_line[aux_status_length++] = char(b);
        aux_status_line[aux_status_length] = 0;
      } else {
        aux_status_overlong = -1;
      }
      continue;
    }
    aux_status_line[aux_status_length] = 0;
    if (b != '\r' && b != '\n') continue;
    if (aux_status_overlong) empty_status_line();
    else if (aux_status_length > 0) parse_aux_status_line(mode_b);
  }
  return 0;
}

void parse_aux_status_line(int16_t mode) {
  // The LATHE has one auxiliary axis, V (linear): a reply of any other letter is ignored.
  const bool known = aux_status_length > 0 && (is_mill || aux_status_line[0] == 'V');
  const char* at = known ? std::strchr(slot_letters, aux_status_line[0]) : nullptr;
  if (at && *at) {
    const int16_t slot = int16_t(at - slot_letters);
    const char second = aux_status_length > 1 ? aux_status_line[1] : 0;
    if (second == 'L') {
      aux_slot_state[slot] = -2;
    } else if (second == 'O') {
      aux_slot_state[slot] = -1;
      if (machine_ready.load() == 1 && mode == 1 && tick_count.load() - aux_command_tick > servo_off_quiet_ticks)
        post_alarm(ALARM_AUX_AXIS_SERVO_OFF);
    } else {
      int16_t state = 0;
      if (aux_status_line[aux_status_length - 1] == 'R') {
        state = 1;
        aux_status_line[--aux_status_length] = 0;
      }
      aux_slot_state[slot] = state;
      apply_value(slot, state);
    }
    // Sound form: the polled channel's answer ends the wait for it, so an
    // axis controller that answers is not marked disconnected when the
    // wait runs out; the channel stands in the state it reports.
    // A channel that answers at rest has ended the move or homing the link
    // sent it (its lines go out before the poll), so the machine is no
    // longer busy with it.
    if (slot == aux_poll_channel && aux_poll_timer > 0 && slot < max_aux_axes) {
      aux_poll_timer = 0;
      aux_axis_state[slot] = aux_slot_state[slot];
      if (aux_slot_state[slot] == 0 && aux_axis_homing == slot + 1) aux_axis_homing = 0;
    }
  }
  empty_status_line();
  check_serial_errors(get_aux_serial_errors_hw());
}

int16_t serial_receive_queue(int16_t op) {
  if (op == 0) {
    while (aux_bytes_waiting() && aux_rx_count < aux_queue_size) {
      aux_rx_queue[aux_rx_write] = uint8_t(read_aux_serial_byte_hw());
      aux_rx_write = int16_t((aux_rx_write + 1) % aux_queue_size);
      ++aux_rx_count;
    }
    return 0;
  }
  if (get_setting(SETTING_AUX_AXIS_NUMBER) != 0) {
    post_alarm(ALARM_AUX_AXIS_ENABLED);
    return 0;
  }
  if (op == 1) return aux_rx_count > 0 ? 1 : 0;
  if (aux_rx_count == 0) return 0;
  const uint8_t b = aux_rx_queue[aux_rx_read];
  aux_rx_read = int16_t((aux_rx_read + 1) % aux_queue_size);
  if (--aux_rx_count == 0) aux_rx_read = aux_rx_write = 0;
  trace_serial_byte(b);
  return b;
}

void reset_aux_channel_words() {
  std::memset(serial_trace, 0, sizeof serial_trace);
  serial_trace_index = 0;
  std::memset(aux_status_line, 0, sizeof aux_status_line);
  aux_status_length = 0;
  aux_status_overlong = 0;
  for (int16_t& s : aux_slot_state) s = 0;
  for (int32_t& p : aux_slot_position) p = 0;
  for (int32_t& p : aux_slot_commanded) p = 0;
  aux_busy_slot = 0;
  aux_command_tick = 0;
  std::memset(aux_rx_queue, 0, sizeof aux_rx_queue);
  aux_rx_count = 0;
  aux_rx_write = 0;
  aux_rx_read = 0;
}
