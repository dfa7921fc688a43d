// Modal motion block interpretation: a block without a non-modal G code and
// without an active canned cycle is interpreted over a few read-ahead steps:
// its concurrent spindle words, the work offset selection, its axis words as
// a move in the modal motion group (G00 rapid, G01 line, G02/G03 arc), then
// its remaining words. Also the rapid builder and the indexer test of cycle
// start. Runs on the CNC thread.
#pragma once
#include <cstdint>

// One step of the block (multistep_code_state 1 and above): 1 spindle words and
// offsets (needs 9 free slots), 2 the move (3 free slots), 3 the other words.
void interpret_modal_motion_block();
// The move of the block in modal motion group motion (G00 rapid, G01 line,
// G02/G03 arc) with its chamfer and corner words, words in the axis unit.
void queue_modal_move(int16_t motion);
void add_spindle_restart_codes();   // with CONCURRENT SPINDLE: S, M03, M04 of the block at once
void queue_block_rapid();           // the block's G00 move
void queue_second_board_rapid();    // U V W T as a high-speed feed move (rapid-as-feed)
void queue_indexer_target(int16_t axis);               // A or B on an indexer: queued only when it changes
void queue_rotary_target(int16_t axis, int32_t value);  // a rotary axis: queued only when it changes
// 1 when the A position (counts) lies within 1 degree of a multiple of the indexer increment, else 0.
int16_t is_on_indexer_increment(int32_t counts);
