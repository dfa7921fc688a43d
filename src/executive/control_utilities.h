// Control utilities shared by the executive and the pages: the tool-number
// limits and the table size class, the machine timers and active-codes
// sections of the current commands display, the bit lines, a busy spinner,
// the power-down warning window and the safety confirmation, and the
// developer's debug messages. The input line (input_line.h), the display
// update mask (display_update.h), the shared texts (text_formats.h) and the
// peak axis loads (axis_loads.h) have their own headers.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct window_rec;

// --- state ---
extern int16_t timers_selection;          // selected entry: 0..8 on the timers page, 0..4 in the timers section
extern int16_t spinner_phase;             // next character of the busy spinner, 0..3
extern int32_t spinner_deadline;          // tick of the spinner's next step
extern int16_t table_size;                // rows of the table being transferred
extern int16_t table_size_class;          // 1..4 by table_size
extern window_rec power_down_window;      // the automatic power-down warning

// --- tools and tables ---
int16_t get_max_tool_number();                  // 200 for changer types 5-8 and 10, else NUMBER OF TOOLS; LATHE: 50 for turret types 2, 3 with TOOL CHANGE METHOD 1, 2
int16_t validate_tool_number(int16_t tool);     // t up to the maximum, 0 above it; a negative t gives the maximum
int16_t set_table_size_class(int16_t rows);     // stores rows and its class; returns rows

// --- drawing of the shared sections ---
void draw_tool_in_spindle(int16_t column, int16_t row);
// The "CURRENT DISPLAY COMMAND" section: modal codes and address words of the
// executing block; each configuration has its own layout. Nothing calls it.
void draw_active_codes();
// Its common head: the title (the configuration's label number) at column 28,
// row 2, and the modal G codes in force at the executing block, one a row in
// column 20 from row 4.
void draw_active_modal_codes(int16_t title_label);
// The timers section with its keys (up, down, ORIGIN); returns the key left, 0 when used.
int16_t draw_machine_timers(int16_t key);
void draw_labelled_bit(int16_t column, int16_t row, const char* label, int16_t bit, int16_t width);
void draw_bit_line(int16_t x, int16_t y, const char* label, int16_t bit, int16_t inverted);
void draw_busy_spinner(int16_t column, int16_t row);

// --- windows that wait for the operator ---
// flag non-zero draws the automatic power-down warning; 0 closes it.
void show_power_down_warning(int16_t flag);
// The safety warning with "PRESS Y TO CONTINUE OR N TO SKIP."; 1 for Y, 0 for N.
int16_t confirm_safety_warning();

// --- developer's aid: show a label and a value (in the debug display mode also wait for a key) ---
void debug_message_char(const char* label, char value);
void debug_message_double(const char* label, double value);
void debug_message_float(const char* label, float value);
void debug_message_int(const char* label, int32_t value);
void debug_message_long(const char* label, int32_t value);
void debug_message_hex(const char* label, int32_t value);
void debug_message_short(const char* label, int16_t value);
void debug_message_text(const char* label, const char* value);

// Puts this area's RAM words back to their values at program start.
void reset_control_utility_words();
