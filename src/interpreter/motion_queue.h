// The motion queue as the position displays read it: the ring of 120 motion
// blocks that the interpreter fills at the write index and the executor
// takes at the read index (execution.h). Written by the CNC thread,
// read by both threads.
#pragma once
#include <cstdint>

inline constexpr int16_t motion_queue_slots = 120;
inline constexpr int16_t BLOCK_END_OF_SEQUENCE = 0x40;  // flags bit: the last block of a sequence

struct motion_block_rec {
  int32_t target[10];    // axis targets, motor counts
  int32_t value;         // word value
  int16_t kind[10];      // per-axis move code, 0 when the axis is not named
  int16_t code;          // motion code: 0 rapid, 1 line, 2 and 3 arcs, 17 and 18 rigid tapping, 100 word blocks
  int16_t class_letter;  // 'E' marks an execution marker
  int16_t flags;
  int32_t serial;        // sequence number
};

extern motion_block_rec motion_queue[motion_queue_slots];
extern int16_t motion_queue_write_index;  // slot being filled, 0..119

// Puts this area's RAM words back to their values at program start.
void reset_motion_queue_words();
