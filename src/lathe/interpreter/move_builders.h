// Lathe move builders: the words of a parsed lathe block become motion
// blocks. The parser hands X, Y, Z, U and W in tenths of the axis unit
// (0.00001 in or 0.0001 mm) and X as a diameter where the X axis has
// DIAMETER PRG; the builders halve X by the diameter rule, convert the
// travel to motor counts and fill the feed fields of a block (feed per
// minute under G98, per revolution under G99). Also the G112 polar
// conversions, the machine-coordinate moves and the spindle-select block.
// CNC thread; nothing here is kept in battery-backed memory.
//
// The commanded targets (`axis_targets`) and offsets stay in the axis unit:
// the block preparation, the run tracking and the positions that read them
// are common code that counts in that unit. A word in tenths is rounded to
// the axis unit (halves away from zero) where it becomes a target; lengths
// and counts are taken from the targets.
//
// Y: the parser delivers Y in tenths like X and Z; a Y target is in the axis
// unit like every axis but X and Z, so a Y word is divided by 10, rounded
// half away from zero.
#pragma once
#include <cstdint>

struct motion_block_rec;

// Letter bits of a block's words (bit n is letter 'A' + n), as block_axis_mask holds them.
inline constexpr int32_t WORD_A = 0x1, WORD_B = 0x2, WORD_C = 0x4, WORD_H = 0x80;
inline constexpr int32_t WORD_U = 0x100000, WORD_V = 0x200000, WORD_W = 0x400000;
inline constexpr int32_t WORD_X = 0x800000, WORD_Y = 0x1000000, WORD_Z = 0x2000000;
// queue_machine_move's mask of X, Y, Z, A, B and C; 0x80 lets B move under HYDRAULIC TAILSTOCK.
inline constexpr int32_t MACHINE_MOVE_XYZABC = 0x3800007;
inline constexpr int32_t MACHINE_MOVE_TAILSTOCK_B = 0x80;

// --- state ---
extern int32_t polar_point[2];        // G112: Cartesian X and Y (axis unit) of the point being built
extern int32_t per_rev_feed_cache;    // the last feed-per-revolution ratio (8.24), 0 none
extern int16_t block_words_in_tenths; // 1 while the parsed block's axis words are in tenths for these builders

// The motion record being filled at the write index.
motion_block_rec& motion_write_block();

// --- units ---
// A word in tenths of the axis unit as a value in the axis unit, halves away from zero.
int32_t tenths_to_axis_units(int32_t tenths);
// The LATHE length of a rotary move: for C (axis 5) the path of angle (0.001
// degree) on the surface of setting 102 C AXIS DIAMETER; 0 for every other axis.
int32_t lathe_rotary_move_length(int32_t angle, int16_t axis);

// --- targets and G112 ---
// Previous X and C targets := the targets; X target := x - X offset (x under
// G53); C target += c_delta. x in the axis unit.
void set_polar_target(int32_t x, int32_t c_delta);
// x := r cos a, y := r sin a; angle in 0.001 degree, rounded to the unit of r.
void polar_to_cartesian(int32_t r, int32_t angle, int32_t* x, int32_t* y);
// The angle of (x, y) in 0.001 degree, 0 .. 359999, through compute_point_angle_hw.
void polar_angle_of_point(int32_t x, int32_t y, int32_t* angle);

// --- builders ---
// The feed move (G01): mask is the block's letter bits; x, y, z in tenths, a,
// b, c in their axis units; U, W and H are read from the block; a bit of
// incremental (WORD_X, WORD_Y, WORD_Z, WORD_A, WORD_B, WORD_C) takes that
// word as G91; mode 98 or 99. Result 0, or the alarm that was queued.
int16_t build_feed_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        int32_t incremental, int16_t mode);
// The rapid (G00) with the same words; under G112 the polar rapid.
void queue_point_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                      int32_t incremental);
// G112 rapid of the block's X, Y (Cartesian, tenths) and Z.
void queue_polar_point_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t incremental);
// G02 (direction 2) or G03 (3) of the block's words.
void build_arc_move(int16_t direction);
// Queues an absolute arc (kind 2 G02, 3 G03) in the X-Z plane from the
// current targets to (x on the diameter, z), in tenths, from its radius, at
// the F of the parsed block; 0 or the alarm queued. The record's letter is the kind.
int16_t queue_profile_arc(int16_t kind, int32_t x_tenths, int32_t z_tenths, int32_t radius_tenths);
// The geometry of an arc, in tenths of the axis unit.
struct arc_geometry {
  double centre_first, centre_second;  // offsets of the centre from the start
  double radius;
  double length;                       // the path length
};
// The arc from the start (sa, sb) to the end (ea, eb) of the plane's first
// and second axis, clockwise for direction 2: by the radius r (by_radius) or
// by the centre offsets ci, cj. 0, or 302, 303 or 304.
int16_t compute_arc_centre(int16_t direction, double sa, double sb, double ea, double eb, bool by_radius, double r,
                           double ci, double cj, arc_geometry* out);
// Rapid of X and/or Z to targets in the axis unit.
void queue_axis_xz_move(int32_t mask, int32_t x, int32_t z);
// The feed fields of block from feed (counts per minute) by mode (98 per
// minute, 99 per revolution); keep takes the cached ratio. 0, or the alarm
// queued in place of the block (629, 390).
int16_t set_block_feed(motion_block_rec& block, int32_t feed, int16_t mode, int16_t keep);
void clear_per_rev_feed_cache();
// A machine-coordinate rapid of one axis by letter ('A' A, 'B' B unless
// SIMPLE TAILSTOCK, 'C' C, 'U' 'V' 'W' 'X' 'Y' 'Z'); any other letter
// commits an empty block.
void queue_single_axis_machine_move(char letter, int32_t position);
// The spindle speed of a feed per revolution (the block's S, the last speed queued, or the speed in force).
int32_t block_speed();
// The spindle-select block ('S', code 102): 0 the secondary spindle, 1 the main.
void queue_spindle_select_block(int32_t value);

// --- cycle positioning and tapping (tap_builders.cpp) ---
// The rapid of a drilling or tapping cycle over its hole: X (diameter rule),
// Y, A, B and C of the block, always "SBK", "EXT" with setting 57. Nothing is
// queued when the block moves none of them (unless the cycle is G84 or G184)
// or when position_reached says a repetition of the block is already there.
void queue_cycle_positioning_move(int16_t position_reached);
// Spindle counts of a tap over distance (axis unit): |distance| x F word
// scale / F x the tapping spindle's counts per turn (the secondary spindle's
// with VERT TURNING CENTER); 0 without a feed.
int32_t tap_feed_per_min(int32_t distance);
// The spindle counts of the Z travel (else the X travel) of the last targets
// into the block at the write index; 0, or ALARM_NO_TAP_TRAVEL when neither moved.
int16_t tap_feed_per_rev();
// The tap feed of a tapping cycle, code 84 (per revolution, code 17) or 184
// (per minute, code 18), with the secondary spindle's select blocks under G14.
// 1 when the tap block was queued; 0 when an alarm block (390, 320, 393) was queued instead.
int16_t queue_tap_cycle_move(int16_t code);

// --- spindle-synchronised taps (tap_builders_g195.cpp) ---
// The spindle counts of a G195/G196 tap into the block at the write index:
// tap_feed_per_rev's rule over the tapping axis (Z when the tap block has a
// Z word, else X); 0, or ALARM_NO_TAP_TRAVEL when that axis does not move.
int16_t tap_feed_ratio();
// The rigid tap of a vertical turning centre, cut by the secondary spindle:
// flag 1 for G195/G196 (X or Z), 0 for G95/G186 under RIGID TAPPING (Z).
// Select block 0, the secondary spindle's speed (at most parameter 353),
// both spindles stopped, the tap block (code 17 forward, 18 reverse), select
// block 1 and the machine-coordinate rapid back to the start. 1 when the tap
// block was queued; 0 when an alarm block (386, 390, 320, 93) was queued.
int16_t queue_rigid_tap_move(int16_t flag);
// The same tap cut by the live tool (code 88 forward, 89 reverse): the
// live tool's change speed and dwell after a turret index, the speed, M05,
// the tap block and the rapid back; no select blocks. 1 or 0 as above.
int16_t queue_live_tool_tap_move(int16_t flag);

// --- the modal motion step ---
// The block's move in the modal motion group (G00, G01, G02, G03) by these
// builders; then the block's words go back to the axis unit.
void queue_lathe_block_move();
// 1 when the block just parsed is one these builders take with its words in
// tenths: a move of the motion group (G00-G03, or the G32, G90, G92 and G94
// cycles the motion-group step hands to their builders), no non-modal code
// but G09 and G53, no canned cycle; a G43/G44 block too (the lathe keeps no
// length offset, so its H is C travel). Under G41/G42 the commit hands each
// move to the tool-nose compensation.
int16_t lathe_builders_take_block();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_move_words();
