// Scaling (G51/G50) and rotation (G68/G69) of the block words. Both work on
// the parsed block before any motion block is built: at the end of every
// block the parser has the block's address values replaced by their scaled or
// rotated values, so every later stage sees transformed words. The unscaled
// and unrotated values are kept so that a G50 or G69 block, and the next
// block's start, can put them back. Runs on the CNC thread; owns nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

// The words kept unscaled and unrotated, by index.
inline constexpr int16_t KEPT_X = 0, KEPT_Y = 1, KEPT_Z = 2, KEPT_I = 3, KEPT_J = 4, KEPT_K = 5, KEPT_R = 6;
inline constexpr int16_t kept_word_count = 7;
// The remembered words of the previous block, by index.
inline constexpr int16_t REMEMBERED_A = 3, REMEMBERED_B = 4, REMEMBERED_R = 5;  // X Y Z at 0 1 2
inline constexpr int16_t remembered_word_count = 6;

// --- scaling (group 11: G51 on, G50 off) ---
extern int32_t scale_center[3];         // scaling centre of X Y Z, internal units
extern int32_t scale_factors[3];        // factors of X Y Z, thousandths (1000 = 1.0)
extern int32_t scale_last_position[3];  // unscaled programmed position of X Y Z (for G91 words)
extern int32_t unscaled_words[kept_word_count];  // unscaled X Y Z I J K R, kept for G50
extern int16_t scaling_started;         // -1 after a G51 block until the next G50
extern int16_t scaling_z_hold;          // non-zero: Z words are not scaled

// --- rotation (group 16: G68 on, G69 off) ---
extern int32_t rotation_center[3];         // pivot of X Y Z
extern int32_t rotation_last_position[3];  // unrotated programmed position
extern int32_t unrotated_words[kept_word_count];  // unrotated X Y Z I J K (R unused)
extern int32_t rotation_angle;             // 0.0001 degree, 0..3599999
extern double rotation_sin, rotation_cos;  // of the angle
extern int16_t rotation_plane;             // 17 18 19: the plane the words were rotated in
extern int16_t rotation_active;            // -1 after a G68 block

// The previous block's X Y Z A B and R, remembered at every block start.
extern int32_t remembered_words[remembered_word_count];

// --- the parser's two calls ---
// Start of a block: under G68 the rotation of the kept words undone, and the
// previous block's X Y Z A B and R remembered.
void remember_block_words();
// End of a block: G69 undoes the rotation, then the scaling step and the
// rotation step. 0, or 331 for a G51 factor or G68 angle out of range, 389
// for a plane code under G68.
int16_t scale_and_rotate_block();
// The remembered words := 0, scaling and rotation ended (the modal reset).
void clear_remembered_block_words();

// --- scaling ---
int16_t start_scaling();  // a G51 block; 0 or 331
void scale_block_words();  // a block while G51 is in force
void end_scaling();       // a G50 block
// value of the letter (X Y Z I J K R) times its factor; other letters unchanged.
int32_t scale_word(int32_t value, char letter);
int32_t scale_about_center(int32_t value, int16_t axis);  // centre + scaled (value - centre)
int32_t scale_increment(int32_t value, int16_t axis);     // a G91 word scaled; the last position moves on

// --- rotation ---
int16_t start_rotation();  // a G68 block; 0 or 331
void rotate_block_words();  // a block while G68 is in force, in the plane's pair of words
void undo_rotation_words();  // the pair's words the block does not give get their unrotated values
void restore_remembered_words();  // after G51 or G68: X Y Z A B back to the previous block's, not given
void rotate_point(int32_t* x, int32_t* y);  // about the origin by the angle in force, rounded

// Puts this area's RAM words back to their values at program start.
void reset_scaling_rotation_words();
