// Machine-state panes of the operator screen: the spindle, feed and load
// readouts several pages share, the alarm and active codes window and the
// ALL ACTIVE CODES page, the spindle and feed box with the MAIN SPINDLE pane,
// the STATUS box, the COOLANT pane with its level gauge, the frame of the
// tool changer recovery dialog, and the command status page with the load
// windows and the COUNT pane that no page row places. Every pane keeps a
// snapshot of what it shows and draws only what changed. Runs on the CNC
// thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct window_rec;

// --- refresh times ---
// A refresh time is tick_count + n; it is due once the signed difference to
// the tick is not negative, so it holds across the 32-bit tick's wrap.
int32_t ticks_from_now(int32_t n);
bool tick_reached(int32_t when);

// --- readouts (spindle_readouts.cpp) ---
// Commanded speed after the spindle override, within the gear's limit; rpm.
int32_t get_commanded_spindle_rpm();
// The speed to show: the measured speed with RIGID TAPPING or the digital
// drive, else the commanded speed while a spindle output is on, else 0.
int32_t get_shown_spindle_rpm();
// A feed as the F word the operator reads: "F30.0000" in inch, "F30.000" in
// metric, from a value in 0.0001 of the unit (buffer >= 24 bytes).
void format_feed_value(char* buffer, int32_t value);
// The F word of the executing block (kind 1) or that F after the applied feed
// override (kind 2), as program text with its letter, into buffer (>= 24 bytes).
void format_feed_word(char* buffer, int16_t kind);
// Estimated spindle power from the digital drive's load reading, kW.
float get_spindle_power_kw();
// "PGM " and "ACT " feed lines at the text cell; returns row + 2.
int16_t draw_feed_lines(int16_t column, int16_t row, char* buffer);
// "PGM ", "CMD " and "ACT " speed lines at the text cell; the ACT word stays
// in buffer. Returns row + 3.
int16_t draw_speed_lines(int16_t column, int16_t row, char* buffer);
// S of the block being executed (LATHE pages).
int32_t get_executing_spindle_word();
// The controller's load word in percent of parameter 106, rounded; 0 while
// parameter 106 is 0 (LATHE pages).
int16_t get_controller_load_percent();
// The value the feed and speed lines computed last.
int32_t get_last_readout_value();
// Removes trailing '0' characters after a decimal point; returns text.
char* trim_trailing_zeros(char* text);
// The shown spindle load, percent, as the panes read it.
int16_t get_spindle_load_percent();

// --- load bars and windows no page row places (spindle_readouts.cpp) ---
inline constexpr int16_t load_bar_pixels = 128;  // 200 % of load
// A 128-pixel bar for percent at (x, y) of the current viewport; bar >= 0
// names a current-load bar, a negative bar an average bar. A shorter bar only
// erases back from its previous length.
void draw_load_bar(int16_t x, int16_t y, int16_t bar, int16_t percent);
int16_t get_load_bar_length(int16_t bar);  // pixels the bar was last drawn with
void draw_axis_loads_window(screen_window_rec* rec);    // "AXIS LOADS", 375 x 112
void draw_spindle_load_window(screen_window_rec* rec);  // "Spindle Load", 184 x 52

// --- command status page (command_status_page.cpp) ---
extern int16_t command_status_phase;     // 0..3, the part drawn next
extern int16_t command_status_kind;      // position kind 1..4 chosen with KUP/KDOWN; -1 none yet
// One phase of the text-cell command status page.
void draw_command_status_page();
// KUP and KDOWN change the position kind; both consumed (returns 0), others returned.
int16_t command_status_page_key(int16_t key);
// The position kind the page shows now.
int16_t get_command_status_kind();
// MILL: the pallet line of the page (command_status_pallet_mill.cpp).
void draw_command_status_pallet_line();

// --- alarm and active codes window, ALL ACTIVE CODES (active_codes_window.cpp) ---
void draw_alarm_codes_window(screen_window_rec* rec);     // row 0, page 3
void draw_current_commands_page(screen_window_rec* rec);  // row 11, page 35
// Key routine of page 35 that no row installs: takes the page's keys as its pending key.
int16_t current_commands_page_key(int16_t key);
extern int16_t current_commands_pending_key;
// Description of the code of a group as the alarm window shows it ("" when none).
const char* describe_active_code(int16_t group, int16_t code, char* buffer);

// --- spindle and feed box, MAIN SPINDLE pane (spindle_feed_box.cpp) ---
void draw_spindle_feed_box(screen_window_rec* rec);  // row 42, page 256
void draw_main_spindle_pane(screen_window_rec* rec);  // row 41, page 255
// Surface speed (FPM or MPM) and chip load of the tool in use at the shown speed
// (LATHE: get_surface_speed and no chip load, 0).
void compute_surface_speed_and_chip_load(int32_t* surface_speed, float* chip_load);
// LATHE (spindle_feed_box_lathe.cpp): the surface speed at the X work position
// (as a radius in display units, 10 when X is at 0) and the shown spindle
// speed, truncated: feet per minute in inch, metres per minute in metric.
int32_t get_surface_speed();
// LATHE: a feed value as the F word of F display scale f_scale (10: class 123,
// five decimals; 100: class 127, six decimals; else the normal F class 230),
// letter first (buffer >= 24 bytes).
void format_lathe_feed_text(char* buffer, int32_t value, int16_t f_scale);
// Moves the box's load bar towards load_pct in 4-pixel segments.
void update_load_bar(window_rec* win, int16_t load_pct);
extern int16_t spindle_box_bar_length;  // pixels of the box's load bar drawn now
// Colour of an override percent: 22 above 100, 192 below, 0 at 100.
int16_t override_colour(int32_t percent);

// --- STATUS box, COOLANT pane, TC RECOVERY window, COUNT pane (status_panes.cpp) ---
inline constexpr int status_box_line_size = 16;
extern char status_box_lines[4][status_box_line_size];  // lines 1..4, at most 15 characters each
// Posts text (at most 15 characters) to line 1..4; other line numbers are ignored.
void set_status_box_line(const char* text, int16_t line);
void draw_status_box(screen_window_rec* rec);         // row 19, page 70
void draw_coolant_pane(screen_window_rec* rec);       // row 12, page 10
// Gauge level 0..93 of a coolant reading between min and max.
int16_t coolant_gauge_level(int32_t reading, int32_t min, int32_t max);
void draw_tc_recovery_window(screen_window_rec* rec);  // row 45, page 52
int16_t filter_tc_recovery_key(int16_t key);
extern int16_t tc_recovery_answer_flag;  // -1 once Y or N was typed on the window
void draw_count_pane(screen_window_rec* rec);  // seven counters #1..#7

// Put each part's RAM words back to their values at program start.
void reset_spindle_readout_words();
void reset_command_status_words();
void reset_active_codes_words();
void reset_spindle_box_words();
void reset_status_pane_words();
