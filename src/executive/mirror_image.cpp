// G100/G101: the program mirror bits of the axes the block names. With MAP
// 4TH AXIS the A and B letters both address the one rotary table, so either
// letter switches the mirror bits of both rotary channels. The LATHE mirrors
// X and Z alone. CNC thread.
#include "executive/mirror_image.h"

#include "config.h"
#include "executive/machine_parameters.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"

int32_t mirror_zero[10];

void reset_mirror_image_words() {
  for (auto& z : mirror_zero) z = 0;
}

void set_mirror_image(int16_t gcode) {
  if constexpr (is_lathe) {
    // The LATHE mirrors X and Z only; Y, A and B words leave the bits alone.
    int16_t bits = 0;
    if (block_word_counts[letter_slot('X')] > 0) bits = int16_t(bits | mirror_bit(AXIS_X));
    if (block_word_counts[letter_slot('Z')] > 0) bits = int16_t(bits | mirror_bit(AXIS_Z));
    if (gcode == 101) mirror_program_bits = int16_t(mirror_program_bits | bits);
    else mirror_program_bits = int16_t(mirror_program_bits & ~bits);
    update_mirror_bits();
    return;
  }
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  const bool map_4th = (common_switch_4() & CS4_MAP_4TH_AXIS) != 0;
  int16_t bits = 0;
  for (int16_t axis = 0; axis < 5; ++axis) {
    if (block_word_counts[letter_slot(letters[axis])] == 0) continue;
    bits = int16_t(bits | mirror_bit(axis));
    if (map_4th && axis >= 3) bits = int16_t(bits | mirror_bit(3) | mirror_bit(4));
  }
  if (gcode == 101) mirror_program_bits = int16_t(mirror_program_bits | bits);
  else mirror_program_bits = int16_t(mirror_program_bits & ~bits);
  update_mirror_bits();
}
