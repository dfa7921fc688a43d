// DPRNT statements: the stored form of their text and its tokeniser. A DPRNT
// item is '!', 33, its length L (counted from the '!' through the trailing
// length byte), the entries, the end mark 34 and L again, padded to an even
// length. Entries: a plain character (blank * + - . / digits letters), a
// variable '#' n16 filler, a format '[' f (f / 10 integer digits, f % 10
// decimals). Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr uint8_t dprnt_end_mark = 34;

// True for a character that a DPRNT text stores as it is.
bool is_dprnt_plain_char(char c);
// Reads the DPRNT text in token_text_buffer from *in_pos (just after
// "DPRNT[") up to end and writes its stored form into block_line_buffer from
// *out_pos (the length byte first; the '!' 33 lie just before it). -1 with
// both positions advanced past the text and the item, or a negative alarm
// number. With mode -1 a text without its closing ']' is refused (-258).
int16_t tokenize_dprnt_text(int16_t end, int16_t* out_pos, int16_t* in_pos, int16_t mode);

// Sends the DPRNT statement whose '!' item lies at data[position] over
// RS-232 as one line (plain characters, '*' as a blank, letters upper-cased,
// each variable by its format) and the end-of-block pattern of setting 25.
// The offset of the block's ';' after the item, or -1 with pending_stop_code
// set: 535 a damaged statement or a variable without its format, 503 a
// variable that cannot be read, 536 another word after the statement.
int32_t output_dprnt(const uint8_t* data, int32_t position);

// G47: the text to engrave (P a character, 0 the block's comment, 1 a serial
// number) into engrave_text, then the engraving program called as a macro;
// 0, or an alarm number.
int16_t run_engraving();

// --- block comments and the sleep block ---
inline constexpr int16_t block_comment_limit = 39;  // characters a comment gives at most
// Copies the text between '(' and ')' of the block at position (program
// memory; a negative position: the current device-file line) into buffer
// (block_comment_limit + 1 bytes), 0-ended; the length, 0 without a comment.
int16_t read_block_comment(int32_t position, char* buffer);
// M95 (hh:mm) at interpretation time: an 'M' block with code 95 and the
// time in milliseconds (at least one minute); else pending_stop_code 324.
void queue_sleep_block();
// M95 when the executor reaches it: alarm 268 with the door open; else the
// displays go off, the control sleeps for the block's time and the
// controller gets the sleep command.
void start_sleep_mode();
