// The motion-block builders as the motion queue calls them. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

extern int16_t last_move_was_feed;  // 0 when the last move queued was a rapid

// A feed move of the X Y Z A B targets into the record at the write index,
// with code and feed; 0 or a negative alarm.
int16_t build_feed_move(const int32_t* targets, int32_t axis_mask, int16_t code, int32_t feed);
// The same for the axes U V W T of the second motion board.
int16_t build_aux_feed_move(const int32_t* targets, int32_t axis_mask, int16_t code, int32_t feed);

// Puts this area's RAM words back to their values at program start.
void reset_motion_builder_words();
