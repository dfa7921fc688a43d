// The lathe's raw word readers and the speed-variation indicator's blink: bit
// readers of the controller's input, status and second-board words counted
// from the top bit, input n of the second input word through the board's map,
// the motion interlock as a closed/open answer, and the 100-tick blink of the
// speed-variation indicator. Nothing calls these yet; they are kept with the
// other lathe I/O helpers so a caller finds them beside read_input.
#include <atomic>

#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "lathe/control/spindle_io.h"

int16_t speed_variation_blink_count;
int16_t speed_variation_blink_down;

// Bit 31 - n of a word; numbers outside 0..31 have no bit and read 0 rather
// than shifting by a wrapped amount.
static int16_t top_counted_bit(uint32_t word, int16_t n) {
  if (n < 0 || n > 31) return 0;
  return int16_t((word >> (31 - n)) & 1);
}

int16_t read_input_word_bit(int16_t n) { return top_counted_bit(input_word.load(std::memory_order_relaxed), n); }

int16_t read_status_word_bit(int16_t n) {
  return top_counted_bit(spindle_drive_status_word.load(std::memory_order_relaxed), n);
}

int16_t read_board_word_bit(int16_t n) { return top_counted_bit(m2_input_word.load(std::memory_order_relaxed), n); }

int16_t read_input_second_word(int16_t n) {
  if (n < 1 || n > 64) return 0;
  // The lathe's map repeats the board's 32 entries for inputs 33..64.
  const int16_t entry = int16_t((n - 1) % 32 + 1);
  return int16_t((input_word_2.load(std::memory_order_relaxed) >> ((31 - input_bit_map[entry]) & 31)) & 1);
}

bool motion_interlock_closed() { return get_interlock_permission(INTERLOCK_CYCLE) == 0; }

int16_t speed_variation_blink() {
  if (speed_variation_blink_down) {
    if (--speed_variation_blink_count <= 0) {
      speed_variation_blink_count = 0;
      speed_variation_blink_down = 0;
    }
    return 1;
  }
  if (++speed_variation_blink_count >= speed_variation_blink_ticks) speed_variation_blink_down = 1;
  return 0;
}

void reset_io_reader_words() {
  speed_variation_blink_count = 0;
  speed_variation_blink_down = 0;
}
