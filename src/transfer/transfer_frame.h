// Transfer frame and destinations: every text the control sends out (tables,
// programs, histories) goes line by line to a destination, 0 the open disk
// file or 1 RS-232, framed the same way: an end-of-block sequence, a line
// holding only '%', the data lines and a closing '%'. Each writer reaches its
// destination through a two-entry table `functs` indexed by the destination.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t DEST_DISK = 0;
inline constexpr int16_t DEST_RS232 = 1;

// --- state ---
// 2 while send_transfer_end writes the closing end of block; the disk text
// writer sends the file's last partial block when it finds 1.
extern int16_t disk_flush_state;

// --- the frame (0 done, -1 stopped: a key waits, a character or the disk failed) ---
// RS-232: DC2 (DC CODES) or the XMODEM sender's opening, the leader of
// setting 24; then end of block, '%', end of block.
int16_t send_transfer_start(int16_t dest);
// '%', end of block; RS-232: the leader, then DC4 or the last XMODEM packet and EOT.
int16_t send_transfer_end(int16_t dest);
// The destination's end-of-block sequence through its text writer.
int16_t write_end_of_block(int16_t dest);
// The sequence into out (at least 4 bytes): disk CR LF; RS-232 by setting
// 25: 0 CR LF, 1 LF, 2 LF CR CR, 3 CR, other values nothing.
void format_end_of_block(int16_t dest, char* out);
// count leader characters (setting 24: 1 blanks, other non-zero NULs).
int16_t send_leader(int16_t count);

// --- RS-232 writers ---
int16_t write_line_rs232(const char* text);  // the text, then the end of block
int16_t send_char_rs232(int16_t ch);         // one character as a text

// Puts this area's RAM words back to their values at program start.
void reset_transfer_frame_words();
