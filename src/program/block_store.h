// The block store: the layer through which the control walks and changes
// program memory. It steps from block to block in both directions, measures
// programs, opens and closes gaps while keeping the directory offsets right,
// moves a program to the end of memory for editing, inserts tokenised items at
// the editor's cursor, keeps the editor's undo ring and finds items and block
// starts. Runs on the CNC thread (the executor steps blocks through it too).
#pragma once
#include <atomic>
#include <cstdint>

#include "program/edit_cursor.h"  // edit_position, the cursor and the line tables

extern int16_t step_error;  // -1 after step_block met a broken block

// --- undo ring ---
inline constexpr int16_t undo_ring_size = 10;
inline constexpr int16_t undo_save_limit = 80;  // bytes one entry can hold
struct undo_entry_rec {
  int32_t offset;    // where the change was made
  int16_t inserted;  // bytes inserted
  int16_t removed;   // bytes removed (negative: overwritten in place)
  uint8_t saved[undo_save_limit];
};
extern undo_entry_rec undo_ring[undo_ring_size];
extern int16_t undo_index;  // the entry the next change records into, 0..9

// --- walking ---
// Next (direction >= 1) or previous (direction < 1) block start; the same
// offset at a program end, at the first block of tail_program going back, or
// after a structure error (alarm 250 or 251, step_error set).
int32_t step_block(int32_t offset, int16_t direction);
// Bytes of the program at offset (blocks + 2); 2 for an empty slot; -1 for an
// offset outside program memory or a broken program.
int32_t get_program_length(int32_t offset);
// Header number of the program at offset; -4 broken frame, -1 offset 0, -3 no
// 'O' item, -2 a number outside 0..99999.
int32_t read_program_header_number(int32_t offset);
bool is_block_frame_valid(int32_t offset);      // '@', L above 4, ';' and L at its end
int32_t next_block_start(int32_t offset);       // offset + L, -1 at a 0 byte
// Nearest consistent block start at or below offset and at or above lowest; -257 if none.
int32_t find_block_start_back(int32_t offset, int32_t lowest);
// Items of the block between its '@' and its ';' (';' included).
int16_t count_block_items(int32_t offset);
// Items other than '@' from offset up to end; -1 when a 0 byte comes first.
int16_t count_items_between(int32_t offset, int32_t end);
// Items of the blocks shown on screen lines first..last-1, less skip on the
// first line, plus extra.
int16_t count_items_on_lines(int16_t first, int16_t skip, int16_t last, int16_t extra);
// Flips the first length characters of the display line in block_line_buffer
// between normal (below 96) and highlighted (code + 96).
void toggle_line_highlight(int16_t length);
// Advances *offset over items (stepping over block starts) until the n
// pattern bytes match there (match_items_at of the editor's search) or a 0
// byte ends the program; true when it stopped at the end.
bool find_matching_item(int32_t* offset, const uint8_t* pattern, int16_t n);
// Advances *offset to the next item whose address letter is that of code; -1 at the end.
int16_t find_item_with_letter(int32_t* offset, int16_t code);

// --- changing ---
// Rewrites the length bytes of every block from offset, splitting at each ';'
// item; false when a block end is not followed by '@' or 0.
bool fix_block_lengths(int32_t offset);
// Copies count bytes in 16-bit words (backwards when the ranges overlap
// upwards); an odd count posts alarm 211 and leaves the last byte.
void copy_program_words(int32_t source, int32_t destination, int32_t count);
// Moves everything from offset up to memory_used_end by delta bytes (a gap
// for delta > 0, removal of offset..offset-delta-1 for delta < 0), keeping the
// directory offsets right; with reset the undo ring is cleared and the editor
// position found again. -1 (alarm 257) when no block start is found again.
int16_t shift_memory_tail(int32_t offset, int32_t delta, bool reset);
// The same in 4-byte steps without the editor reset; returns the count of
// directory entries moved.
int16_t shift_memory_tail_fast(int32_t offset, int32_t delta);
// Moves program `index` behind all others through the free space and the
// reserve; tail_program becomes index. False when it cannot be measured.
bool move_program_to_end(int16_t index);
// From edit_position steps line blocks, then walks item items; the size of the
// item found, -1 when the walk ran out, alarm 251 for an unwalkable item.
int16_t locate_cursor_item(int16_t line, int16_t item, int32_t* item_offset, int32_t* block_offset);
// Inserts the n tokenised bytes of block_line_buffer after the cursor item
// (or as a new block at the program end); 0, or -1 after its message.
int16_t insert_items_at_cursor(int16_t line, int16_t item, int16_t n, char last);
// Records a change in the undo ring: mode 0 amends the previous entry with an
// insertion, a negative mode saves count removed bytes (-2: overwritten),
// other modes record count inserted bytes.
void record_undo(int32_t offset, int16_t count, int16_t mode);
// Steps the ring back one entry and hands it out; -1 (no step) when empty.
int16_t take_undo(int32_t* offset, uint8_t* buffer, int16_t* removed, int16_t* inserted);
void clear_undo_ring();
// Places the editor's top line at offset; -1 with alarm 249 for an odd offset.
int16_t set_edit_position(int32_t offset);
// True when the bytes from..to (to not included) lie inside the program the
// editor writes (tail_program, up to the next program stored after it), which
// on the PROGRAM display of MDI mode must be the MDI program. Every editor
// write checks its place first.
bool edit_write_inside(int32_t from, int32_t to);
// Refuses a write that edit_write_inside did not allow: "SYSTEM ERROR", the
// input line kept, and the edit position put back into the edited program
// (in MDI the MDI program is moved to the end again). Returns -1.
int16_t refuse_write_outside();
// Writes refused so far by refuse_write_outside, counted over the life of the
// process (a restart of the control keeps the count): each is a stale edit
// position the guard caught, which the key script's
// `expect-no-refused-write` reports as a fault. Written on the CNC thread,
// read by the script on the UI thread.
extern std::atomic<uint32_t> refused_edit_writes;
// Empties the MDI program (PROGRAM display, MDI mode).
void clear_mdi_program();

// Puts this area's RAM words back to their values at program start.
void reset_block_store_words();
