// Stand-ins in the LATHE for what the common shape creator hands to the mill's
// irregular pocket screen, until the lathe profile store gives its own. LATHE.
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"

// PENDING: the lathe profile screen's PROFILE NUMBR field; the creator sets it when it saves.
int32_t irregular_pocket_shape_number;

// PENDING: close the profile windows and redraw the lathe profile screen. The
// safe part is done now: both windows are marked closed and the shapes read back.
void enter_irregular_pocket_screen(int16_t) {
  shape_creator_open = 0;
  shape_selector_open = 0;
  read_shape_program();
}

void reset_shape_creator_words() {
  irregular_pocket_shape_number = 0;
}
