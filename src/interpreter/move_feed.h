// The feed of interpolated moves: every line or arc that goes into the motion
// queue carries its feed in motor counts per minute, worked out from F, the
// feed mode (G93 inverse time, G94 per minute, G95 per revolution) and the
// move's two lengths (path length in units, count length in motor counts).
// Also the F-word check of the parser, the rescale after cutter compensation
// changed a line, and the bound of the path speed by the axes' maximum speeds.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

struct motion_block_rec;

inline constexpr int16_t FEED_NONE = -320;         // NO FEED RATE
inline constexpr int16_t FEED_ABOVE_MAXIMUM = -309;  // EXCEEDED MAX FEEDRATE
inline constexpr int32_t path_speed_unbounded = 665846400;  // the path-speed bound before any axis limits it

// --- state ---
extern int32_t axis_move_counts[10];    // motor counts of the last move of each axis X Y Z A B C U V W T
extern int32_t max_feed_words[2];  // the controller's maximum-feed words (the start-up exchange fills them)
extern int32_t last_path_speed_bound;   // the bound limit_path_speed found last (counts per minute)

// result, or -320 for F <= 0, or -309 for F (times S in G95) above the maximum
// feed; in G93 only the first test applies.
int16_t check_feed_word(int16_t result);
// The maximum feed in internal units per minute (MAX FEED x 10000, x 25400 metric).
int64_t maximum_feed_units();
// Fills the record's feed from F; code, or -320 (F < 1, feed left as it was)
// or -309 (above the maximum feed). On entry length_2 holds 16 times the path
// length, on return the path length.
int16_t set_move_feed(motion_block_rec* block, int16_t code, int16_t axis, int32_t f);
// New count and path lengths of the record in slot after compensation, the feed kept per unit of path.
void rescale_move_feed(int16_t slot, int32_t count_length, int32_t path_length);
// max_feed from the controller words; the path speed bounded by the moving axes' maximum speeds.
void limit_path_speed(motion_block_rec* block);
// The controller's maximum-feed words into a move record (MILL body in
// move_feed_mill.cpp; the LATHE's comes with its move builders).
void store_block_max_feed(motion_block_rec& block);

// Puts this area's RAM words back to their values at program start.
void reset_move_feed_words();
