// The lathe's mirror state (CNC thread): the axes mirrored by G101, the axes
// inverted by settings 45 (X) and 47 (Z), and the Z reversal of the G14
// spindle swap, exclusive-ored into mirror_bits, which every new motion
// block carries. These are the LATHE bodies of the common mirror-image
// reset and update; the MILL bodies are in interpreter/modal_state.cpp.
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "lathe/control/program_run.h"

int16_t spindle_swap_mirror_bits;

void update_mirror_bits() {
  mirror_bits = int16_t(mirror_program_bits ^ mirror_setting_bits ^ spindle_swap_mirror_bits);
  mirror_active = mirror_bits ? int16_t(-1) : int16_t(0);
}

void reset_mirror_image() {
  mirror_program_bits = 0;
  mirror_setting_bits = 0;
  spindle_swap_mirror_bits = 0;
  if (get_setting(SETTING_MIRROR_IMAGE_X_AXIS)) mirror_setting_bits |= mirror_bit(AXIS_X);
  if (get_setting(LSETTING_MIRROR_IMAGE_Z_AXIS)) mirror_setting_bits |= mirror_bit(AXIS_Z);
  update_mirror_bits();
}

void set_spindle_swap_mirror(int16_t swapped) {
  if (swapped) spindle_swap_mirror_bits = int16_t(spindle_swap_mirror_bits | mirror_bit(AXIS_Z));
  else spindle_swap_mirror_bits = int16_t(spindle_swap_mirror_bits & ~mirror_bit(AXIS_Z));
  update_mirror_bits();
}

void reset_mirror_state_words() {
  spindle_swap_mirror_bits = 0;
}
