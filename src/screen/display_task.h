// The display task, the display step of every main-loop pass: runs the
// screen pass unless a fast program run needs the time, and keeps a key
// that arrived while the screen was skipped. Beside it small display
// services: the inch/metric conversion of the unit-dependent settings and
// offset tables, the input line read as a number, a duration formatter, the
// linear fill of the lead-screw compensation tables and two tests. Runs on
// the CNC thread; converts settings and offset tables in battery-backed
// memory in place.
#pragma once
#include <cstdint>

inline constexpr int unit_setting_list_length = 40;  // 39 indices and the -1 end

extern int16_t deferred_display_key;   // key held while the screen pass was skipped; 0 none, -1 handed back
extern int16_t shown_display;          // display drawn by the last display task
extern int32_t display_time;           // tick_count at the end of the last display task
extern const int16_t unit_setting_list[unit_setting_list_length];  // setting indices (setting s at s - 1), -1 ends
extern uint8_t unit_setting_flags[200];  // 1 for each index in the list

void run_display_task();
// Converts the listed settings to the unit DIMENSIONING now holds.
void convert_unit_settings();
// Converts the stored position tables to the unit DIMENSIONING now holds.
void convert_offset_units();
void mark_unit_settings();
// The input line as an unsigned decimal number: -1 for more than 5
// characters, a non-digit or a value above 32767; 0 for an empty line.
int16_t get_input_line_number();
// Writes "h:mm:ss" of ticks into out (at least 16 bytes).
void format_duration_hms(int32_t ticks, char* out);
// Linear fill of table entries between start and end; see the display services.
int16_t interpolate_byte_table(int8_t* table, int16_t start, int16_t end);
int16_t interpolate_short_table(int16_t* table, int16_t a, int16_t b);
int16_t is_calculator_display();        // -1 when current_display is 6 (HELP), else 0
int16_t tick_bits_set(int32_t mask);    // 1 when tick_count has a bit of mask set

// --- text-cell screens of the older 640 x 480 layout; nothing in the system starts them ---
extern int16_t message_editor_cursor;  // 0..639 in the 640-character message text
// Draws the editor of the message text ("G-CODE ERRORS" with the error
// record's program and line, the 8 lines of 80 characters) in text cells.
void draw_message_text_editor();
// A key of that editor: cursor keys, DELETE (the cursor's line), CANCEL (the
// character before the cursor in its line), printable keys overwrite; 0 when
// used, else the key.
int16_t message_text_editor_key(int16_t key);
// In the debug display mode, "SP ERR %s " with the format error text at the text cell.
void draw_format_error_line(int16_t col, int16_t row);
