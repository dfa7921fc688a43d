// Mirror imaging of the axes as the jog executor sees it: the mirror zero of
// each mirrored axis. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int32_t mirror_zero[10];  // per axis, axis units: the position mirrored about

// G101 (code 101) mirrors, G100 stops mirroring the axes whose words the
// block being interpreted gives; mirror_active follows.
void set_mirror_image(int16_t gcode);

// Puts this area's RAM words back to their values at program start.
void reset_mirror_image_words();
