// The position sub-page display: a text-mode positions display that steps
// through position_subpage_list (the large positions of one coordinate
// system, the four systems together, the manual-jog page, the servo data,
// pulse timing and encoder pages), with disk keys in EDIT that write or read
// all saved tables under one typed name. The operator opens it with END on
// the POSITION display; POSIT closes it. Runs on the CNC thread inside the
// screen pass, in place of the positions box; owns no battery-backed data.
#pragma once
#include <cstdint>

// position_text_flag (operator_pages.h) is -1 while the display is open.

inline constexpr int16_t subpage_redraw_ticks = 5;  // the open display is drawn again at most this often

// --- state ---
extern int32_t subpage_drawn_tick;    // tick of the last drawing
extern int16_t subpage_drawn_entry;   // position_subpage at the last drawing; -1 draws in full

// --- the display ---
// Opens the display on the first entry of the list (the END key on the POSITION display).
void open_position_subpages();
// Keys (from current_key) and drawing of the entry position_subpage of the list.
void handle_position_subpage();
// Up to five axes in use from first_axis, one every four text rows from row
// 2, in the large font, at text column x.
void draw_large_positions(int16_t x, int16_t first_axis, int16_t system);
// The text of a large position (put_text_large): the name, the integer
// part, the large decimal point and the fraction; beyond
// +-large_position_limit the narrower scaled number with its own point.
inline constexpr int32_t large_position_limit = 9999999;
void format_large_value(char* text, const char* name, int32_t value, bool inch, bool dashes);
// The same with the scaled number beyond high or below low.
void format_large_value_within(char* text, const char* name, int32_t value, bool inch, bool dashes, int32_t high,
                               int32_t low);
// Steps the open display by `by` entries of the list, wrapping at both ends,
// and draws it again in full.
void step_position_subpage(int16_t by);
// One saved table of a data-file set: its table kind and its file extension.
struct data_table_file {
  int16_t kind;
  const char* extension;
};
// Copies the typed name into name (input_line_size chars); false, with the
// bad-name message, when it is not a plain file name.
bool take_data_file_name(char* name);
// name followed by extension on the input line, for the transfer layer.
void put_name_with_extension(const char* name, const char* extension);
// Writes each table of the set, then every program, under the one name.
void save_data_file_set(const char* name, const data_table_file* tables, int16_t count);
// Reads each table of the set, then the programs, under the one name.
void load_data_file_set(const char* name, const data_table_file* tables, int16_t count);
// The kind of the current entry of the list.
int16_t current_subpage_kind();
// True when the typed name may be used for a file: letters, digits, '_' and '-' only.
bool is_plain_file_name(const char* name);

// Puts this area's RAM words back to their values at program start.
void reset_position_subpage_words();
