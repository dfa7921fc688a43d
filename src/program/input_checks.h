// What the editor's commands run before or instead of their plain action: the
// check of typed input that the tokeniser would store but the editor does not
// accept, the editing of single characters inside a comment or DPRNT text,
// and the rename of the edited program by ALTER on its header word. Runs on
// the CNC thread.
#pragma once
#include <cstdint>

// Flags of check_input_codes.
inline constexpr int16_t INPUT_CHECK_NEGATIVE_SF = 1;  // 'S' or 'F' followed by '-'
inline constexpr int16_t INPUT_CHECK_O_WORD = 2;       // an 'O' outside a keyword or DPRNT text
inline constexpr int16_t INPUT_CHECK_O_FIRST = 4;      // ... except as the first character
inline constexpr int16_t INPUT_CHECK_MACRO = 8;        // '#' without the macro option
inline constexpr int16_t INPUT_CHECKS_INSERT = 11;
inline constexpr int16_t INPUT_CHECKS_ALTER = 15;

// Kinds of a word with editable text.
inline constexpr int16_t WORD_TEXT_COMMENT = 1;
inline constexpr int16_t WORD_TEXT_DPRNT = 2;

// Edit modes of edit_word_text.
inline constexpr int16_t WORD_TEXT_INSERT = 1;
inline constexpr int16_t WORD_TEXT_DELETE = 2;
inline constexpr int16_t WORD_TEXT_REPLACE = 3;

inline constexpr int16_t word_text_limit = 79;  // characters of an edited text with the input

// 0 when text is acceptable under flags, -1 when it is refused ("BAD CODE").
int16_t check_input_codes(const char* text, int16_t flags);
// Index of the ')' that closes the '(' at start, or -1 when there is none
// within 80 characters.
int16_t find_comment_end(const char* text, int16_t start);
// For the cursor word: its shown width when it is a comment (*kind 1) or a
// DPRNT statement (*kind 2), with *pos its memory offset; -1 for any other word.
int16_t get_word_text_length(int32_t* pos, int16_t* kind);
// Inserts (1), deletes (2) or replaces (3) the unit at cursor_char of the
// comment or DPRNT text at pos and stores the text through ALTER; 0 or -1.
int16_t edit_word_text(int32_t pos, int16_t kind, int16_t length, int16_t mode);
// ALTER with an 'O' number on the header word: renames the edited program
// (names the MDI program in MDI). 0 not a rename, -1 handled (done or refused).
int16_t rename_edited_program();
// Gives the edited program's directory entry the number and moves the entry
// to keep the directory in number order.
void move_directory_entry(int32_t number);
