// The position display engine shared by the three position displays (the
// one-system positions box, the four-system box of JOG mode and the large
// positions pane of the COMMANDS display). Each display keeps a live record
// filled from the machine state at each drawing and the copy taken at its
// previous drawing; the comparison of the two marks what changed, and only
// that is drawn again: a value cell when its own number changed, the names
// when their highlight changed, the whole display when its layout changed.
// Runs on the CNC thread inside the screen pass; owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"
#include "screen/fonts.h"

struct screen_window_rec;
struct window_rec;

inline constexpr int position_columns = 4;  // OPERATOR, WORK, MACHINE, DIST TO GO (or overlay)

// Bits of shown_systems.
inline constexpr uint16_t SHOW_OPERATOR = 1;
inline constexpr uint16_t SHOW_WORK = 2;
inline constexpr uint16_t SHOW_MACHINE = 4;
inline constexpr uint16_t SHOW_DIST_TO_GO = 8;

// Bits of position_redraw_mask.
inline constexpr uint16_t REDRAW_NAMES_VALUES = 0x01;
inline constexpr uint16_t REDRAW_VALUES = 0x02;
inline constexpr uint16_t REDRAW_LOADS = 0x04;
inline constexpr uint16_t REDRAW_UNITS = 0x08;
inline constexpr uint16_t REDRAW_HEADER = 0x10;
inline constexpr uint16_t REDRAW_JOG_STEP = 0x20;
inline constexpr uint16_t REDRAW_ALL = 0x40;

// Which display a record belongs to (the comparison and the drawing differ a little).
inline constexpr int16_t POSITION_BOX = 0;       // one system at a time, with loads
inline constexpr int16_t POSITION_JOG_BOX = 1;   // four systems side by side, with the jog step
inline constexpr int16_t POSITION_PANE = 2;      // four systems in a 2 x 2 grid, large layout

inline constexpr int16_t position_refresh_ticks = 2;  // a display is filled and compared at most this often
inline constexpr int16_t position_value_field = 11;   // characters of a value's text; the first two are not drawn
inline constexpr int16_t position_row_pitch = 25;     // pixels between rows

struct position_axis_rec {
  char name[3];                     // letter (and digit with MAP 4TH AXIS); empty when not shown
  char units_text[5];               // " in", " mm" or the rotary label
  int16_t redraw_marks[position_columns];  // -1: draw the cell again
  int32_t values[position_columns];        // systems 0, 1, 2 and the fourth column's
  int32_t load_shown;               // load_pct clamped to 0..200
  int32_t load_pct;                 // percent
  int16_t decimals_flag;            // 0 four decimals, else three
  int16_t shown;                    // 1 when the axis is in use
  int16_t zeroed;                   // copy of axis_zeroed
  char letter;
};

struct position_display_rec {
  position_axis_rec axes[config_axis_count];
  int16_t simulated;         // 1 on the GRAPHICS display
  int16_t selected_axis;     // copy of the selected jog axis
  int16_t jog_step;          // copy of the jog increment
  int16_t metric;            // 1 with metric DIMENSIONING
  int16_t placements[4][2];  // window pixels: title, header, first value cell, first name; (0, 0): large layout
  int16_t work_offset_code;
  int16_t fourth_system;     // 3, or 4 while the position overlay is active
  uint16_t shown_systems;    // SHOW_* bits
  font_query_rec title_font_query;
  font_select_rec* title_font;
  font_query_rec value_font_query;
  font_select_rec* value_font;
  int32_t map_4th_axis;      // COMMON SWITCH 4 MAP 4TH AXIS bit
  int32_t swap_a_c;          // COMMON SWITCH 3 SWAP A & C bit
};

// One load bar of the positions box.
struct load_bar_rec {
  int16_t x;              // 150
  int16_t width;          // 168 pixels stand for 0..200 %
  int16_t step;           // 4 pixels a segment
  int16_t drawn_length;   // pixels of segments drawn
};

// --- state ---
// Live record and the copy of the previous drawing, of each display.
extern position_display_rec position_box_records[2];
extern position_display_rec jog_position_box_records[2];
extern position_display_rec position_pane_records[2];
extern int16_t axis_display_order[config_axis_count];  // axes in listing order; -1 ends or skips an entry
extern uint16_t position_redraw_mask;                  // REDRAW_* of the display being drawn
extern load_bar_rec load_bar_table[config_axis_count];
extern int32_t position_refresh_due[3];                // per display: the tick it may be filled again

// --- filling and comparing ---
// Names and redraw marks at a display's setup.
void init_position_record(position_display_rec* rec);
// The common part of every display's filling; with_loads also fills load_pct.
void fill_position_record(position_display_rec* rec, int16_t with_loads);
// Builds position_redraw_mask and the redraw marks from the differences.
void compare_position_records(position_display_rec* live, const position_display_rec* previous, int16_t display);
// 0 while the display's refresh tick has not passed and no redraw is asked, else -1 (the next tick set).
int16_t position_refresh_now(int16_t display, int16_t redraw);
// The drawing by the mask except a full redraw (REDRAW_ALL belongs to each
// display's own order); then the live record becomes the previous one.
void draw_position_changes(screen_window_rec* w, position_display_rec* live, position_display_rec* previous,
                           int16_t display);

// --- drawing ---
void draw_position_title(screen_window_rec* w, position_display_rec* rec);
void draw_position_header(screen_window_rec* w, position_display_rec* rec);
void draw_jog_step(screen_window_rec* w, position_display_rec* rec);
void draw_axis_names(screen_window_rec* w, position_display_rec* rec);
void draw_position_values(screen_window_rec* w, position_display_rec* rec);
void draw_load_column(screen_window_rec* w, position_display_rec* rec, int16_t full);
void draw_load_label(screen_window_rec* w, position_display_rec* rec);
void draw_posit_hint(screen_window_rec* w, position_display_rec* rec);
void set_position_value_colours(screen_window_rec* w, int16_t highlighted);
void set_axis_name_colours(screen_window_rec* w, int16_t highlighted);
// A record's value in the axis unit the formatting takes (the LATHE's X and
// Z records hold tenths of it).
int32_t shown_position_value(int16_t axis, int32_t value);
// The text of a record's value of axis: the formatting below of its shown
// value; the LATHE's hydraulic tailstock (B) with one decimal.
void format_record_value(char* out, int16_t axis, int32_t value, const char* units_text);
// The value text of a cell: 11 characters, right-aligned, 4 or 3 decimals.
void format_position_value(char* out, int32_t value, const char* units_text);
// Load bars at a full redraw of the positions box: drawn length 0.
void reset_load_bars();

// --- the positions box's record (no caller in this configuration) ---
int16_t get_position_box_work_offset_code();
char get_position_box_axis_char(int16_t axis);
int16_t count_unshown_position_axes();

// Puts this area's RAM words back to their values at program start.
void reset_position_display_words();
