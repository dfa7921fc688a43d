// Shared between the profile capture's files (profile_capture.cpp,
// profile_reader.cpp, corners_profile.cpp): the item walk of one profile
// block and the reader's words as one record.
#pragma once
#include <cstdint>

#include "lathe/interpreter/profile_capture.h"

// The reader's words that a second reader (the direction tracking) keeps apart.
struct reader_state {
  int32_t current_x, current_z;
  int16_t motion_code, distance_mode, nose_code;
  int32_t default_i, default_k;
  int32_t letters;
  profile_element_rec element;
};
void save_reader_state(reader_state* s);
void restore_reader_state(const reader_state& s);

// Bytes a reader may look at in buffer: program_memory_size for program
// memory (read in place by the profile pass and G70), else the size of a
// profile buffer (lathe_profile_text, profile_blocks).
int32_t profile_buffer_limit(const char* buffer);
// Offset of the ';' of the block walked last.
extern int32_t profile_block_end;
// Walks the items of the block at offset of buffer, storing its words
// (normalising non-zero: the capture's rules, else the reader's); 0 or an
// alarm number. Every read stays inside the buffer.
int16_t walk_profile_block(int32_t offset, const char* buffer, int16_t normalising);
// Sets the motion and distance modes from the G codes of the block at
// offset; the offset of its ';', or -1 for a block it cannot step through.
int32_t scan_block_codes(int32_t offset, const char* buffer);
