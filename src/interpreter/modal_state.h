// Modal state of the interpreter: the code in force in each of the 20 modal
// G-code groups (and the codes in force at the block the machine executes),
// the tables that say which G code belongs to which group and which M codes
// exist, the mirror-image bits, and the interpreter's copy of the work
// offsets. reset_modal_codes puts it back at a program end and on RESET. Runs
// on the CNC thread; reads the work offsets in battery-backed memory.
#pragma once
#include <cstdint>
#include <span>

#include "config.h"

inline constexpr int modal_group_count = 20;

// Groups by number (the LATHE's codes after "LATHE:" where they differ).
inline constexpr int16_t GROUP_NONMODAL = 0;
inline constexpr int16_t GROUP_MOTION = 1;         // G00 G01 G02 G03; LATHE also G32 and the cycles G90 G92 G94
inline constexpr int16_t GROUP_PLANE = 2;          // G17 G18 G19
inline constexpr int16_t GROUP_DISTANCE = 3;       // G90 G91; LATHE: always 90 (U and W are the incremental words)
inline constexpr int16_t GROUP_POLAR = 4;          // LATHE: G112 G113 polar interpolation
inline constexpr int16_t GROUP_FEED_MODE = 5;      // G93 G94 G95; LATHE: G98 feed per minute, G99 per revolution
inline constexpr int16_t GROUP_UNITS = 6;          // G20 G21
inline constexpr int16_t GROUP_CUTTER_COMP = 7;    // G40 G41 G42 G141
inline constexpr int16_t GROUP_LENGTH_COMP = 8;    // G43 G44 G49 G143
inline constexpr int16_t GROUP_CANNED_CYCLE = 9;   // G73 .. G169, G80 none
inline constexpr int16_t GROUP_RETURN_PLANE = 10;  // G98 G99
inline constexpr int16_t GROUP_SCALING = 11;       // G50 G51
inline constexpr int16_t GROUP_WORK_OFFSET = 12;   // G52 G54-G59 G110-G129 G154
inline constexpr int16_t GROUP_CONSTANT_SURFACE_SPEED = 13;  // G96 constant surface speed (no MILL code belongs to it)
inline constexpr int16_t GROUP_EXACT_STOP = 15;    // G61 G64
inline constexpr int16_t GROUP_ROTATION = 16;      // G68 G69
inline constexpr int16_t GROUP_SPINDLE_SWAP = 17;  // LATHE: G14 G15 secondary spindle swap
inline constexpr int16_t GROUP_MACRO_CALL = 19;    // the G codes of the macro programs O9010-O9019

// Default code of each group (-1 none) and its reset flag (1: a reset gives the default back).
inline constexpr int16_t mill_modal_defaults[2 * modal_group_count] = {
    // 0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16  17  18  19
    -1, 0, 17, 90, -1, 94, 20, 40, 49, 80, 98, 50, 54, -1, -1, 64, 69, -1, -1, -1,  // default
    1,  0, 1,  0,  1,  0,  1,  1,  1,  0,  0,  1,  0,  1,  1,  1,  1,  1,  1,  1,   // reset flag
};
// LATHE: turning in the ZX plane (G18), polar interpolation off (G113), feed
// per revolution (G99), constant surface speed off (G97); the reset flags
// are the MILL's.
inline constexpr int16_t lathe_modal_defaults[2 * modal_group_count] = {
    // 0   1   2   3    4   5   6   7   8   9  10  11  12  13  14  15  16  17  18  19
    -1, 0, 18, 90, 113, 99, 20, 40, -1, 80, -1, -1, 54, 97, -1, 64, -1, -1, -1, -1,  // default
    1,  0, 1,  0,  1,   0,  1,  1,  1,  0,  0,  1,  0,  1,  1,  1,  1,  1,  1,  1,   // reset flag
};
inline constexpr const int16_t (&modal_defaults)[2 * modal_group_count] = is_mill ? mill_modal_defaults : lathe_modal_defaults;

// Which G codes belong to which group; every other code 0..255 has none.
struct gcode_group_row {
  int16_t group;
  int16_t first, last;  // a run of codes
};
inline constexpr gcode_group_row mill_gcode_group_defaults[] = {
    {0, 4, 4},     {0, 9, 10},    {0, 12, 13},   {0, 28, 29},   {0, 31, 31},   {0, 35, 37},   {0, 47, 47},
    {0, 53, 53},   {0, 60, 60},   {0, 65, 65},   {0, 67, 67},   {0, 70, 72},   {0, 92, 92},   {0, 100, 103},
    {0, 107, 107}, {0, 136, 136}, {0, 150, 150}, {0, 174, 174}, {0, 184, 184}, {0, 187, 188},
    {1, 0, 3},
    {2, 17, 19},
    {3, 90, 91},
    {5, 93, 95},
    {6, 20, 21},
    {7, 40, 42},   {7, 141, 141},
    {8, 43, 44},   {8, 49, 49},   {8, 143, 143},
    {9, 73, 74},   {9, 76, 77},   {9, 80, 89},   {9, 153, 153}, {9, 155, 155}, {9, 161, 166}, {9, 169, 169},
    {10, 98, 99},
    {11, 50, 51},
    {12, 52, 52},  {12, 54, 59},  {12, 110, 129}, {12, 154, 154},
    {15, 61, 61},  {15, 64, 64},
    {16, 68, 69},
};
// LATHE: the codes of its G-code dispatcher and the turning cycles G70-G77
// are non-modal; G90, G92 and G94 are the single-pass cycles of the motion
// group, so group 3 has no code and holds 90; G95 is the live-tool rigid tap
// of the drilling group. Groups 18 and 19 take no fixed code (19: the macro
// calls that the reset adds).
inline constexpr gcode_group_row lathe_gcode_group_defaults[] = {
    {0, 4, 5},     {0, 9, 10},    {0, 28, 29},   {0, 31, 31},   {0, 35, 37},   {0, 50, 53},   {0, 65, 65},
    {0, 70, 77},   {0, 100, 103}, {0, 105, 105}, {0, 131, 131}, {0, 136, 136}, {0, 159, 161}, {0, 187, 187},
    {0, 195, 196},
    {1, 0, 3},     {1, 32, 32},   {1, 90, 90},   {1, 92, 92},   {1, 94, 94},
    {2, 17, 19},
    {4, 112, 113},
    {5, 98, 99},
    {6, 20, 21},
    {7, 40, 42},
    {8, 43, 44},   {8, 49, 49},
    {9, 80, 89},   {9, 95, 95},   {9, 184, 184},
    {12, 54, 59},  {12, 110, 111}, {12, 114, 129}, {12, 154, 154},
    {13, 96, 97},
    {15, 61, 61},  {15, 64, 64},
    {17, 14, 15},
};
inline constexpr std::span<const gcode_group_row> gcode_group_defaults =
    is_mill ? std::span<const gcode_group_row>(mill_gcode_group_defaults)
            : std::span<const gcode_group_row>(lathe_gcode_group_defaults);

// M codes built in (kind 1); every other code 0..199 is none (0) until reset adds the macro calls (2).
struct mcode_kind_row {
  int16_t first, last;
};
inline constexpr mcode_kind_row mcode_kind_defaults[] = {
    {0, 19},  {21, 28}, {30, 31}, {33, 36}, {39, 39},   {41, 42},   {46, 46},
    {48, 69}, {75, 84}, {86, 86}, {88, 91}, {93, 99},   {101, 103}, {109, 109},
};
// LATHE: its own factory table; the M codes of missing options stay built in and the dispatcher refuses them.
inline constexpr mcode_kind_row lathe_mcode_kind_defaults[] = {
    {0, 6},     {8, 15},    {17, 19},   {21, 28},   {30, 31},   {33, 39},   {41, 44},   {51, 59},
    {61, 69},   {76, 79},   {85, 86},   {88, 89},   {93, 99},   {109, 111}, {119, 119}, {121, 128},
    {133, 135}, {143, 145}, {154, 155}, {164, 164},
};

// The parameters that name the macro codes: the M codes of O9000-O9009 and the G codes of O9010-O9019.
inline constexpr int16_t first_macro_mcode_parameter = 81;  // parameters 81-90
inline constexpr int16_t first_macro_gcode_parameter = 91;  // parameters 91-100
inline constexpr int16_t macro_code_count = 10;

// Mirror-image bits: bit 6 + axis index (X 0x40, Y 0x80, Z 0x100, A 0x200, B 0x400).
constexpr int16_t mirror_bit(int16_t axis) { return int16_t(0x40 << axis); }

// --- state ---
extern int16_t modal_codes[modal_group_count];       // code in force per group; group 0 the block's non-modal code
extern int16_t modal_codes_kept[modal_group_count];  // the codes in force at the block the machine executes
extern int16_t gcode_group_table[256];               // group of each G code, -1 none
extern int16_t mcode_kind_table[200];                // per M code: 0 none, 1 built in, 2 macro call
extern int16_t rounding_mode_flag;       // non-zero: round_to_int rounds halves towards zero (the LATHE always does)
extern int16_t feed_mode_word;           // 94 feed per minute, 95 feed per revolution
extern int16_t feed_mode_word_copy;      // the feed mode as the spindle override keys see it
extern int16_t mirror_setting_bits;      // axes mirrored by settings 45-48 and 80
extern int16_t mirror_program_bits;      // axes mirrored by G101
extern int16_t mirror_bits;              // the two exclusive-ored: the axes mirrored now
extern int16_t mirror_active;            // -1 while any axis is mirrored
extern int16_t active_tool_number;       // the tool in the spindle as of the last modal reset
extern int16_t g154_p;                   // P of the G154 in force (1..99)
extern int32_t work_offset_copy[106][10];   // the interpreter's copy of the work offset rows (X..B used)
extern int32_t work_offsets_in_effect[10];  // work offset in force per axis: the active row, plus row 0

// --- services ---
// Puts the modal state back: groups to their defaults or to the kept codes,
// the group and M-code tables rebuilt, smoothness, work offset and mirror image.
void reset_modal_codes();
void reset_mirror_image();  // mirror_setting_bits from the settings, program bits cleared
void update_mirror_bits();  // mirror_bits and mirror_active from the two bit words

// Puts this area's RAM words back to their values at program start.
void reset_modal_state_words();
