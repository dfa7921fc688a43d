// Scaling (G51/G50) and rotation (G68/G69) of the block words as the parser
// calls them at the start and at the end of every block. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

// Start of a block: under G68 the rotation of the remembered words undone,
// and the previous block's X Y Z A B and R remembered.
void remember_block_words();
// End of a block: the block's words scaled or rotated; 0 or an alarm number.
int16_t scale_and_rotate_block();
// The remembered words of A B I J K P Q R X Y Z ,C ,R := 0 (the modal reset).
void clear_remembered_block_words();

extern int32_t rotation_angle;             // 0.0001 degree, 0..3599999
extern int16_t rotation_active;            // -1 after a G68 block

// Puts this area's RAM words back to their values at program start.
void reset_scaling_rotation_words();
