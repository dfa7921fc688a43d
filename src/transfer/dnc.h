// DNC: a program too long for program memory runs from a ring of blocks in
// the free part of program memory while it arrives over RS-232 or from a disk
// file. Readers that meet the wrap mark '>' continue at the ring start.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr uint8_t dnc_wrap_mark = '>';
extern int32_t dnc_ring_start;  // program-memory offset of the first block of the ring

// The block before pos in the DNC ring (or in memory before the ring).
int32_t previous_dnc_block(int32_t pos);
extern int16_t dnc_state;           // 2 receiving, 3 the end of the program seen
extern int16_t dnc_block_wait;      // -1 while the DNC run waits for more text
extern int32_t dnc_write_position;  // where the next received block is stored

// Puts this area's RAM words back to their values at program start.
void reset_dnc_words();
