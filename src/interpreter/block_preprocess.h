// Block preprocessing and look-ahead feed planning: every committed record of
// the motion queue is preprocessed once, in queue order, at the prep index,
// between commit and execution. Motion records have their travel checked and
// are turned into controller terms (targets and arc geometry in counts, feed
// defaults); each record gets the `ready` value that tells the executor what
// to do with it. With HIGH SPD MACHINING the path speed is planned over the
// queued moves in the feed_plan ring: corner limits from the change of
// direction, a backward pass that keeps each junction reachable, and short
// lines merged into their predecessor. Runs on the CNC thread (the main
// loop's service_block_interpreter); the executor reads a record only once
// rdyq counts it. Owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "interpreter/motion_queue.h"

// One junction of the look-ahead ring. The squares are kept in 64 bits: a
// feed word or a length of more than 46340 counts does not fit its square in
// 32 bits.
struct feed_plan_rec {
  int64_t junction_v2;  // speed² allowed at the start of the move; bit 0: limited by the next move's deceleration; negative stops the backward pass
  int64_t corner_v2;    // corner speed limit²
  int64_t length;       // the move's length; bit 0: the move is too short to reach its corner limit
  int64_t feed_v2;      // programmed feed²
};
inline constexpr int16_t feed_plan_size = 120;  // entries 1..119 used as a ring; 119 also stands before the first
inline constexpr int32_t corner_h_threshold = 46341;  // a change beyond about 45 degrees enlarges h
inline constexpr int32_t arc_feed_cap = 694;          // the highest feed word of an arc
inline constexpr int32_t feed_word_count = 60000;     // the controller word conversion of feeds

// --- state ---
extern feed_plan_rec feed_plan[feed_plan_size];
extern int16_t feed_plan_index;        // newest entry; 0 the table is not started
extern int32_t plan_directions[5];     // per X..B: the previous move's direction, a fraction of 65536
extern int32_t plan_last_targets[5];   // per X..B: the last target (counts)
extern int32_t plan_saved_targets[5];  // the last targets before the current move
extern int16_t merge_state;            // 0 no merge; 1 the previous line may absorb the next
extern int32_t controller_corner_word; // the corner factor handed to the controller when the table starts

// --- steps ---
void preprocess_next_block();              // the record at the prep index
int16_t check_block_travel_limits();       // MILL: 0, or the negated alarm of the first violation
// MILL: controller terms of the motion record at the prep index. LATHE (src/lathe/interpreter/block_prepare.cpp):
// the whole preparation of the block at the prep index, which preprocess_next_block runs.
void prepare_block_for_controller();
void plan_look_ahead_feed(motion_block_rec* r);
// The maximum-feed pair and the jog handle's feed pair of a move record
// (MILL, block_preprocess_mill.cpp; a lathe record has no such words).
void prepare_block_feed_limits(motion_block_rec& r);
void queue_feed_per_rev_marker();          // the 'G' 0 marker of G95 (passes through as a run-time word)
// Spindle acceleration for a spindle tied to a feed (parameter x S / F, F x S
// under G95, x the ratio of two axis parameters), capped. Not called in MILL.
int32_t compute_synced_spindle_accel(int32_t s, int32_t f, int16_t per_rev, int32_t parameter, int32_t ratio_num,
                                     int32_t ratio_den, int32_t accel_limit);
void reset_feed_plan();                    // the table empty

// Puts this area's RAM words back to their values at program start.
void reset_block_preprocess_words();
