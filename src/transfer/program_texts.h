// Programs over RS-232: sending stored programs as text (one line per
// block) and receiving '%'-framed text into program memory, one block per
// line, program by program at each O line; the offsets text may follow
// behind the line "O999999". CNC thread.
#pragma once
#include <cstdint>

#include "transfer/table_texts.h"

// The program in directory row index written a block a line through put, 0 or
// -1 when a line failed. Outside comments a blank is dropped, except that
// with setting 41 on a blank before a non-blank stays (runs become one
// blank), and with it off the blank after THEN stays when
// keep_blank_after_then (the disk writer: IF [..] THEN #1=2).
int16_t write_program_lines(text_line_writer put, int16_t index, bool keep_blank_after_then);
// Program n (directory index) through the line writer of dest; 0, or -1 when a line failed.
int16_t send_program_text(int16_t dest, int16_t n);
// The SEND action of LIST PROG: the selected program, or ALL (with leaders
// between programs under setting 24) and the offsets program.
int16_t send_selected_programs_rs232();
// number >= 0: one program under that number; -1: every program of the
// stream under its own O number. 0 done, -1 failed ("RS-232 ABORT").
int16_t receive_programs_rs232(int32_t number);
// The RECV action of LIST PROG with ALL selected.
int16_t receive_all_programs_rs232();
// Writes a received block at pos: len >= 0 the tokenised line (len bytes
// with '@', the lengths and ';'); len < 0 the raw line's first count
// characters (at most 40) as a comment block, after alarm -len unless len is
// -1. The offset after the block.
int32_t store_received_block(int32_t pos, int16_t count, int16_t len);

// Puts this area's RAM words back to their values at program start.
void reset_program_text_words();
