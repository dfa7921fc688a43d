// Code help of the QUICK CODE screen: beside the program lines a help area
// explains the code under the cursor. Rows 15-21 show the comment lines of
// the selected QUICK CODE item, row 23 the meaning of the cursor word (a G
// or M code's description, or what an address letter means in the block's
// cycle), row 24 the first error a static check of the cursor block finds,
// with the alarm texts the interpreter would raise. Runs on the CNC thread.
#pragma once
#include <cstdint>

// --- the block check (rebuilt for each checked block) ---
extern int16_t help_group_counts[20];     // G codes of each modal group in the block
extern uint8_t help_group_codes[20];      // the G code found per group, 255 none
extern int16_t help_letter_counts[32];    // address letters outside a macro call
extern int16_t help_argument_counts[32];  // letters as macro-call arguments
extern int16_t help_argument_total;       // arguments seen so far
extern int32_t help_values[26];           // the value of each letter word; F the block's feed
extern int16_t help_errors[10];           // alarm numbers found, in order, no duplicates
extern int16_t help_error_count;
extern int32_t help_checked_block;        // block checked last, -1 none
extern int16_t code_help_request;         // -1 describe the cursor word, above 0 the comment lines, 0 nothing

// The meaning of each character code 0..99 as an index of get_gcode_error_text.
inline constexpr int16_t code_meaning_count = 100;
extern const uint8_t code_meaning_table[code_meaning_count];
inline constexpr uint8_t MEANING_UNDETERMINED = 1;
inline constexpr uint8_t MEANING_M_CODE = 39;
inline constexpr uint8_t MEANING_G_CODE = 40;

// Text rows and columns of the help area (viewport cells).
inline constexpr int16_t help_first_comment_row = 15;
inline constexpr int16_t help_last_comment_row = 21;
inline constexpr int16_t help_description_row = 23;
inline constexpr int16_t help_error_row = 24;
inline constexpr int16_t help_comment_column = 44;  // two blanks before it
inline constexpr int16_t help_line_column = 43;
inline constexpr int16_t help_line_width = 36;
inline constexpr int16_t help_comment_width = 35;
// Highest G and M code that has a description.
inline constexpr int16_t described_gcode_limit = 188;
inline constexpr int16_t described_mcode_limit = 109;

void refresh_code_help();
void update_code_help(int16_t reset);
void check_cursor_block();
void clear_code_help_area();
// Empties the block check's lists (group counts and codes, letter and
// argument counts, the errors found) before a block is checked.
void clear_block_check_lists();
void reset_block_check();
void check_block_codes(int32_t offset);
void record_block_error(int16_t code);
void show_program_comments();
void show_block_error_line();
void describe_cursor_word();
// Shows the address meaning of the cursor word in the block's context on the
// description row; its index of get_address_name_text, or -1 when none applies.
int16_t describe_address_in_context();
int16_t address_meaning_index(const char* word);
void show_comment_line(int16_t row);
void clear_comment_line(int16_t row);
void show_help_line(int16_t row, const char* text);
void show_help_line_inverse(int16_t row, const char* text);
// Offset of the first block after the heading of the selected QUICK CODE item; -1 none.
int32_t selected_item_comments();
// The text shown on a row last (for tests and the snapshot).
extern char help_row_text[30][48];
extern int16_t help_row_inverse[30];  // 1 where the row was printed inverse

// Puts this area's RAM words back to their values at program start.
void reset_code_help_words();
