// Mirror imaging of the axes by program: G100/G101 switch the program mirror
// bits of the named axes (with MAP 4TH AXIS an A or a B word switches both
// rotary channels), and the mirror zero each mirrored axis is mirrored about,
// which the jog executor reads. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

extern int32_t mirror_zero[10];  // per axis, axis units: the position mirrored about (nothing sets it: 0)

// G101 (code 101) mirrors, any other code (G100) stops mirroring the axes
// whose words the block being interpreted gives; mirror_bits and
// mirror_active follow.
void set_mirror_image(int16_t gcode);

// Puts this area's RAM words back to their values at program start.
void reset_mirror_image_words();
