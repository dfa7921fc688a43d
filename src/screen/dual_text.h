// Dual-width texts: every text of the control is either 8-bit characters
// ended by a 0 byte, or the mark word 0xFFFE followed by 16-bit characters
// (native order) ended by a 0 word. These helpers measure, copy, append,
// compare, search and convert both forms, and tell how many text cells a
// text takes on the screen. Texts are passed as `const char*` pointing at
// their bytes; 16-bit units are read and written byte-wise, so a text may
// start at any address. Runs on the CNC thread; the shared widening buffer
// is the only state besides the language's cell width.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char16_t wide_text_mark = 0xFFFE;  // first unit of a 16-bit text
inline constexpr int widen_buffer_units = 640;       // mark, 638 characters, 0 word

extern int16_t language_cell_width;  // 8 or 16 pixels: cell width of the installed language's font

// --- unit access (texts need not be aligned) ---
char16_t get_text_unit(const char* text, size_t index);          // 16-bit unit `index` of a text
void set_text_unit(char* text, size_t index, char16_t unit);     // writes 16-bit unit `index`
bool is_wide_text(const char* text);                             // first byte above 253

// --- length and conversion ---
int32_t get_wide_text_length(const char* text);  // characters after the mark; 0 without the mark
int32_t get_text_length(const char* text);       // characters of either form
// 16-bit form of an 8-bit text (bytes sign-extended) in the shared buffer; a
// text whose first byte is above 127 is returned as it is. Texts longer than
// 638 characters are cut.
const char* widen_text(const char* text);
char* narrow_text(char* text);  // in place: 16-bit text to the low bytes of its characters
char lower_case_char(char ch);
char upper_case_char(char ch);

// --- copy and append (return the destination) ---
char* copy_wide_text(char* dst, const char* src);
char* copy_string(char* dst, const char* src);
char* copy_wide_text_bounded(char* dst, const char* src, int32_t n);  // n units, 0-filled after the end
char* copy_string_bounded(char* dst, const char* src, int32_t n);
char* append_wide_text(char* dst, const char* src);
char* append_string(char* dst, const char* src);  // widens dst when src is 16-bit
char* append_wide_text_bounded(char* dst, const char* src, int32_t n);
char* append_string_bounded(char* dst, const char* src, int32_t n);

// --- compare: 0 equal, else first differing characters (unsigned) first minus second ---
int32_t compare_wide_text(const char* a, const char* b);
int32_t compare_wide_text_bounded(const char* a, const char* b, int32_t n);
int32_t compare_string(const char* a, const char* b);
int32_t compare_string_bounded(const char* a, const char* b, int32_t n);

// --- search: the address found in text, or null ---
const char* find_substring(const char* text, const char* part);
const char* find_wide_substring(const char* text, const char* part);
const char* find_char(const char* text, uint16_t ch);
const char* find_wide_char(const char* text, uint16_t ch);
// Position after the first mark when another mark follows it within 4000 units, else null.
const char* find_next_wide_mark(const char* text);

// --- width on the screen ---
int16_t get_char_pixel_width(uint16_t ch);  // 16 for codes above 253 in a 16-pixel language, else 8
int16_t get_char_cells(uint16_t ch);        // 2 or 1
// Cells of the 16-bit characters from `first` to `last` inclusive (last null: to the 0 word).
int32_t count_text_cells(const char* first, const char* last);
int32_t get_text_cells(const char* text);        // cells the text takes on the screen
int32_t get_text_pixel_width(const char* text);  // by the current font's width
// Cuts a 16-bit text where it would pass `cells`, or pads it with 16-bit blanks up to them.
char* fit_wide_text_to_cells(char* text, int32_t cells);

// Puts this area's RAM words back to their values at program start.
void reset_dual_text_words();
