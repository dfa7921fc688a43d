// Stand-ins for scaling and rotation until they are built.
#include "interpreter/scaling_rotation.h"

// PENDING: undo the rotation of the remembered words under G68 and remember X Y Z A B and R.
void remember_block_words() {}
// PENDING: G69 undoes the rotation; G51 sets or applies the scale factors, G50 ends scaling; G68
// sets or applies the rotation (389 for a plane code under G68). No change until then.
int16_t scale_and_rotate_block() { return 0; }
// PENDING: zero the remembered words.
void clear_remembered_block_words() {}
// PENDING: G68 sets the rotation; until then no block is rotated.
int32_t rotation_angle;
int16_t rotation_active;

void reset_scaling_rotation_words() {
  rotation_angle = 0;
  rotation_active = 0;
}
