// The tokeniser: one line of program text into the stored items of the
// program store, and the number coding that decides how an address value is
// stored (its code and its units). Every way a program enters memory goes
// through here: typed lines, loaded and received files, conversational
// screens and quick code. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- buffers ---
inline constexpr int16_t token_text_buffer_size = 512;  // characters of token_text_buffer
inline constexpr int16_t block_line_buffer_size = 512;
inline constexpr int16_t tokenized_item_limit = 250;   // item bytes one line may give
extern char token_text_buffer[token_text_buffer_size];  // the line to tokenise (8-bit text)
extern int16_t token_text_length;                      // length of the line being tokenised
// Output of the tokeniser (items), and the display text built by block_to_text.
extern uint8_t block_line_buffer[block_line_buffer_size];

// Character classes of typed text: [0] with the macro option on, [1] off,
// indexed by the character taken as a signed byte, plus 128 (uint8 ^ 0x80).
// 1 skipped, 2 end of block, 3 number, 4/8/9/10 address letter, 5 '#' '(' '[' ']',
// 6 '*' '/', 7 '+' '-', 55 ',', 0 invalid.
extern const uint8_t (&text_char_class_tables)[2][256];
// True while the macro option (COMMON SWITCH 1 ENABLE MACRO) is on.
bool macros_enabled();
// Class of character c in the table of the macro option now in force.
uint8_t text_char_class(char c);

// --- tokenising ---
// Tokenises the first length characters of token_text_buffer into
// block_line_buffer. Blocks separated by ';' or LF inside the line are ended by
// ';', 0, '@', 0 (the block store fills in the lengths). Returns the item bytes
// written, or a negative alarm number (-241 .. -517); nothing is stored then.
int16_t tokenize_block_text(int16_t length);
// -244 when the counts of '(' and ')' in the first length characters differ.
int16_t check_parentheses(int16_t length);

// --- numbers ---
// Codes the count characters of text from start as a value of letter ('A'..'Z',
// '^' for ,C, '`' for ,R, or '#', '.', '<'); mode 0 program text, 1 typed
// entries. 0 with *value and *code set, or -1 for a number it cannot code.
int16_t parse_address_value(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter,
                            int16_t* code, int16_t mode);
// Scans a number in token_text_buffer from start, looking at no more than
// limit characters: blanks, an optional sign, digits and at most one '.'.
// -1 with *end (index after it) and *decimals (digits after the point, -1
// without one); 0 when there is no number or a second point.
int16_t scan_number_text(int16_t start, int16_t limit, int16_t* end, int16_t* decimals);
// A signed decimal as a fixed-point integer of 5 decimals (4 in metric unless
// size is 4); without a point the digits are 4 decimals, times 10. False on a
// bad character, more than 5 decimals or a value too large.
bool parse_fixed_point_number(const char* text, int16_t start, int16_t count, int32_t* value, int16_t size);
// A signed decimal scaled to 4 decimals (3 for the letter 'A'); without a
// point the digits as they are. False on a bad character, too many decimals
// or a value too large. LATHE: 5 decimals (4 for 'A'), a number without a
// point times 10, *value 0 on every error.
// parse_address_value, LATHE: up to six decimals; five or six only on F and
// E (any letter in mode 3, the offset file's values), coded 0x7B-0x7F.
bool parse_offset_value(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter);
// The lathe's reading (five decimals, four for A), taken by the LATHE's offset
// entry once its offset records hold the lathe's units.
bool parse_offset_value_lathe(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter);
// Skips blanks in token_text_buffer from index up to count; *found 0 at an end
// character or a word start, -1 at a digit, an invalid character or the end.
int16_t skip_to_next_word(int16_t index, int16_t count, int16_t* found);

// Puts this area's RAM words back to their values at program start.
void reset_tokenizer_words();
