// The block parser: one stored block of a part program (the tokenised items of
// the program store, from program memory or from the block buffer of an open
// device file) becomes the interpreter's view of it: the value and count of
// every address letter, the mask of the letters present, the codes of the
// modal groups (modal_state.h), the results of the block's macro statements
// and the arguments of a G65 or G-code macro call. It also builds the display
// record of every queue slot for the active-codes pages. Runs on the CNC
// thread, once per block, called by the read-ahead; owns nothing in
// battery-backed memory.
#pragma once
#include <cstdint>

#include "config.h"
#include "interpreter/modal_state.h"

// --- letter slots (index = letter - 'A') ---
inline constexpr int16_t letter_slot_count = 32;
inline constexpr int16_t chamfer_slot = '^' - 'A';  // 29: the ",C" word
inline constexpr int16_t corner_slot = '`' - 'A';   // 31: the ",R" word
inline constexpr int16_t feed_scale_slot = 26;      // LATHE: the F word's scale (1, 10, 100) beside the values
constexpr int16_t letter_slot(char letter) { return int16_t(letter - 'A'); }

// Bits of block_axis_mask (bit n for letter 'A' + n).
constexpr int32_t letter_bit(char letter) { return int32_t(1) << (letter - 'A'); }
inline constexpr int32_t gcode_present_bit = letter_bit('G');  // set as soon as a G code is read

// --- parsed block ---
extern int32_t block_word_values[letter_slot_count];  // value per letter, internal units; kept between blocks
extern int16_t block_word_counts[letter_slot_count];  // words of each letter in this block
extern int32_t block_axis_mask;                       // one bit per letter the block gives
extern int16_t block_group_counts[modal_group_count];  // G codes of each group in this block
extern uint8_t block_word_codes[letter_slot_count];   // stored code byte of the last item of each letter
extern int32_t block_start_position;  // program-memory offset (or device position) of the block
extern int16_t block_program_index;   // directory index (or device slot) of its program
extern int16_t block_source_flags;    // run_source_flags when the block was read
extern int16_t last_gcode_read;       // the latest G code of any block
extern float block_condition_value;   // value of the block's bracketed condition; 1.0 without one
extern int32_t block_repeat_count;    // L of the block (1 for G10)
extern int16_t block_delete_pending;  // -1 after the first reading of a block with a block-delete slash

// --- loop records, per nesting depth d and label n (1..3) at index 3d + n ---
inline constexpr int16_t loop_record_count = 3 * 21 + 1;
extern int32_t do_positions[loop_record_count];   // position of the DO n block, 0 free
extern int32_t end_positions[loop_record_count];  // position of the block after END n
extern int16_t loop_jump_mode;   // 1 skip forward past END n, -1 back to DO n, 0 none
extern int16_t loop_jump_label;  // the n of that jump

// --- macro-call arguments ---
extern uint8_t macro_arg_counts[letter_slot_count];  // per letter, arguments of the call block
extern uint8_t macro_arg_total;                       // arguments so far in the block

// --- words of other areas that every block clears ---
extern int16_t p_word_decimal_flag;        // a P with decimals was read (M99 P refuses it)
extern int16_t spindle_words_suppressed;   // the M-code dispatcher's spindle-word suppression
extern int16_t block_parser_pending;       // a block is half parsed; RESET clears it
extern int16_t character_feed_flag;        // the interpreter's character-feed flag; RESET clears it

// --- fixed letter tables ---
// Kind of each letter as a macro argument: 48 decimal, 58 integer-as-written, 0 not an argument.
// The LATHE's H is a decimal (its class is a rotary letter's).
inline constexpr uint8_t macro_arg_kind_table[letter_slot_count] = {
    // A   B   C   D   E   F  G   H                I   J   K  L   M  N  O  P
    48, 48, 48, 58, 58, 58, 0, is_mill ? 58 : 48, 48, 48, 48, 0, 58, 0, 0, 0,
    // Q  R   S   T   U   V   W   X   Y   Z  [  \  ]  ,C _  ,R
    48, 48, 58, 58, 48, 48, 48, 48, 48, 48, 0, 0, 0, 48, 0, 48,
};
// The local variable that receives each letter of a macro call; 255 not an argument.
inline constexpr uint8_t macro_argument_numbers[letter_slot_count] = {
    // A  B  C  D  E  F  G    H   I  J  K  L    M   N    O    P
    1, 2, 3, 7, 8, 9, 255, 11, 4, 5, 6, 255, 13, 255, 255, 255,
    // Q  R   S   T   U   V   W   X   Y   Z   [    \    ]    ,C  _    ,R
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 255, 255, 255, 30, 255, 32,
};

// LATHE: the axis each axis letter addresses (A 3, B 4, C 5, X 0, Y 1, Z 2,
// the six further letters 0); -1 for the letters that address none.
inline constexpr int16_t letter_axis[letter_slot_count] = {
    // A  B  C  D   E   F   G   H   I   J   K   L   M   N   O   P
    3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    // Q R   S   T   U   V   W   X  Y  Z  [  \  ]  ^  _  `
    -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 0, 0, 0, 0, 0, 0,
};
// LATHE: the letters whose internal unit is the tenth of the axis unit (X Y Z U W, ",C" and ",R").
constexpr bool is_tenths_letter(int16_t letter_index) {
  return letter_index == 'X' - 'A' || letter_index == 'Y' - 'A' || letter_index == 'Z' - 'A' ||
         letter_index == 'U' - 'A' || letter_index == 'W' - 'A' || letter_index == chamfer_slot ||
         letter_index == corner_slot;
}

// LATHE: the scale of the block's F word by its stored form: 1, 10 (five
// decimals, 0x7B/0x7C) or 100 (six decimals, 0x7D-0x7F).
extern int16_t feed_word_scale;

// --- display records: one per motion-queue slot ---
inline constexpr int16_t display_record_size = 172;
extern uint8_t display_records[120][display_record_size];
extern uint8_t display_record_valid[120];  // 255 when the slot's record holds data
extern uint16_t display_record_length;     // fill length of the record being built

// One entry of a display record.
struct display_entry {
  int16_t group;   // modal group, -1 for a word entry
  int16_t letter;  // letter index of a word entry, -1 for a group entry
  int32_t value;   // the code's low byte, or the word's value
};

// --- parsing ---
// Parses the block whose first item lies at data[offset] up to its ';'; 0 or an alarm number.
int16_t parse_block(int32_t offset, const uint8_t* data);
// The read-ahead's entry: reads a device block first when due, parses the
// block at run_position and leaves the result in pending_stop_code; -1 to try
// again on the next pass, else 0.
int16_t parse_next_block();
void begin_block_parse();  // the per-block reset
// Checks, scales and stores a literal address value; 0 or an alarm number.
int16_t store_block_word(int32_t* values, int16_t letter_index, int32_t value, int16_t item_class,
                         int16_t macro_mode);
// Stores a literal G65 argument as a float into the next level's locals; 0 or 529.
int16_t store_macro_argument(int16_t local_number, int32_t value, int16_t letter_index, int16_t item_class);
void set_block_repeat_count();  // 1 for a G10 block (LATHE: G10 or G77), else the L value
// LATHE: feed_word_scale from the F item's token byte, unless a P-Q profile other than G70's runs; 0.
int16_t set_feed_word_scale(uint8_t token);
// LATHE: -1 while the C axis is engaged, else 0.
int16_t is_c_axis_engaged();
void mark_pallet_jump_code();   // M46 becomes the internal non-modal code 301
void clear_loop_positions(int16_t depth);  // DO and END records of labels 1..3 of a depth freed
void clear_gcode_error_record();  // gcode_error_record (alarm_pages.h) emptied

// --- display records ---
int16_t record_display_group(int16_t group);         // 0, or 343 when the record is full
// Appends a word entry; 0, or non-zero when the record is full (MILL 343, LATHE -1).
int16_t record_display_word(int16_t letter_index);
// A metric feed-kind word scaled to the display record's unit (x10); a value
// beyond the record's range is held at its limit rather than wrapping.
int32_t metric_display_value(int32_t value);
// The record of the write slot; its first entry marks the slot's record valid.
uint8_t* display_record_for_entry();
void end_display_record();
void clear_display_record();
void release_display_record();
// Reads the entry at pos of a slot's record into *entry; the position of the
// next entry, or -1 at the end (the 0 byte, an invalid slot, or an entry that
// would reach past the record).
int16_t read_display_entry(int16_t slot, int16_t pos, display_entry* entry);

// Puts this area's RAM words back to their values at program start.
void reset_block_parser_words();
