// Position services that draw in text cells rather than in windows, and the
// small machine indicators that go with jogging: the ORIGIN action that
// zeroes or presets the OPERATOR position, the rotary-unclamp code of the
// status bar, the mode-dependent jog status line, one coordinate system's
// axis list in text cells, and the list of position sub-pages that the
// sub-page display steps through. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// Kinds of the entries of position_subpage_list.
inline constexpr int16_t SUBPAGE_JOG_POSITIONS = 0;    // 0-3: one system (kind - 1; 0 the jog view)
inline constexpr int16_t SUBPAGE_COMBINED = 4;         // the combined page
inline constexpr int16_t SUBPAGE_SERVO_DATA = 5;       // servo data of the first board
inline constexpr int16_t SUBPAGE_EMPTY_6 = 6;
inline constexpr int16_t SUBPAGE_FOUR_SYSTEMS = 7;     // the four systems together
inline constexpr int16_t SUBPAGE_EMPTY_8 = 8;
inline constexpr int16_t SUBPAGE_AUX_FIRST = 9;        // 9-12: axes 5-9
inline constexpr int16_t SUBPAGE_AUX_LAST = 12;
inline constexpr int16_t SUBPAGE_BOARD2_SERVO = 13;    // servo data of the second board
inline constexpr int16_t SUBPAGE_PULSE_TIMING = 14;
inline constexpr int16_t SUBPAGE_ENCODER = 15;
inline constexpr int16_t position_subpage_list_size = 16;

// Codes of the rotary-unclamp indicator (status texts 53 to 58).
inline constexpr int16_t UNCLAMP_NONE = 0, UNCLAMP_A = 1, UNCLAMP_B = 2, UNCLAMP_C = 3;
inline constexpr int16_t UNCLAMP_AB = 4, UNCLAMP_CA = 5, UNCLAMP_CB = 6;

inline constexpr int16_t aux_axis_slots = 4;  // auxiliary axes C U V W

// --- state ---
extern int16_t position_subpage;                                   // index into position_subpage_list
extern int16_t position_subpage_list[position_subpage_list_size];  // entry kinds (SUBPAGE_*)
extern int16_t position_subpage_count;                             // entries of the list
extern int16_t aux_axis_listed_count;  // auxiliary axes draw_position_column listed (raised past the skipped ones)

// --- actions ---
// ORIGIN: with a typed "X2.5" the OPERATOR position of the axis becomes the
// number; with an empty line in a JOG mode the selected axis reads 0.
// Refuses with INVALID AXIS or INVALID NUMBER and leaves the offsets. 0.
// LATHE: axes X Y Z A B C, the jog axis 0..5, X and Z in tenths with X on
// the diameter (the offset then holds tenths too).
int16_t set_operator_origin();
// ORIGIN's number: true when the input line after its axis letter holds a
// number within +-999999 (thousandths with three_decimals, else ten-thousandths).
bool read_origin_value(bool three_decimals, int32_t* value);
// The rotary-unclamp code from the brake outputs and the axis switches,
// stored with set_unclamp_indicator; not changed on the conversational display.
void update_rotary_unclamp_indicator();
// The code for A and B unclamped as the two swap switches make them (0..6).
int16_t rotary_unclamp_code_for(bool a_unclamped, bool b_unclamped, bool swap_a_c, bool map_4th);

// --- text-mode drawing ---
// The mode-dependent line three rows above the bottom of the viewport: the
// run switches, the jogging axis, the zero-return letters, the edit block keys.
void draw_jog_status_line();
// One coordinate system's axis list at text cell (x, y); system -1 takes the
// system of the current sub-page (MACHINE when it shows none).
void draw_position_column(int16_t x, int16_t y, int16_t system, int16_t simulated);
// Auxiliary axis i (0..3, C U V W) at the text cursor: its letter and its
// position right-aligned in 12 characters; "*.****" while its state is negative.
void draw_aux_axis_position(int16_t i);
// The letter of the jogged axis as the jog status line shows it (blank when none).
char jogged_axis_letter(int16_t state_sum);

// --- sub-page list ---
// Fills position_subpage_list from the configuration (start-up and the sub-page display).
void build_position_subpages();

// Puts this area's RAM words back to their values at program start.
void reset_position_service_words();
