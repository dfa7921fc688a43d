// The detokeniser: stored blocks back into program text, as the program
// displays, the editor, code help and the senders show and write them. The
// text of one block is laid out in display lines of program_line_width
// characters: a word that does not fit the rest of a line starts the next.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "program/program_memory.h"

inline constexpr int16_t line_text_limit = 500;  // longest text of one block
extern int16_t program_line_width;               // characters per display line (44, 56 wide)

// Decodes the block at offset of data (program memory, or a copy of blocks
// such as a captured profile) into block_line_buffer (NUL-ended text),
// records offset, text length and word count for display line `line` (0..29),
// and returns the offset of the next block; the same offset at a program's
// end mark. A non-zero prefix is written as the first character.
int32_t block_to_text(int32_t offset, int16_t line, int16_t prefix, const uint8_t* data = program_memory);
// True when text occurs in the display text of the block at offset (decoded
// into a line of its own; block_line_buffer is left alone).
bool block_contains_text(int32_t offset, const char* text);

// Appends text to line at column, first padding to the next display line when
// it does not fit the rest of this one; returns the new column, or the
// negated column after writing '+' ("BLOCK TOO LONG") at the 500-character limit.
int16_t append_wrapped_text(char* line, int16_t column, const char* text);
// The same without the padding.
int16_t append_text_unwrapped(char* line, int16_t column, const char* text);
// Display lines that n characters take: (n - 1) / width + 1, 0 for n = 0;
// width 0 means program_line_width.
int16_t count_wrapped_lines(int16_t n, int16_t width);
// Appends the text of the macro token item at data[*pos] ('!', token) to line:
// operators with a blank, functions with "[ ", DPRNT with its whole text; moves
// *pos past the item. Returns the new column (negative at the line limit), or
// -245 for a DPRNT text holding a character it cannot show.
int16_t append_macro_keyword(const uint8_t* data, int32_t* pos, char* line, int16_t column);
// Appends the text of the DPRNT item at data[pos] ('!' 33 L ...) as
// "[text] "; -245 on a character a DPRNT text cannot hold.
int16_t append_dprnt_text(const uint8_t* data, int32_t pos, char* line, int16_t column);

// Puts this area's RAM words back to their values at program start.
void reset_detokenizer_words();
