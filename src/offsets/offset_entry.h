// Offset value entry: every page that edits a tool or work offset (the tool
// offsets page, the work offset pages, the conversational tool and work
// setup) stores a typed value through these operations, so the limits, the
// sign rules of F1, F2 and WRITE, the question of setting 142, the wear log
// and the offsets check word are the same everywhere. The pages set the
// offset selection first, put the key in offset_entry_key, call the entry and
// then look at offset_confirm_needed. The question's answer state,
// offset_confirm_answer, is the executive's (executive/main_loop.h): the
// input-line editor takes the next printable key as the answer and hands
// offset_entry_key back, the main loop drops the question on any other key.
// Runs on the CNC thread; writes the offset tables of offsets/offset_tables.h.
#pragma once
#include <cstdint>

struct window_rec;

// Entry codes: which per-tool value enter_tool_data_value stores.
inline constexpr int16_t ENTRY_COOLANT_POSITION = 0;
inline constexpr int16_t ENTRY_LENGTH_GEOMETRY = 1;
inline constexpr int16_t ENTRY_LENGTH_WEAR = 2;
inline constexpr int16_t ENTRY_DIAMETER_GEOMETRY = 3;
inline constexpr int16_t ENTRY_DIAMETER_WEAR = 4;
inline constexpr int16_t ENTRY_FLUTES = 5;
inline constexpr int16_t ENTRY_ACTUAL_DIAMETER = 6;
inline constexpr int16_t ENTRY_POINT_ANGLE = 7;
inline constexpr int16_t ENTRY_CODE8_VALUE = 8;
inline constexpr int16_t ENTRY_SPINDLE_SPEED = 9;
inline constexpr int16_t ENTRY_FEED = 10;
inline constexpr int16_t ENTRY_TOOL_TYPE = 11;

inline constexpr uint8_t OFFSET_CONFIRM_WAITING = 0xFF;  // offset_confirm_answer while the question waits

// LATHE column codes of enter_tool_offset_value, the tool wear pane and the
// offset pages (the pages' cursor column is the code minus 1).
inline constexpr int16_t LATHE_X_GEOMETRY = 1;   // a radius value, typed and shown as a diameter on a diameter X
inline constexpr int16_t LATHE_Z_GEOMETRY = 2;
inline constexpr int16_t LATHE_RADIUS_GEOMETRY = 3;
inline constexpr int16_t LATHE_TAPER = 4;
inline constexpr int16_t LATHE_TIP = 5;          // direction 0..9
inline constexpr int16_t LATHE_X_WEAR = 6;
inline constexpr int16_t LATHE_Z_WEAR = 7;
inline constexpr int16_t LATHE_RADIUS_WEAR = 8;
inline constexpr int32_t OFFSET_ENTRY_INVALID = int32_t(0xFF000001);  // enter_tool_offset_value after "INVALID NUMBER"

// Kinds of confirm_and_zero_table.
inline constexpr int16_t ZERO_MACRO_VARIABLES = 0;
inline constexpr int16_t ZERO_WORK_OFFSETS = 1;
inline constexpr int16_t ZERO_TOOL_OFFSETS = 2;

// --- offset selection (set by the pages before an operation) ---
extern int16_t offset_tool_index;    // tool index 0..199
extern int16_t offset_entry_column;  // entry code 0..11
extern int16_t work_offset_row;      // work offset row 0..106 (106 the G92 row)
extern int16_t work_offset_axis;     // axis counted over the shown axes; the entry converts it
// --- the question of setting 142 ---
extern int16_t offset_entry_key;      // F1, F2 or WRITE that started the entry; handed back with the answer
extern uint8_t offset_confirm_needed; // 0xFF after an entry held back a change above setting 142; the page clears it

// True, with "FUNCTION LOCKED" shown, while OFFSET LOCK refuses offset changes.
bool offsets_locked();

// --- entries (0 always; refusals show "INVALID NUMBER") ---
// The input line into the per-tool value of offset_entry_column for offset_tool_index.
int16_t enter_tool_data_value();
// LATHE: the input line into column code 1..8 of tool tool_index (0..49).
// x_mode counts only for the X geometry: non-zero skips the question of
// setting 142, -1 also makes WRITE subtract the (halved) typed diameter when
// setting 33 is not 1. The number as parsed; 0 when nothing was typed or
// stored or the question was opened; OFFSET_ENTRY_INVALID after "INVALID NUMBER".
int32_t enter_tool_offset_value(int16_t tool_index, int16_t column, int16_t x_mode);
// work_offset_axis, counted over the shown axes, becomes the real axis (the
// walk stops at the last axis: with none usable nothing is stored). With
// flags not negative that is all; with flags negative the input line goes
// into row work_offset_row (LATHE 106 the G50 row, 107 the common row) of
// that axis, key (or offset_entry_key) choosing F1, F2 or WRITE.
int16_t enter_work_offset_value(int16_t flags, int16_t key);
// Steps work_offset_axis 0..5 forward or back with wrap-around to the next
// axis axis_selectable accepts. Built for the LATHE; no page calls them.
int16_t next_offset_axis(int16_t axis);
int16_t previous_offset_axis(int16_t axis);
// LATHE: a second form of the work offset entry that draws the question of
// setting 142 itself on the current page (text rectangle columns 38-78, rows
// 16-18). No page calls it.
void enter_work_offset_value_with_prompt();
// TOOL OFFSET MEASURE: the length geometry of offset_tool_index from the Z position; wear := 0.
int16_t measure_tool_length();
// Waits for a key; 'Y' zeroes the macro variables (0), the work offset rows (1) or the tool offsets (2).
void confirm_and_zero_table(int16_t kind);
// Waits for a key; 'Y' sets every tool type to 0.
void confirm_and_clear_tool_types();

// --- prompts in a page's window (colour 23) ---
// Mode 1: clears 70 cells at (x, y) and draws "ZERO ALL (Y/N)?"; else clears as many cells as it is long.
void show_zero_all_prompt(window_rec* win, int16_t x, int16_t y, int16_t mode);
// The running refusal of ORIGIN (174) or of a change above setting 142 (WRITE,
// 191); 70 cells cleared first (the LATHE's own texts and 50 cells).
void show_offset_refusal_message(window_rec* win, int16_t x, int16_t y, int16_t key);

// The row number typed on the input line (up to five digits), -1 when it is not one.
int32_t typed_row_number();

// --- help lists ---
// A page's pending key while its help list is open: a key put off to this
// pass (deferred) becomes pending first; a pending key then goes to the open
// list. When the list closes, the page is redrawn in full and the key the list
// handed back (help_key, set by the page's post function) becomes pending,
// except ORIGIN, which waits for the next pass. False while the list stays
// open: the page draws nothing more in this pass.
bool route_help_list_key(int16_t& pending, int16_t& deferred, int16_t& full_redraw, int16_t& help_key);

// --- hand-overs ---
// The value of offset_entry_column (1 length geometry, 2 length wear, 3 diameter
// geometry, 4 diameter wear, 5 actual diameter, other 0; LATHE the column
// codes, X geometry doubled on a diameter X, taper and tip 0) into the
// calculator; shows HELP/CALC.
void send_tool_offset_to_calculator();
// The work offset of work_offset_row and work_offset_axis into the calculator; shows HELP/CALC.
void send_work_offset_to_calculator();
// With flag non-zero writes the text as one line to the RS-232 port.
void send_serial_text_if(const char* text, int16_t flag);

// Puts the offset selection to tool 0, entry code 1, row 0, axis 0.
void reset_offset_selection();
// Puts this area's RAM words back to their values at program start.
void reset_offset_entry_words();
