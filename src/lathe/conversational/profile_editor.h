// The lathe's profile editor: the point table of one X/Z profile (a rapid
// point, a start point and feed moves with an ANGLE, a CHAMFER and a RADIUS
// each) as the common shape creator shows and draws it. This area holds what
// the lathe's table does differently: the handle and the type digit, the
// table keys with the lathe's jog keys, and WRITE with the angle of a move
// and its Z end point. LATHE; CNC thread, inside the creator's pass.
#pragma once
#include <cstdint>

// One pass of the point table's input outside zoom mode: the jog handle, a
// typed TYPE digit, then the key in conversational_key.
void handle_profile_table_input();

// The direction of the move from (xp, zp) to (x, z) in 0.0001 degree, read
// back through "%3.3f" (a 0.001-degree resolution): 180 towards the chuck,
// 90 growing the diameter. X is a diameter.
int32_t profile_move_angle(int32_t xp, int32_t zp, int32_t x, int32_t z);
// True when an angle fits the X change of its move: below 180 degrees with
// the diameter growing, above 180 with it shrinking.
bool profile_angle_fits(int32_t angle, int32_t dx);
// The Z end point of a move of the given angle from (xp, zp) to the diameter
// x; false (and *z untouched) when it is not a finite number inside 32 bits.
bool profile_z_from_angle(int32_t xp, int32_t zp, int32_t x, int32_t angle, int32_t* z);

// Opens the editor on a profile (0-9) at column 1, row 0, top row 0: on the
// first opening the window is made and the ten profiles cleared; O80000 is
// read back each time, so the table starts as it was saved.
void open_profile_editor(int16_t profile);
// The first profile whose name is "Empty ", or profile 0 when all are used.
int16_t first_free_profile();
