// The profile of the G71/G72 stock-removal cycles: the stored blocks from the
// cycle block to the Q block are copied into lathe_profile_text, normalised
// block by block into profile_blocks (a block asking for a ",C" chamfer or a
// ",R" corner becomes the shortened move, the corner move and the next block
// with its motion code written out, as program text tokenised again), and
// read back one block at a time as a profile_element_rec. Values are tenths
// of the axis unit (0.00001 in or 0.0001 mm), X as programmed (a diameter
// under diameter programming), I, K and R radius values. CNC thread; owns
// nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "lathe/interpreter/profile_geometry.h"

inline constexpr int32_t profile_buffer_size = 2000;
inline constexpr int16_t profile_ring_size = 40;          // slots of the element ring
inline constexpr int16_t type2_table_size = 40;           // entries of the type II element table
inline constexpr int32_t profile_element_limit = 65535;   // elements one cycle may read
inline constexpr int16_t corner_text_size = 256;          // the remainder text of a corner block

// Letter bits of block_letters (bit n for letter 'A' + n) and the code bits.
inline constexpr int32_t PROFILE_MOTION_CODE = 0x40, PROFILE_DISTANCE_CODE = 0x80, PROFILE_NOSE_CODE = 0x10;
inline constexpr int32_t PROFILE_AXIS_WORDS = 0x2D00000;  // X, U, Z, W

// --- the two buffers ---
extern char lathe_profile_text[profile_buffer_size];  // the raw copy ('@', length, items, ';', length)
extern char profile_blocks[profile_buffer_size];      // the normalised blocks, same form
extern int16_t profile_capture_step;    // 1 copy pending, 2 normalising, 3 done
extern int32_t capture_parse_offset;    // next block of lathe_profile_text to normalise
extern int32_t profile_blocks_length;   // bytes written into profile_blocks
extern int32_t profile_size_change;     // bytes added less bytes removed by the normalisation
extern int32_t saved_p_offset, saved_q_offset;  // the P and Q program offsets before the capture
// A program run from a device file: 1 while the saved P and Q offsets lie in
// lathe_profile_text (the file's lines copied there), 0 in program memory.
extern int16_t profile_from_file;
extern int32_t q_line_end_in_file;      // device file: the offset of the line after the Q block

// --- the cycle's offsets (program memory before the capture, then relative) ---
extern int32_t profile_p_offset;        // the P block
extern int32_t profile_q_offset;        // the Q block
extern int32_t profile_read_offset;     // the cycle block, then the next profile block to read

// --- the corner sequence ---
extern int16_t corner_step;             // 0 none, 1 requested, 2 end move read, 3 emit corner, 4 end move out
extern int16_t corner_kind;             // 1 chamfer, 2 radius
extern int16_t chamfer_requested, radius_requested;  // -1 when the block read has ",C" / ",R"
extern int32_t chamfer_size, corner_radius;
extern int16_t end_move_has_x, end_move_has_z;  // 0, 1, or 2 when the end move requests a corner itself
extern int32_t corner_block_letters;
extern char corner_remainder_text[corner_text_size];
extern int32_t corner_block_offset;
extern int16_t corner_motion_code;

// --- the reader ---
extern profile_element_rec profile_element;  // the element being built
extern int32_t current_x, current_z;         // the point the blocks read so far reach
extern int32_t last_profile_x, last_profile_z;  // the end of the last element written out
extern int16_t profile_motion_code;          // modal group 1 within the profile
extern int16_t profile_distance_mode;        // 90 or 91
extern int16_t profile_nose_code;            // 41 or 42 when a profile block programs it, else 40
extern int32_t block_letters;                // letters of the block being read
extern int32_t default_i, default_k;         // I and K carried to the next arc

// --- the element ring and the type II table ---
extern profile_element_rec element_ring[profile_ring_size];
extern int16_t ring_head;                    // next slot to write
extern int16_t ring_enabled;                 // non-zero: read_profile_element appends to the ring
extern int32_t elements_read;                // elements read in this cycle
extern profile_element_rec type2_elements[type2_table_size];
extern int16_t type2_count;                  // entries of the type II table
extern int16_t type2_table_enabled;          // non-zero: read_profile_element appends to the table
extern int16_t type2_first_x_turn;           // index of the first X turn in the table, -1 none

// The text the saved P and Q offsets lie in: program memory, or the copy of a device file's lines.
const char* profile_source_text();
// A program run from a device file: its lines from offset from through the
// line at q, each read as a block, laid one after another from the start of
// lathe_profile_text; *p_at and *q_at get where the lines at p and q lie in
// it. The file reads on where it stood. 0, or the alarm: 257 when the file
// ends first, 800 when the lines do not fit, -1 when a line was refused (its
// alarm is queued).
int16_t copy_file_lines(int32_t from, int32_t p, int32_t q, int32_t* p_at, int32_t* q_at);

// --- capture (step 2 of the cycle) ---
// One call of the capture: the copy (step 1), one normalised block (step 2).
void run_profile_capture();
// Normalises the block at offset of text: the offset of its ';' (or 2 before
// the block when it is to be normalised again), or a negated alarm number.
int32_t normalise_profile_block(int32_t offset, const char* text);
// Formats, tokenises and appends the shortened move (op 1) or the corner
// move (other ops); 0 or an alarm number (800 when it does not fit).
int16_t emit_corner_block(int16_t op);
// Appends data[from..to] (both included) to profile_blocks; 0, or 800 when
// the bytes do not fit (nothing is appended then).
int16_t append_profile_bytes(int32_t from, int32_t to, const char* data);
// Removes every X and Z word with its number and every ",R" and ",C" item
// with its number from text (in place); every other character is kept.
void strip_corner_words(char* text);
// One word of a block being normalised or read; 0 or an alarm number.
int16_t store_profile_word(int16_t letter, int32_t value);
// The letter of a stored item's code ('F' for a long F or E code, '^' ",C",
// '`' ",R"), 0 for no letter; *variable for a macro item. letters_only: the
// codes past 'Z' in the letter rows are no letter (the profile reads only
// the letters A to Z there; a G01 corner block also takes them as '[' to '_').
int16_t stored_item_letter(uint8_t code, bool* variable, bool letters_only);

// --- reading ---
// Reads the block at offset of buffer into profile_element: 0, -1 when the
// block has no axis word, or an alarm number.
int16_t read_profile_element(int32_t offset, const char* buffer);
// Item values: 0 with *value, or an alarm number (331).
int16_t read_item_value(int16_t item_class, int32_t offset, const uint8_t* data, int32_t* value);
int16_t read_profile_value(int16_t item_class, int32_t offset, const uint8_t* data, int32_t* value);
// A macro item (a variable, or 0 and an expression) of letter: 0 with *value
// in tenths, or 503, 533, 514.
int16_t read_macro_item_value(int16_t letter, int32_t offset, const uint8_t* data, int32_t* value);
// profile_motion_code and profile_distance_mode from the profile's G codes
// between the P block and profile_read_offset.
void scan_profile_modes(const char* data);
// The P offset.
int32_t profile_start_offset();

// --- the closing lines (op 601 when 65534 elements are pending) ---
int16_t close_profile_g71();
int16_t close_profile_g72();
// The next element with an axis word from offset (which advances): 0 or -1.
int16_t read_next_motion_element(const char* buffer, int32_t* offset);

// Put this area's RAM words back to their values at program start.
void reset_profile_capture_words();
void reset_profile_tracking_words();
