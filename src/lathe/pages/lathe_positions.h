// The LATHE's reading of axis positions for its pages and screens: X and Z
// in tenths of the unit, X on the diameter. LATHE; CNC thread.
#pragma once
#include <cstdint>

// The LATHE form of get_axis_display_position (systems POS_OPERATOR ..
// POS_DIST_TO_OVERLAY): X and Z in tenths of the display unit, other axes in
// axis units; X on a DIAMETER PRG axis doubled in every system (OPERATOR
// before its offset is added); WORK leaves out the finish-allowance shift of
// a profile cycle. Simulated non-zero takes the GRAPHICS tool position, and
// the simulated X and Z come back in axis units. Callers that want the axis
// unit divide X and Z by 10.
int32_t get_lathe_axis_display_position(int16_t simulated, int16_t system, int16_t axis);

// The disk-key line of LIST PROG under the position block and the wear pane:
// the label after the file board's directory names, the status text on an
// older board (LATHE label 396 is the 4800 entry of the settings' baud list).
inline constexpr int16_t LABEL_DISK_KEYS = 636;   // "F2 DISK WR, F3 DISK RD,"
inline constexpr int16_t STATUS_DISK_KEYS = 515;  // "F2 DISK WR,F3 DISK RD "

// --- the POSITION page's views (position_page_lathe.cpp) ---
// The LATHE's views are built by build_position_subpages and run by
// handle_position_subpage (position_services.h, position_subpages.h) with
// these view codes: 0 the four blocks; 1..4 one system in large digits
// (OPERATOR, WORK, MACHINE, DIST TO GO); 9..12 the extra axes; in the debug
// display mode 5 servo data, 13 the second board's, 16 machine data, 6 and 8
// empty, 7 the four blocks again.
//
// One small block of a system at a text cell: the head, then each axis in use
// (up to 6 in the small layout of the CURRENT COMMANDS display, else 8) with
// five decimals (four in mm or degrees, the last digit not shown outside the
// debug mode, brought to fives by RND5 KWZ), the auxiliary axes under
// MACHINE, and in LIST PROG the disk keys. System -1 takes the selected view's.
void draw_position_block(int16_t col, int16_t row, int16_t system, int16_t simulated);
// OPERATOR at (22, 2), WORK at (42, 2), MACHINE at (22, 11), DIST TO GO at (42, 11).
void draw_four_position_blocks();
