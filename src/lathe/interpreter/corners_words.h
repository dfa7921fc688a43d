// Shared between the two corner forms (corners.cpp, the ",C"/",R" corner;
// corners_g01.cpp, the G01 I/K/R corner): reading and rewriting the words of
// the block being prepared, and the feed mode its moves are queued with.
#pragma once
#include <cstdint>

#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"

namespace corner_words {

inline constexpr int16_t FEED_PER_REVOLUTION = 99;  // G99

inline bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
inline int32_t& word(char letter) { return block_word_values[letter_slot(letter)]; }
inline int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? int16_t(99) : int16_t(98); }
inline void set_word(char letter, int32_t value) {
  word(letter) = value;
  block_word_counts[letter_slot(letter)] = 1;
  block_axis_mask |= letter_bit(letter);
}
inline void clear_word(char letter) {
  block_word_counts[letter_slot(letter)] = 0;
  block_axis_mask &= ~letter_bit(letter);
}

}  // namespace corner_words
