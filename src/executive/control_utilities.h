// Control utilities shared by the executive and the pages: the operator's
// input line, the display update mask, checks and parsers of what the
// operator typed, the tool-number limits, time and counter texts, the
// machine timers and active-codes sections of the current commands display,
// peak axis loads, the digital spindle drive's bit characters, a busy
// spinner, the power-down warning window and the safety confirmation.
// Runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct window_rec;

inline constexpr int16_t input_line_size = 256;
inline constexpr int16_t input_line_limit = 40;  // characters the input line takes unless a page sets another limit

// --- state ---
extern char input_line[input_line_size];  // what the operator typed, zero-terminated
extern int16_t input_line_length;         // characters in input_line
extern int16_t display_update_mask;       // one bit per reason to keep the displays updating; 0: displays off
extern int16_t timers_selection;          // selected line of the timers section, 0..4
extern int16_t peak_load_pct[12];         // highest load per axis since power-up, percent
extern int16_t spinner_phase;             // next character of the busy spinner, 0..3
extern int32_t spinner_deadline;          // tick of the spinner's next step
extern int16_t table_size;                // rows of the table being transferred
extern int16_t table_size_class;          // 1..4 by table_size
extern window_rec power_down_window;      // the automatic power-down warning

// --- input line ---
// Fills input_line with zeros and sets its length to 0.
void clear_input_line();
// The input line from position start as an unsigned decimal of at most 5
// digits; -1 for a non-digit or more than 5 characters.
int32_t parse_input_line_digits(int16_t start);
// The input line as a number of at most m integer and n fraction digits:
// -1 with *out set, or 0 (empty line, bad character, too many digits).
int16_t parse_input_line_number(float* out, int16_t m, int16_t n);

// --- display update mask ---
int16_t clear_display_update_bit(int16_t n);  // 0; the last bit cleared checks the displays
int16_t set_display_update_bit(int16_t n);    // 0; clears the message line unless something is to be read there
// -1 when any reason to update the displays is set; else "DISPLAYS OFF" and 0.
int16_t check_displays_on();

// --- tools and tables ---
int16_t get_max_tool_number();                  // 200 for changer types 5-8 and 10, else NUMBER OF TOOLS
int16_t validate_tool_number(int16_t tool);     // t up to the maximum, 0 above it; a negative t gives the maximum
int16_t set_table_size_class(int16_t rows);     // stores rows and its class; returns rows

// --- texts ---
// "hhhh:mm:ss" of ticks (hours right-aligned in 4 cells), or "hhhhhhh:mm" above 9999 hours.
char* format_ticks_hms(char* buffer, uint32_t ticks);
// Program p as "O00123" on the last text row.
void show_program_number(int32_t p);
// Copies a text into a field of width cells padded with blanks; returns its length.
int16_t copy_padded_text(char* destination, const char* source, int16_t width);
char drive_status_bit_char(int16_t bit);   // '1', '0', or '*' without the digital spindle drive
char drive_command_bit_char(int16_t bit);

// --- drawing of the shared sections ---
void draw_tool_in_spindle(int16_t column, int16_t row);
void draw_active_codes();
// The timers section with its keys (up, down, ORIGIN); returns the key left, 0 when used.
int16_t draw_machine_timers(int16_t key);
void draw_labelled_bit(int16_t column, int16_t row, const char* label, int16_t bit, int16_t width);
void draw_bit_line(int16_t x, int16_t y, const char* label, int16_t bit, int16_t inverted);
void draw_busy_spinner(int16_t column, int16_t row);

// --- axis loads ---
int16_t get_load_percent(int16_t axis);  // |load| x 100 / maximum; 0 when the maximum is 0
void update_peak_loads();
void clear_peak_loads();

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
