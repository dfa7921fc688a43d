// QUICK CODE: ready-made pieces of G-code taken from an ordinary program in
// memory (the QUICK CODE file, parameter 228) and inserted after the
// editor's cursor. Comment headings of that program form a menu of groups
// ("(*name)") and items ("(**name)") shown in a window beside the program
// lines; WRITE inserts the highlighted item's blocks. Address words followed
// by a comment "(?prompt)" are fields: the operator types a value for each,
// the finished block is confirmed with "Correct (Y/N)" and then inserted.
// The field under the cursor is the one field record the input line sees
// (current_cursor_mark) with the table of field kinds whose accept test
// decides whether a typed key may join the field. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct cursor_mark_rec {
  char* text;            // text position the cursor covers, null when none
  uint8_t index;         // cut index in the text
  uint8_t saved_char;    // character the cursor covers, put back by restore_cursor_char
  uint8_t kind;          // row of cursor_kind_ops
  uint8_t state;         // 0 a field, 1 a yes/no question, then 'Y' or 'N' once answered
  uint8_t sign;
  uint8_t decimals;      // decimals state of a number field
  int32_t value;
};

struct cursor_kind_rec {
  int16_t (*accept)();   // non-zero when the key in current_key may be typed into the field
  int16_t (*backspace)();
  int16_t argument;
};
inline constexpr int cursor_kind_count = 4;

// Field kinds (rows of cursor_kind_ops).
inline constexpr uint8_t FIELD_BYTE = 0;      // byte value 0..255
inline constexpr uint8_t FIELD_INTEGER = 1;   // up to 5 digits
inline constexpr uint8_t FIELD_MM = 2;        // 0.001 units, 3 decimals
inline constexpr uint8_t FIELD_INCH = 3;      // 0.0001 units, 4 decimals

extern cursor_mark_rec* current_cursor_mark;  // the field under the editor's cursor, or null
extern const cursor_kind_rec cursor_kind_ops[cursor_kind_count];

// --- the menu ---
inline constexpr int16_t quick_code_rows = 11;
inline constexpr int16_t QC_ROW_EMPTY = -1;
inline constexpr int16_t QC_ROW_GROUP = 1;
inline constexpr int16_t QC_ROW_ITEM = 2;
inline constexpr int16_t QC_MODE_GROUPS = 1;
inline constexpr int16_t QC_MODE_ITEMS = 2;
inline constexpr int16_t quick_code_row_text = 35;  // characters of a menu row
inline constexpr int16_t quick_code_work_gap = 128;  // the work block lies this far behind memory_used_end

struct quick_code_row_rec {
  int16_t kind;    // QC_ROW_*
  int32_t offset;  // heading block
};
struct quick_code_menu_rec {
  quick_code_row_rec rows[quick_code_rows];  // rows 1..11 of the window as [0]..[10]
  int16_t mode;         // QC_MODE_*; 0 while closed
  int16_t row;          // highlighted row 0..10
  int16_t group_row;    // row of the open group in the item list
  int32_t first_group;  // first group heading of the file, -1 none
  int32_t group;        // heading of the open (or highlighted) group
  int16_t redraw;       // -1: draw the rows at the next refresh
  int16_t display;      // display on which the window was opened
};
extern quick_code_menu_rec quick_code_menu;

// --- the fill-in ---
struct quick_code_fill_rec {
  int16_t active;          // -1 while a template block is filled in
  int32_t next_block;      // offset in the QUICK CODE file of the block after the one filled in
  int32_t code_end;        // end of the item's code in the QUICK CODE file
  int32_t source_block;    // the block being filled in (in the QUICK CODE file)
  int32_t insert_at;       // where the next block goes in program memory
  int32_t undo_start;      // first byte this insertion added; -1 none
  int32_t undo_end;        // past the last byte it added (the added bytes are one run)
  int16_t undo_entries;    // entries it recorded in the editor's undo ring
  int32_t work;            // the work block behind memory_used_end
  int32_t saved_top;       // edit_position, cursor_line and cursor_word at WRITE
  int16_t saved_line;
  int16_t saved_word;
  int32_t undo_block;      // block whose length bytes the undo puts right again
  int32_t field;           // offset of the field item in the work block
  int16_t field_code;      // code the field's letter takes
  int16_t replace_on_type; // -1: the first typed character replaces the shown value
  int16_t saved_topic;     // help_topic before the fill-in
  char prompt[40];         // prompt of the field
};
extern quick_code_fill_rec quick_code_fill;
extern cursor_mark_rec quick_code_mark;  // the record current_cursor_mark points at
inline constexpr char correct_question[] = "Correct (Y/N)";

// --- interfaces ---
// Opens the window over the edit page and lists the groups.
void open_quick_code();
void close_quick_code();
// Keys while the window is open: to the fill-in while a block is filled in, else to quick_code_key.
int16_t quick_code_dispatch(int16_t key);
int16_t quick_code_key(int16_t key);
int16_t quick_code_fill_key(int16_t key);  // keys while a template block is filled in
// Offset of the first group heading in the QUICK CODE file; -1 none.
int32_t find_first_group();
// 1 while display 15 shows the fill-in and "Correct (Y/N)" waits for its answer.
int16_t quick_code_question_active();
// From *offset to the next heading: 1 group, 2 item, -1 the end; *offset moves there, *next after it.
int16_t find_next_heading(int32_t* offset, int32_t* next);
void draw_menu_row(int16_t row, int16_t highlighted);
void draw_quick_code_window();
// Offset in the QUICK CODE file of the first code block of the item whose
// heading is at `heading`, and *end the offset where its code ends.
int32_t find_item_code(int32_t heading, int32_t* end);

// Field record operations.
void start_number_field(cursor_mark_rec* record, uint8_t kind, char* text, uint8_t cut, int32_t value);
void start_question(cursor_mark_rec* record);
int16_t take_question_answer();  // 'Y', 'N' or 0
void show_field_value();

// Fill-in steps.
int16_t block_has_macro_call(int32_t block);
int16_t mark_g150_p_word(int32_t block);
int32_t find_next_field(int32_t block);  // offset of the first field item of the block, -1 none
int16_t field_letter_code(int16_t letter, int32_t block);  // the code form a field's letter takes
int16_t start_field();
int16_t store_field_value();
int16_t scale_field_value(int32_t* value);
int16_t retokenize_template_block();
void prepare_confirm_line();
int16_t insert_template_block(int32_t block);
int16_t next_template_block();
void end_template_fill();
void undo_template_fill();

// Writes the saved character back at the cursor's text position and forgets the position.
void restore_cursor_char();

// Puts this area's RAM words back to their values at program start.
void reset_quick_code_words();
