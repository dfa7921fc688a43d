// Stand-in for the mirror-image words until the axis position output area is built.
#include "executive/mirror_image.h"

#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"

// PENDING: set by the mirror-image commands of the axis position output area.
int32_t mirror_zero[10];

void reset_mirror_image_words() {
  for (auto& z : mirror_zero) z = 0;
}

// PENDING: the MAP 4TH AXIS pairing of A and B and the mirror state of the jog executor; until then only the
// program mirror bits of the named axes and mirror_active.
void set_mirror_image(int16_t gcode) {
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  for (int16_t axis = 0; axis < 5; ++axis) {
    if (block_word_counts[letter_slot(letters[axis])] == 0) continue;
    if (gcode == 101) mirror_program_bits = int16_t(mirror_program_bits | mirror_bit(axis));
    else mirror_program_bits = int16_t(mirror_program_bits & ~mirror_bit(axis));
  }
  update_mirror_bits();
}
