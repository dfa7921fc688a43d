// Stand-in for the mirror-image words until the axis position output area is built.
#include "executive/mirror_image.h"

// PENDING: set by the mirror-image commands of the axis position output area.
int32_t mirror_zero[10];

void reset_mirror_image_words() {
  for (auto& z : mirror_zero) z = 0;
}
