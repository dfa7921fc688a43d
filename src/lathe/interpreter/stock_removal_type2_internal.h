// Shared between the type II engines of G71 (stock_removal_type2.cpp) and
// G72 (stock_removal_type2_g72.cpp): slot arithmetic of the 40-slot stores,
// the direction test, the queue-space gate and the move along one profile
// element.
#pragma once
#include <cstdint>

#include "lathe/interpreter/profile_capture.h"

namespace type2 {

inline constexpr int16_t STATE_READ = 3, STATE_SECOND_PASS = 8;
inline constexpr int16_t ring_size = profile_ring_size;

// The store slot before and after s, 39 and 0 wrapping.
inline uint16_t slot_before(uint16_t s) { return uint16_t((s + ring_size - 1) % ring_size); }
inline uint16_t slot_after(uint16_t s) { return uint16_t((s + 1) % ring_size); }
inline bool is_arc(const profile_element_rec& e) { return e.kind == 2 || e.kind == 3; }
// True when a lies beyond b in direction d (strictly).
inline bool beyond(int32_t a, int32_t b, int16_t d) { return d < 0 ? a < b : a > b; }

// True when n more blocks do not fit in the motion queue (the step waits).
bool no_room(int16_t n);
// The feed-mode code of the running modal group 5 (98 or 99).
int16_t feed_mode();
// Both element stores emptied and enabled, the ring's limit -1, the table's 40.
void empty_stores();
// A move along profile element e to (x, z), X on the diameter: a feed line
// (rapid elements are followed at feed too), or the arc rebuilt from its radius.
void queue_element_move(profile_element_rec& e, int32_t x, int32_t z);

// A move along follow_table entry index to (x, z), X on the diameter.
void queue_follow_move(uint16_t index, int32_t x, int32_t z);
// Step 0 of both engines: level (level_x of G71, level_z of G72) one cut
// depth on in direction; when that passes the domain's inner peak the domain
// is put on the stack instead (push_domain) and the stretch before it read.
void step_to_next_level(int32_t& level, int16_t direction, int32_t peak, int16_t g_code, const char* buffer);
// The first part of the finished-domain step: the outermost domain goes on
// to the second pass; a nested one is taken back from the stack when the
// queue has room. True when it was, and the engine's moves back to it follow.
bool pop_finished_domain(int16_t g_code, const char* buffer);

// Step 3 of both engines once the level's exit is found: the exit is kept
// as the pass's exit and the cut runs along the level (mask the moving axis)
// to (x, z), X on the diameter; then the follow up the Q side (step 4).
void cut_level_to_exit(int32_t mask, int32_t x, int32_t z);
// The end of step 5 of both engines: the follow starts again at the level's
// entry, the pass's exit becomes the previous exit, the next level follows.
void next_level_from_entry();
// The profile pass of both type II cycles after its approach: the P-Q blocks
// run as a local call from the start point less the finishing allowances as
// the profile's direction leaves them (G71 X+, Z-; G72 X-, Z+), with the
// nose compensation the cycle block found.
void run_type2_profile_pass(int16_t g_code);

// Walks follow_table from its index while the level lies beyond an entry's
// reach in direction: -1 the entry at the index is the one the level
// crosses; 1 the walk passed first_turn, or the level equals that entry's
// reach (the first bottom); 0 the table ran out.
int16_t find_table_crossing(int32_t level, int16_t first_turn, int32_t (*reach)(uint16_t), int16_t direction);

}  // namespace type2
