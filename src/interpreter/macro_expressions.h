// Macro expressions and the conversions between a letter's internal integer
// units and a float: the parser, the macro variables and the dispatchers
// convert address values through here. The evaluator works directly on the
// stored items of a block with two stacks (values and operator tokens), in
// 32-bit floating point, and returns 0 or an alarm number; it posts nothing.
// The keyword recognisers find macro words in typed text for the tokeniser and
// the editor. Runs on the CNC thread. Owns the two timer bases of #3001 and
// #3002 in battery-backed memory (bbu::macro_timer_bases).
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- evaluator state ---
// Room for everything one block can push (a block is at most 254 bytes, so at
// most 127 items); a push beyond the room is refused (505 values, 506 operators).
inline constexpr int16_t macro_stack_size = 256;
extern float macro_value_stack[macro_stack_size];      // operand values
extern int16_t macro_value_top;                        // index of the top value, -1 when empty
extern uint8_t macro_operator_stack[macro_stack_size]; // operator tokens, 5 the bracket marker
extern int16_t macro_operator_top;                     // index of the top token, -1 when empty
extern int16_t expr_address_flag;    // -1 while an address value is evaluated (ROUND takes its resolution)
extern int16_t expr_address_letter;  // code byte of that address

// --- macro tokens ('!' items) the evaluator knows ---
inline constexpr uint8_t TOKEN_PLUS = 1, TOKEN_MINUS = 2, TOKEN_TIMES = 3, TOKEN_DIVIDE = 4;
inline constexpr uint8_t TOKEN_BRACKET = 5;  // only on the operator stack: an open bracket
inline constexpr uint8_t TOKEN_UNARY_PLUS = 7, TOKEN_UNARY_MINUS = 8;
inline constexpr uint8_t TOKEN_EQ = 9, TOKEN_NE = 10, TOKEN_GE = 11, TOKEN_GT = 12, TOKEN_LE = 13, TOKEN_LT = 14;
inline constexpr uint8_t TOKEN_AND = 15, TOKEN_MOD = 16, TOKEN_OR = 17, TOKEN_XOR = 18;
inline constexpr uint8_t TOKEN_PCLOS = 19, TOKEN_POPEN = 20, TOKEN_INDIRECT = 22;
inline constexpr uint8_t TOKEN_ABS = 23, TOKEN_ACOS = 24, TOKEN_ASIN = 25, TOKEN_ATAN = 26, TOKEN_COS = 27;
inline constexpr uint8_t TOKEN_ROUND = 28, TOKEN_SIN = 29, TOKEN_SQRT = 30, TOKEN_TAN = 31, TOKEN_FIX = 32;
inline constexpr uint8_t TOKEN_DPRNT = 33;
inline constexpr uint8_t macro_token_limit = 33;  // highest token

// Incoming and stacked precedence of each token (an empty stack counts as 0).
inline constexpr uint8_t token_incoming_precedence[macro_token_limit + 1] = {
    0, 2, 2, 3, 3, 4, 4, 6, 6, 1, 1, 1, 1, 1, 1, 3, 3, 2, 2, 7, 7, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
inline constexpr uint8_t token_stacked_precedence[macro_token_limit + 1] = {
    0, 2, 2, 3, 3, 0, 4, 6, 6, 1, 1, 1, 1, 1, 1, 3, 3, 2, 2, 7, 7, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// --- the timer bases (battery-backed) ---
// tick_count at which #3001 read 0 ms and #3002 read 0 hours.
inline int32_t& ms_timer_base = bbu_ref<int32_t>(bbu::macro_timer_bases);
inline int32_t& hour_timer_base = bbu_ref<int32_t>(bbu::macro_timer_bases + 4);

// Scale class of each upper-case letter: 1 integer (D G H L M P S T), 3
// rotary in 0.001 (A B C), 4 linear (0.0001 in / 0.001 mm; E F I J K Q R U V W
// X Y Z and ",C"), 0 no conversion (N, O, ",R" and the other slots).
inline constexpr uint8_t address_scale_class[32] = {
    // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P
    3, 3, 3, 1, 4, 4, 1, 1, 4, 4, 4, 1, 1, 0, 0, 1,
    // Q  R  S  T  U  V  W  X  Y  Z  [  \  ]  ,C _  ,R
    4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 0, 0, 0, 4, 0, 0,
};

// Evaluates the macro expression from the item at data[*position] (mode bit
// 0: condition, label or address value; bit 1: address value, a lone vacant
// variable stays vacant); 0 with *result and *position set, or an alarm number.
int16_t evaluate_macro_expression(const uint8_t* data, int32_t* position, float* result, float condition_value,
                                  int16_t mode);
// A float to the letter's internal units (code: the letter's stored code
// byte), rounded half away from zero; -1 for a letter of class 0.
int16_t scale_address_value_to_int(float value, int16_t code, int32_t* out);
// The same at ten times the resolution (the lathe's offset tables): rotary
// x10000, linear x10000 metric or x100000 inch; -1 for a letter of another class.
int16_t scale_address_value_to_tenths(float value, int16_t code, int32_t* out);
// The inverse of scale_address_value_to_int; force_inch takes linear values in 0.0001 in metric too. -1 for class 0.
int16_t scale_address_value_to_float(int32_t value, int16_t code, float* out, int16_t force_inch);
// x rounded half away from zero.
int32_t round_half_away(float x);
// ROUND inside an address value: to the resolution of expr_address_letter
// (0.001 rotary, 0.001 mm or 0.0001 in linear, whole numbers for integer
// letters); a letter without scaling leaves the value.
float round_to_address_resolution(float value);
// Empties the two stacks (before every evaluation).
void empty_macro_stacks();
// Fills the table of operator routines, indexed by token (start-up).
void init_macro_operator_table();

// --- keyword recognisers of the tokeniser and the editor ---
// -1 with the index of the upper-cased ch in the 0-ended set in *out, else 0.
int16_t find_char_index(const char* set, char ch, int16_t* out);
// The statement keyword of token_text_buffer at start (a run of letters,
// upper-cased in place, read up to length): 1 IF, 2 THEN, 3 WH, 4 WHILE, 6
// GOTO n, 7 DO, 8 END, 9 GOTO #n, 10 GOTO [..] or GOTO #[..], with its length in
// *out; 0 for no keyword (a single letter, or GOTO/DO/END without a digit,
// '#' or '[' after it).
int16_t match_statement_keyword(int16_t start, int16_t length, int16_t* out);
// The operator, function or DPRNT word at text (upper-cased as read, at most
// length characters): its macro token (9..33) with the characters taken in
// *out, or 0 with *out 0.
int16_t match_macro_keyword(const char* text, int16_t length, int16_t* out);
// match_macro_keyword on token_text_buffer at position (the line ends at
// length); a function word or # must be followed, after blanks, by its '[',
// which is taken with it. The token with the characters taken in *out, or 0.
int16_t match_macro_keyword_in_line(int16_t position, int16_t length, int16_t* out);

// Puts this area's RAM words back to their values at program start.
void reset_macro_expression_words();
