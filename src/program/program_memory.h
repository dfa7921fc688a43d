// The program store's stored format: part programs kept as tokenised blocks in
// the battery-backed image, with the program directory beside them. This file
// fixes where the directory tables and the program bytes lie, how programs and
// blocks are framed, the class and value coding of every item code, and the
// helpers every reader and writer shares. Everything here is a stored format
// (the image is saved byte for byte). Runs on the CNC thread; the block
// executor on the hardware-emulation thread only reads blocks.
//
// Offsets in the directory are relative to the start of program memory.
// Programs lie one after another from offset 0 with no gaps; each is a run of
// blocks ('@', L, items, ';', L; L even, 4..254, every block at an even
// offset) ended by the terminator 0, 0. Entry 0 is the MDI program.
#pragma once
#include <array>
#include <cstdint>

#include "executive/bbu_layout.h"

// --- limits ---
inline constexpr int16_t directory_entries = 502;      // size of the directory tables
inline constexpr int16_t max_directory_count = 501;    // 500 named programs plus the MDI program
inline constexpr int16_t block_length_limit = 250;     // longest block record that may be built
inline constexpr int32_t program_memory_reserve = 1000;  // working space behind the usable size
inline constexpr int16_t comment_span_limit = 80;      // ')' lies at most this many bytes after '('
inline constexpr int32_t program_number_limit = 99999;   // named programs are O00000..O99999
inline constexpr int32_t no_program_offset = -1;       // offset of an unused entry
inline constexpr int32_t no_program_number = -3;       // number of an unused entry
inline constexpr int32_t mdi_program_number = -1;      // number of entry 0
inline constexpr uint8_t program_damaged = 255;        // program_flags value of a damaged program

// --- the tables in the battery-backed image (read and written in place) ---
inline uint8_t* const program_memory = bbu_image + bbu::program_memory;  // the programs
inline int32_t& memory_used_end = bbu_ref<int32_t>(bbu::memory_used_end);  // offset past the last terminator
inline int32_t* const program_offsets = bbu_array<int32_t>(bbu::program_offsets);  // start of each entry, -1 unused
inline int32_t& tail_program = bbu_ref<int32_t>(bbu::tail_program);  // index of the program stored last
inline int16_t& current_program = bbu_ref<int16_t>(bbu::current_program);  // index of the active program
inline int32_t* const program_numbers = bbu_array<int32_t>(bbu::program_numbers);  // number of each entry, -3 unused
inline int16_t& directory_check_word = bbu_ref<int16_t>(bbu::directory_check_word);  // NOT of the directory CRC
inline int16_t& program_count = bbu_ref<int16_t>(bbu::program_count);  // entries in use, entry 0 included
inline int16_t& selected_program = bbu_ref<int16_t>(bbu::selected_program);  // index chosen in the program list

// --- kept in ordinary memory ---
extern uint8_t program_flags[directory_entries];  // per entry: 0 sound, 255 found damaged
extern int16_t program_list_rows;                 // rows of the program list; this row index is "ALL"
extern int32_t program_memory_size;               // usable bytes of program memory

// --- code tables ---
// Item class of every code byte: 0 no item; 1, 2, 4 two-byte items (4: '(' and
// the DPRNT item are longer); 8, 16, 32 four-byte items; 50, 64 six-byte items.
constexpr std::array<uint8_t, 256> make_letter_class_table() {
  std::array<uint8_t, 256> t{};
  for (int c : {59, 91}) t[c] = 1;                            // ';' '['
  for (int c = 129; c <= 154; ++c) t[c] = 2;                  // letter+64: byte integers
  for (int c : {44, 60, 93, 158, 160}) t[c] = 2;              // ',' '<' ']', ,C and ,R bytes
  for (int c : {33, 37, 38, 40, 58, 63, 64}) t[c] = 4;        // ! % & ( : ? @
  for (int c = 161; c <= 186; ++c) t[c] = 8;                  // letter+96: integers
  for (int c = 193; c <= 218; ++c) t[c] = 8;                  // letter+128: macro variables
  for (int c : {3, 14, 35, 39, 46, 61, 79, 190, 192, 222, 224}) t[c] = 8;
  for (int c = 97; c <= 122; ++c) t[c] = 16;                  // metric decimals
  for (int c : {126, 128, 155}) t[c] = 16;                    // ,C and ,R in 0.001
  for (int c = 65; c <= 90; ++c) t[c] = 32;                   // inch decimals
  for (int c : {94, 96}) t[c] = 32;                           // ,C and ,R in 0.0001
  t[36] = 64;                                                 // '$' real number
  t[79] = 8;                                                  // 'O' has only its plain form
  t[111] = t[143] = t[175] = t[207] = 0;
  if constexpr (is_mill) {
    for (int c : {225, 226, 227, 230, 233, 234, 235, 238, 242, 248, 249, 250}) t[c] = 50;  // letter+160: long
  } else {
    // Long values (letter+160) of F I K N P Q R U W X Z, and the F and E
    // words with five or six decimals: 0x7B F5, 0x7C E5, 0x7D F6, 0x7E E6
    // (four bytes, 24-bit value) and 0x7F F6 above 8380000 (six bytes).
    for (int c : {230, 233, 235, 238, 240, 241, 242, 245, 247, 248, 250}) t[c] = 50;
    for (int c = 0x7B; c <= 0x7E; ++c) t[c] = 48;
    t[0x7F] = 50;
    // The byte, integer and variable forms of ,C and ,R do not exist here.
    for (int c : {0xA0, 0xBE, 0xC0, 0xDE, 0xE0}) t[c] = 0;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> letter_class_table = make_letter_class_table();

// Kind of each address letter 'A'..'Z' and of '[' .. '`' after it: 16 rotary
// (decimals always in 0.001), 2 small whole numbers, 8 whole numbers, 24 P,
// 48 lengths and feeds. MILL: 16 A B C, 2 D G H M T, 8 L N O S. LATHE: 16 A C
// H, 2 G M, 8 L N O S T (B and D are lengths there).
inline constexpr uint8_t address_letter_kinds[32] = {
    // A   B   C  D   E   F  G  H   I   J   K  L  M  N  O   P
    16, is_mill ? 16 : 48, 16, is_mill ? 2 : 48, 48, 48, 2, is_mill ? 2 : 16, 48, 48, 48, 8, 2, 8, 8, 24,
    // Q   R  S  T   U   V   W   X   Y   Z   [   \   ]   ^   _   `
    48, 48, 8, is_mill ? 2 : 8, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
};

// Text of each macro token ('!' items 1..33) and of the keywords 51..60.
inline constexpr const char* macro_token_table[61] = {
    "",      "+",   "-",    "*",     "/",     "[",    "]",    "+",    "-",     "EQ",    // 0-9
    "NE",    "GE",  "GT",   "LE",    "LT",    "AND",  "MOD",  "OR",   "XOR",   "PCLOS", // 10-19
    "POPEN", "",    "#",    "ABS",   "ACOS",  "ASIN", "ATAN", "COS",  "ROUND", "SIN",   // 20-29
    "SQRT",  "TAN", "FIX",  "DPRNT", "",      "",     "",     "",     "",      "",      // 30-39
    "",      "",    "",     "",      "",      "",     "",     "",     "",      "",      // 40-49
    "",      "IF",  "THEN", "WH",    "WHILE", "",     "GOTO", "DO",   "END",   "GOTO",  // 50-59
    "GOTO",                                                                              // 60
};
inline constexpr int16_t dprnt_token = 33;   // '!' token of a DPRNT statement

// The new-program header with its terminator, and the empty MDI program.
inline constexpr uint8_t empty_program_template[10] = {64, 8, 79, 0, 0, 0, 59, 8, 0, 0};
inline constexpr uint8_t empty_mdi_template[6] = {64, 4, 59, 4, 0, 0};

// --- queries ---
// Usable size when program memory reaches the end of the battery-backed area:
// everything up to its last byte, less the reserve.
constexpr int32_t default_program_memory_size() {
  return int32_t(bbu_area_last) - int32_t(bbu::program_memory) - program_memory_reserve;
}
// Kind of an address letter character (0 for a character that is not one).
uint8_t address_letter_kind(int16_t ch);
int32_t get_item_value24(const uint8_t* data, int32_t pos);  // signed 24-bit value, low byte at pos
int32_t get_item_value32(const uint8_t* data, int32_t pos);  // big-endian value at pos+1..pos+4
int32_t get_item_value(const uint8_t* item, int16_t code);    // value of the item whose code is at item
// Offset of the item after the one at pos; pos at a 0 byte; -1 for a code of
// class 0 or a comment whose ')' is not within 80 bytes (alarm 246).
int32_t next_item(const uint8_t* data, int32_t pos);
// Offset just past the ')' of a comment (rounded up to even), from the offset
// after its '('; -1 with alarm 246 when ')' is not within 80 bytes.
int32_t skip_comment_item(const uint8_t* data, int32_t offset);
int32_t skip_dprnt_item(const uint8_t* data, int32_t offset);  // past the DPRNT item at offset, even
int16_t token_display_char(int16_t code);  // the character a code is shown as
int16_t token_letter(int16_t code);        // address letter 'A'..'Z' of a code, else 0
// LATHE: the letter of a long F or E code (0x7B, 0x7D, 0x7F 'F'; 0x7C, 0x7E
// 'E') and its decimals (5 or 6); 0 for every other code and in MILL.
int16_t long_value_letter(int16_t code);
int16_t long_value_decimals(int16_t code);

// --- writers ---
// Writes an address item of code with value and returns its size (2, 4 or 6).
int16_t encode_address_word(int16_t code, int32_t value, uint8_t* out);

static_assert(default_program_memory_size() == (is_mill ? 3013627 : 3011311));
static_assert(letter_class_table['O'] == 8 && letter_class_table[143] == 0 && letter_class_table[248] == 50);

// Puts this area's RAM words back to their values at program start.
void reset_program_memory_words();
