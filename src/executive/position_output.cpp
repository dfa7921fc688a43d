// G102 position output, the G92 and offset-row codes, and the RS-232 byte
// and text senders that G102 and the macro print commands share. A sender
// that fails posts alarm 414 once and drops the rest of its text, so a
// stalled or aborted port never leaves half a word followed by more words.
// CNC thread.
#include "executive/position_output.h"

#include <atomic>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/supervision.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_tables.h"
#include "transfer/rs232.h"

namespace {

constexpr int16_t row_axes = 5;                            // X Y Z A B
constexpr char row_letters[row_axes] = {'X', 'Y', 'Z', 'A', 'B'};
constexpr char board_axis_letters[] = "CUVWZUVW!N";         // the value letter of each servo channel

const motion_block_rec& executing_record() {
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
}

bool block_has_word(char letter) {
  if (letter < 'A' || letter > 'Z') return false;  // '!' stands for a channel without a letter
  return block_word_counts[letter_slot(letter)] != 0;
}

int16_t changer_type() {
  if constexpr (is_mill) return tool_changer_type();
  return 0;
}

}  // namespace

void send_serial_byte(uint8_t byte) {
  if (send_byte_rs232(byte) != 0) post_alarm(ALARM_RS232_BUFFER_OVERFLOW);
}

int16_t send_serial_text(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (send_byte_rs232(uint8_t(*p)) != 0) {
      post_alarm(ALARM_RS232_BUFFER_OVERFLOW);
      break;
    }
  }
  return 0;
}

void send_end_of_block() {
  switch (get_setting(SETTING_EOB_PATTERN)) {
    case 0: send_serial_text("\r\n"); break;
    case 1: send_serial_text("\n"); break;
    case 2: send_serial_text("\n\r\r"); break;
    case 3: send_serial_text("\r"); break;
    default: break;
  }
}

void send_axis_position(int16_t axis, char letter) {
  const int32_t target = axis_position_regs[axis][2].load(std::memory_order_relaxed);
  const int32_t value = counts_to_units(target, axis) + work_offsets_in_effect[axis];
  // The inch class of the letter, or its metric class (letter + 32) when metric.
  const int16_t code = int16_t(get_setting(SETTING_DIMENSIONING) == 1 ? letter + 32 : letter);
  char word[24];
  format_address_value(word, value, code, -1);
  send_serial_text(word);
  if (get_setting(SETTING_ADD_SPACES_RS232_OUT)) send_serial_text(" ");
}

void send_axis_positions() {
  const motion_block_rec& r = executing_record();
  for (int16_t a = 0; a < row_axes; ++a)
    if (r.kind[a] != 0) send_axis_position(a, row_letters[a]);
  send_end_of_block();
}

void store_common_offset_row() {
  const motion_block_rec& r = executing_record();
  bool taken = false;
  for (int16_t a = 0; a < row_axes; ++a) {
    if (r.kind[a] == 0) continue;
    set_work_offset_axis_value(0, a, r.target[a]);
    taken = true;
  }
  if (taken) renew_offset_check_word();
}

void move_common_offset_row() {
  const motion_block_rec& r = executing_record();
  bool named = false;
  for (int16_t a = 0; a < row_axes; ++a) {
    if (r.kind[a] == 0) continue;
    work_offset_table[0][a] = 0;
    g92_offset[a] = r.target[a];
    named = true;
  }
  if (named) renew_offset_check_word();
}

int16_t block_names_board_axis() {
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  for (int16_t channel = 0; channel < servo_channel_count && channel < 10; ++channel) {
    // With a second board, U, V and W are its own axes while they are enabled.
    if (board2 && channel >= 1 && channel <= 3 && !axis_disabled(int16_t(5 + channel))) continue;
    if (block_has_word(board_axis_letters[channel])) return -1;
  }
  if (changer_type() == 2 && !board2 && block_has_word('W')) return -1;
  return 0;
}

int32_t scale_for_diameter(int32_t value, int16_t axis, int16_t halve) {
  if (!(axis_switches(axis) & LSW_DIAMETER_PRG)) return value;
  return halve ? value >> 1 : value * 2;
}
