// Run-time support of G92, G102 and the internal offset-row codes: the
// executing block's axis values into row 0 or the G92 row of the work
// offsets, the programmed position of the named axes out of the RS-232
// port as program text, the byte and text senders with their overflow
// alarm, the dispatcher's check for words of the second board's axes, and
// the LATHE diameter scaling. Called by the block executor and the
// interpreter on the CNC thread; owns no battery-backed data of its own
// (it writes row 0 of the work offsets and renews their check word).
#pragma once
#include <cstdint>

// --- RS-232 senders ---
// One byte out of the RS-232 port; alarm 414 when the port does not take it.
void send_serial_byte(uint8_t byte);
// The NUL-ended text byte by byte; at the first byte not taken alarm 414 is
// posted and the rest is dropped. Returns 0.
int16_t send_serial_text(const char* text);
// The end-of-block pattern of setting 25: 0 CR LF, 1 LF, 2 LF CR CR, 3 CR,
// any other value nothing.
void send_end_of_block();
// The axis's target register in axis units plus its work offset in force, as
// an address word with letter in front, then a blank with setting 41 on.
void send_axis_position(int16_t axis, char letter);

// --- run-time G words of the executing block ---
void send_axis_positions();      // G102: the positions of the named X..B as program text, then end of block
void store_common_offset_row();  // G92 and code 152: named axes of the executing block into row 0
void move_common_offset_row();   // code 192: named axes into the G92 row, their row 0 entries cleared

// --- queries of the block being interpreted ---
// -1 when the block has a word for a servo channel of the second board or
// the auxiliary axes (or a W word for changer type 2 without a second board).
int16_t block_names_board_axis();
// LATHE: value halved (halve non-zero) or doubled when axis is programmed in
// diameter; else unchanged.
int32_t scale_for_diameter(int32_t value, int16_t axis, int16_t halve);
