// Shared between the files of the P-Q cycles (stock_removal.cpp,
// stock_removal_type1.cpp, pattern_cycles.cpp): the words of the cycle block
// and the program positions they start from.
#pragma once
#include <cstdint>

// The cycle block's words.
bool block_has(char letter);
int32_t block_word(char letter);
// An axis word (U, W) in tenths, whatever unit the parser left it in.
int32_t block_tenths_word(char letter);
// The allowances of the cycle block into stock_removal: U and W the
// finishing allowances, I and K the roughing allowances (radius), which the
// finishing allowances then include; a word the block does not give is 0.
void take_allowance_words();
// True while the program runs from a device file.
bool device_program_run();
// Block N<n> in the running program (in memory or its device file) from
// offset from, wrapping to its start; -1 none.
int32_t find_pq_block(int32_t n, int32_t from);
// The offset of the cycle block in program memory or in the device file.
int32_t cycle_block_offset();
// The program reads on with the block after the block at offset (in memory or the device file).
void continue_after_block(int32_t offset);
// The program position of X (on the diameter) and Z in tenths.
int32_t program_x_tenths();
int32_t program_z_tenths();
// Rapid (kind 0) or feed (any other kind) of X and Z (mask WORD_X, WORD_Z) to
// absolute program points in tenths, X on the diameter.
void cycle_move(int16_t kind, int32_t mask, int32_t x, int32_t z);
// The last block queued becomes a single-block stop point ("SBK").
void mark_last_block_single();
// Op 2 of a P-Q cycle g: 0 when the block is not N<Q>; the first call at
// N<Q> returns from the profile's local call (-1), the second resumes the
// cycle (1: group 0 set back to g; the caller sets the state).
int16_t reach_profile_end(int16_t g);
