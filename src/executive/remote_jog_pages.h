// The remote jog handle's pages, jogging and offset pages (CNC thread). The
// pendant's display follows the control: a page table picks a page from the
// display, the operating mode and the conversational tabs, and a small step
// machine per device draws it, one command per main-loop pass (each command
// waits for its acknowledgement, remote_jog.h). Jogging: the axis selector,
// the shuttle ring's rate tables, the increment keys and the handle service
// that feeds jog_handle_count once per tick. Offsets: tool length by touching
// off, tool changes, values edited with shuttle and handwheel, work offsets
// from the position, from two edge points or from three bore points. Writes
// the tool and work offset tables of offsets/offset_tables.h; owns nothing
// battery-backed.
#pragma once
#include <cstdint>

#include "config.h"

// --- page ids ---
inline constexpr int16_t PENDANT_PAGE_PLAIN = 1, PENDANT_PAGE_JOGGING = 2, PENDANT_PAGE_TOOL = 3,
                         PENDANT_PAGE_WORK = 4, PENDANT_PAGE_RUN = 5, PENDANT_PAGE_PROGRAM = 6,
                         PENDANT_PAGE_RECOVERY = 7, PENDANT_PAGE_CONV_MDI = 8, PENDANT_PAGE_CONV_JOGGING = 9,
                         PENDANT_PAGE_CONV_TOOL = 10, PENDANT_PAGE_CONV_WORK = 11, PENDANT_PAGE_INACTIVE = 12;
inline constexpr int16_t PENDANT_ANY = 9999;  // page-table wildcard

// --- step tables ---
using pendant_step_fn = int16_t (*)(int16_t device);  // 0 when done, non-zero while it has more to do
struct pendant_step_rec {
  int16_t step;  // 0 ends the table
  pendant_step_fn function;
  int16_t next;
};
enum class pendant_steps : uint8_t { inactive, plain, program, run, recovery, jogging, tool, work };
enum class pendant_key_set : uint8_t { run, blank, own };  // own: the page's soft-key step chooses

// --- page table ---
struct pendant_page_rec {
  int16_t display;  // current_display, PENDANT_ANY
  int32_t mode;     // operating mode, PENDANT_ANY
  int16_t tab;      // conversational tab and nested tab, PENDANT_ANY
  int16_t sub_tab;
  pendant_steps steps;
  int16_t page;     // PENDANT_PAGE_*
  const char* title;
  pendant_key_set soft_keys;
};
inline constexpr int pendant_page_count = 46;
extern const pendant_page_rec pendant_page_table[pendant_page_count];

// --- per-device page state (devices 0..3; pendants 1 and 2) ---
inline constexpr int16_t pendant_screen_size = 372;  // program view buffer
inline constexpr int32_t PENDANT_NOT_DRAWN = -999999999;  // cache value that no field equals
struct pendant_page_state_rec {
  int16_t page_row;        // row of pendant_page_table in use; -1 the inactive page
  int16_t last_display;    // display last looked up (9999 none)
  int32_t last_mode;       // operating mode last looked up (9999 none)
  int16_t last_row_y;      // y of the last axis row the program view sent
  int32_t last_value;      // position format_pendant_axis_position gave last
  int8_t run_key_states[4];  // run soft-key states last sent; -1 none
  int16_t recovery_set;    // recovery message set last drawn; -1 none
  char screen[pendant_screen_size];  // program view lines, 25 characters each
  uint8_t drawn_axis;      // selected axis as the jogging page last drew it
  int16_t bar_increments[2];  // increment each increment-bar text last showed
  // tool offset page
  uint8_t tool_cursor;       // 1 tool number .. 7 axis position
  uint8_t tool_page_axis;    // selected axis as the tool page last drew it
  int16_t tool_drawn_cursor; // cursor column last sent
  int32_t tool_drawn[8];     // per field 0..7 the value last sent
  // work offset page
  uint8_t work_cursor;       // 0 row, 1..5 axes X..B, 6 axis position
  uint8_t work_page_axis;    // selected axis as the work page last drew it
  int16_t work_drawn_cursor;
  int16_t work_drawn_row;
  int32_t work_shown[5];     // shown offset of X..B (sign applied)
  int32_t work_edited[5];    // edited value; differs from the shown one while an edit is pending
  int32_t work_drawn[5][2];  // shown and edited value last sent
  int32_t work_position_drawn;
  int16_t work_mode_drawn;   // work soft-key mode last drawn; 5 none
};
extern pendant_page_state_rec pendant_pages[4];

// --- link-wide state ---
extern int16_t pendant_position_system;  // 0 operator, 1 work, 2 machine, 3 distance to go
extern uint8_t pendant_highlights[5];    // soft-key highlight masks, 0 or 0x80
extern int16_t pendant_jog_increment;    // 1, 10, 100 or 1000 least increments
extern uint8_t selected_pendant_axis;    // axis 0..9 the selector chose; 0xFF none
extern int16_t shuttle_step;             // step of the last shuttle tick; 0 once seen centred
extern uint16_t shuttle_tick_counter;    // calls of get_shuttle_step
extern int16_t pendant_recovery_step;    // tool-changer recovery step of the recovery page (nothing sets it)
extern int16_t pendant_tool_number;      // tool the tool page shows, 1 .. min(setting 90, 200)
extern int16_t pendant_tool_pick;        // tool last chosen on the pendant; 9999 nothing to hand over
extern int16_t pendant_work_row_pick;    // work row last shown; 9999 nothing to hand over
extern int16_t pendant_probe_mode;       // 0 plain, 1 edge (two points), 2 bore (three points)
extern int16_t pendant_point_flags[3];   // -1 once the point is recorded
extern float pendant_points[3][2];       // recorded X and Y, axis units
extern int16_t pendant_edit_hold_off;    // edit calls left before a value at 0 moves again
extern int16_t pendant_work_key_mode;    // work soft-key mode 0..4

// --- the page machine (run_pendant_page_machine and the page keys are in remote_jog.h) ---
// Index of the first page-table row that matches; device 2 compares display and mode only.
int16_t find_pendant_page_row(int16_t device, int16_t display, int32_t mode, int16_t tab, int16_t sub_tab);
const pendant_step_rec* pendant_step_table(pendant_steps steps);
void set_pendant_jog_increment(int16_t n);  // the increment; the page is set up again (no caller)
void reselect_pendant_page();               // the page is set up again (no caller)
// The pendant tool number kept in 1 .. min(setting 90, 200).
int16_t clamp_pendant_tool(int32_t tool);

// --- axes and texts ---
// 0 shown; 1 beyond the configuration's axes; 2 the second board's axis without
// that board; 3 not in use (DISABLED); 4 unavailable now.
int16_t pendant_axis_state(int16_t axis);
void make_pendant_axis_label(int16_t axis, char* out);  // two characters and a 0
// Unit label (four characters) and position of the axis in pendant_position_system,
// 11 characters; returns 1 for three decimals (metric or rotary), else 0.
// MILL body remote_jog_positions_mill.cpp; LATHE body
// src/lathe/pages/remote_jog_pages_lathe.cpp (X and Z from tenths, X on the
// diameter, B of the hydraulic tailstock to 1000 units with one decimal).
int16_t format_pendant_axis_position(int16_t axis, char* value, char* unit);
// The program lines around position into the current device's screen buffer; the characters changed.
int16_t fill_pendant_program_lines(int32_t position, int16_t lines);
const char* tool_changer_type_name(int16_t type);  // "Unknown" outside 1..9
// Label, then the value right-aligned in label length + 8 characters; returns the length.
int16_t format_pendant_value(char* out, const char* label, int32_t value, int16_t metric);

// --- jogging ---
int16_t get_shuttle_step(int16_t device);  // +1, -1 on a shuttle tick, else 0; sets shuttle_step
void apply_pendant_increment_keys(int16_t device);  // x10 and /10 of the gathered buttons
void feed_handle_count();                   // the handle service, once per tick
void feed_handle_count_for_ticks(int16_t elapsed);  // the periodic service's call
void handle_pendant_jogging_keys(int16_t device);  // pages 2 and 9
void handle_pendant_run_keys(int16_t device);      // page 5
void handle_pendant_recovery_keys(int16_t device); // page 7

// --- offsets ---
void handle_pendant_tool_offset_keys(int16_t device);  // pages 3 and 10
void handle_pendant_work_offset_keys(int16_t device);  // pages 4 and 11
// Offset value after a shuttle or handwheel change: stops at exactly 0, then holds off.
int32_t edit_pendant_value(int32_t value, int32_t change);
void edit_pendant_offsets(int16_t page);  // the offset branch of feed_handle_count
void change_tool_from_pendant(int16_t tool, int16_t direction);
// Side-mount search from tool in direction: the first tool that is in the spindle or has
// a pocket (pocket(tool, 0) non-zero); 0 after NUMBER OF TOOLS + 1 steps without one.
int16_t search_side_mount_tool(int16_t tool, int16_t direction, int16_t (*pocket)(int16_t, int16_t));
// MILL: the blocks of a manual tool change (the pendant's and the tool set-up
// tab's), by changer: with park_y_and_x, the change, Y back where it was, X
// one count inside its negative travel end (unless switched off) and the jog
// axis's block; a side-mount changer changes to the first tool it can give
// from tool on in direction, with Z to machine zero; the others change and
// jog Z. Returns the tool changed to; 0 when the side-mount search found none
// (nothing queued).
int16_t queue_manual_tool_change(int16_t tool, int16_t direction, bool park_y_and_x);
void set_work_offset_from_edge();
void set_work_offset_from_bore();
int32_t get_tool_setting_work_z();  // the work Z that SET Z adds (setting 64)

// --- step functions of the tables ---
int16_t pendant_step_jogging_soft_keys(int16_t device);
int16_t pendant_step_axis_units(int16_t device);
int16_t pendant_step_axis_letters(int16_t device);
int16_t pendant_step_increment_bar(int16_t device);
int16_t pendant_step_positions(int16_t device);
int16_t pendant_step_tool_soft_keys(int16_t device);
int16_t pendant_step_tool_fields(int16_t device);
int16_t pendant_step_work_soft_keys(int16_t device);
int16_t pendant_step_work_fields(int16_t device);
int16_t pendant_step_passes_on(int16_t device);  // shows nothing (the LATHE's work-offset step 109)
// Shared pieces of the field steps.
int16_t pendant_send_soft_keys(int16_t device, const char* const labels[5]);  // one label per call
void send_pendant_line(int16_t device, int16_t y, int16_t x, const char* text, uint8_t font, uint8_t or_mask);
void send_pendant_centred(int16_t device, int16_t y, const char* text);
int16_t send_pendant_position_line(int16_t device, int16_t y, int16_t x, int16_t inverted, int32_t* drawn);

// Puts this area's RAM words back to their values at program start.
void reset_remote_jog_page_words();
void init_pendant_pages();  // the page state of every device as the link start-up leaves it
