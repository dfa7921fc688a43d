// The dispatchers of a block's codes as the read-ahead and the modal motion
// step call them: the non-modal G-code dispatcher, the work offset selection,
// the queueing of a block's remaining words (M, S, T, H and the like), the
// address-word interpreter and the canned-cycle interpreter. Runs on the CNC
// thread, inside the interpretation of a block.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t tool_group_length_offset;    // length offset number of the tool-group entry chosen last, -1 none
extern int16_t tool_group_diameter_offset;  // its diameter offset number, -1 none
extern int16_t pocket_preselect_deferred;   // 1: the restart scan passed a T word; the next M06 selects the pocket

// --- steps of a block (each sets multistep_code_state 0 when the block is done) ---
void apply_work_offset_selection();          // the block's G52 G54-G59 G110-G129 G154 selection
// The block's auxiliary axes, T, M, S, H and macro G words from state s; the
// state becomes 0 when they are all queued (it stays while the queue lacks
// room). 0, or the non-zero pending_stop_code an M or S word left.
int16_t queue_block_words(int16_t state);
void run_canned_cycle();                     // one step of the active canned cycle
// Queues one address word of the block (MILL: C U V W G H M P S;
// LATHE: G H K M P S T V, src/lathe/control/machine_functions.cpp) at the
// write index; 0 or the alarm number left in pending_stop_code.
int16_t interpret_address_word(int16_t letter, int32_t value);
// The M word of interpret_address_word: a macro M code is called, an unknown
// one is refused; a repeated block's own built-in M code (m_word_in_block: the
// block has its M word; the MILL takes that as given) has no loop.
void interpret_m_word(int32_t value, bool m_word_in_block);

// Puts this area's RAM words back to their values at program start.
void reset_block_dispatch_words();
