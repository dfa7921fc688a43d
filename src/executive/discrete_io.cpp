// Readers of the discrete input and output images and of the controller's
// status bits, the debounced skip input, and the controller side's write of
// the output image. The readers run on the CNC thread; set_output_image_bit
// runs on whichever thread answers an output command (the hardware-emulation
// thread, or the CNC thread through the output hook).
#include "executive/discrete_io.h"

#include "config.h"

#include "executive/controller_mailbox.h"
#include "executive/devices/keypad_link.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"

std::atomic<uint32_t> input_word_2;
std::atomic<uint32_t> output_word_2;
std::atomic<uint32_t> spindle_drive_status_word;
std::atomic<uint32_t> sub_spindle_drive_status_word;
std::atomic<uint32_t> spindle_drive_command_word;
std::atomic<uint32_t> board2_status_word;
std::atomic<uint32_t> m2_input_word;
std::atomic<uint32_t> encoder_z_word;
std::atomic<int16_t> axis_status_words[10];
std::atomic<uint8_t> second_board_present;
std::atomic<uint32_t> vibration_sensor_register;
std::atomic<uint16_t> spindle_speed_word;
std::atomic<int32_t> spindle_encoder_position;
std::atomic<uint8_t> spindle_z_channel_flag;
std::atomic<int32_t> indexer_status_word;
std::atomic<int8_t> output15_state_byte;
std::atomic<int8_t> relay_state_bytes[8];
std::atomic<int16_t> board2_axis_input_words[4];

// Bit of input n (1..32) through the board's map; the caller has checked n.
static int16_t mapped_bit(uint32_t word, int16_t n) {
  return int16_t((word >> ((31 - input_bit_map[n]) & 31)) & 1);
}

static int16_t word_bit(uint32_t word, int32_t bit) { return int16_t((word >> (bit & 31)) & 1); }

// Sound form: inputs 33..64 lie in the second bank and numbers past the map
// have no bit; both read 0 instead of reading beyond the map.
int16_t read_input(int16_t n) {
  if (n >= 1 && n <= 32) return mapped_bit(input_word.load(std::memory_order_relaxed), n);
  // LATHE: the lathe's map reads inputs 33..64 from the second input word.
  if constexpr (is_lathe) {
    if (n >= 33 && n <= 64) return mapped_bit(input_word_2.load(std::memory_order_relaxed), int16_t(n - 32));
  }
  if (n >= 65 && n <= 96) {
    uint32_t word = digital_spindle_drive() ? spindle_drive_status_word.load(std::memory_order_relaxed)
                                            : input_word.load(std::memory_order_relaxed);
    return mapped_bit(word, int16_t(n - 64));
  }
  return 0;
}

int16_t read_input_bank2(int16_t n) {
  if (n < 1 || n > 32) return 0;
  return mapped_bit(input_word_2.load(std::memory_order_relaxed), n);
}

int16_t read_output_image(int16_t n, bool digital_drive) {
  if (n < 0) return 0;
  if (n < 32) return word_bit(output_word.load(std::memory_order_relaxed), n);
  if (n < 64) return word_bit(output_word_2.load(std::memory_order_relaxed), n - 32);
  uint32_t word = digital_drive ? spindle_drive_command_word.load(std::memory_order_relaxed)
                                : output_word.load(std::memory_order_relaxed);
  return word_bit(word, n - 64);
}

int16_t read_output(int16_t n) { return read_output_image(n, n >= 64 && digital_spindle_drive()); }

int16_t read_output_bank2(int16_t n) { return word_bit(output_word_2.load(std::memory_order_relaxed), n - 32); }

int16_t read_board2_status_bit(int16_t n) {
  if (!second_board_present.load(std::memory_order_relaxed)) return 0;
  return word_bit(board2_status_word.load(std::memory_order_relaxed), n <= 64 ? n : n - 64);
}

int16_t read_board2_input(int16_t n) {
  if (n > 64) n = int16_t(n - 64);
  if (n < 1 || n > 32) return 0;
  return mapped_bit(m2_input_word.load(std::memory_order_relaxed), n);
}

int16_t read_controller_status_bit(int16_t word, int16_t bit) {
  if (word < 0 || word > 7) return 0;
  return int16_t((uint16_t(controller_status_words[word].load(std::memory_order_relaxed)) >> (bit & 15)) & 1);
}

int16_t read_axis_status_bit(int16_t axis, int16_t bit) {
  if (axis < 0 || axis > 9) return 0;
  return int16_t((uint16_t(axis_status_words[axis].load(std::memory_order_relaxed)) >> (bit & 15)) & 1);
}

int16_t read_encoder_z_bit(int16_t n) {
  if (n < 1 || n > 32) return 0;
  return mapped_bit(encoder_z_word.load(std::memory_order_relaxed), n);
}

// --- skip input ---
static int16_t skip_last_level;
static int16_t skip_settle_count;
static int16_t skip_reported;

int16_t read_skip_input(int16_t mode) {
  if (mode == -1) return skip_reported;
  if (mode == -2) {
    // A restart only starts the settle count: the next five reads report 0.
    skip_settle_count = 0;
    return 0;
  }
  int16_t level = (input_word.load(std::memory_order_relaxed) & 0x800000) ? 1 : 0;
  int16_t invert = (common_switch_1() & CS1_INVERT_SKIP) ? 1 : 0;
  if (skip_settle_count < 5) {
    if (++skip_settle_count == 5) {
      skip_reported = 0;
      skip_last_level = level;
      // An input already active when settling ends counts as a change at the next read.
      if (level != invert) skip_last_level = skip_last_level == 0 ? 1 : 0;
    }
    return 0;
  }
  if (level != skip_last_level) {
    if (level != invert) {
      skip_reported = -1;
      set_keypad_signal(2);
    } else {
      skip_reported = 0;
    }
  }
  skip_last_level = level;
  return skip_reported;
}

// --- board checks ---

uint16_t read_port_word(const indexed_port_rec& port, uint8_t index) {
  port.write_index(index);
  uint8_t high = port.read_data();
  port.write_index(uint8_t(index + 1));
  uint8_t low = port.read_data();
  return uint16_t(high * 256 + low);
}

// The read between the two reads of a word: another address on the bus, so
// the second read cannot see what the first one left on the data lines.
static volatile uint32_t bus_turnaround_word;
static uint32_t read_turnaround_word() { return bus_turnaround_word; }
uint32_t (*memory_check_between_read)() = read_turnaround_word;

int16_t memory_reads_stable(const volatile uint32_t* block, int32_t length) {
  for (int32_t i = 0; i < length / 4; ++i) {
    const uint32_t first = block[i];
    (void)memory_check_between_read();
    if (block[i] != first) return -1;
  }
  return 0;
}

// --- controller side ---
void set_output_image_bit(int16_t output, int16_t on) {
  if (output < 0) return;
  // LATHE: outputs 56..63 do not exist, a negative on is ignored and any
  // other non-zero on sets the output.
  if constexpr (is_lathe) {
    if (on < 0 || (output > 55 && output < 64)) return;
  }
  std::atomic<uint32_t>* word = &output_word;
  int32_t bit = output;
  if (output >= 32 && output < 64) {
    word = &output_word_2;
    bit = output - 32;
  } else if (output >= 64) {
    if (digital_spindle_drive()) word = &spindle_drive_command_word;
    bit = output - 64;
  }
  uint32_t mask = 1u << (bit & 31);
  if (on)
    word->fetch_or(mask, std::memory_order_relaxed);
  else
    word->fetch_and(~mask, std::memory_order_relaxed);
}

void reset_discrete_io_words() {
  // Kept: input_word_2, output_word_2, spindle_drive_status_word, sub_spindle_drive_status_word,
  // spindle_drive_command_word, board2_status_word, m2_input_word,
  // encoder_z_word, axis_status_words, second_board_present,
  // vibration_sensor_register, spindle_speed_word, spindle_encoder_position, spindle_z_channel_flag,
  // indexer_status_word, output15_state_byte, relay_state_bytes and
  // board2_axis_input_words are the boards' registers, shared with the controller side: they hold what the
  // hardware holds.
  // bus_turnaround_word is the bus read between the two memory reads.
  skip_last_level = 0;
  skip_settle_count = 0;
  skip_reported = 0;
  memory_check_between_read = read_turnaround_word;
}
