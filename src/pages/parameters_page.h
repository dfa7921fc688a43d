// The PARAMETERS page: the machine parameters in seven group tabs (COMMON,
// SOFTWARE, INPUT INVERT, SYSTEM, AXIS, COMPENSATION, DGNOS), the AXIS and
// COMPENSATION groups with a strip of axis tabs each. Inside a tab the
// operator pages through lines: lists of up to 22 parameters, bit pages of
// the bit-switch words and the lead-screw compensation tables. Writing a
// parameter refreshes what other areas derive from it, renews the check
// words at once and records the change in the alarm history (900). The
// colour test screen of the debug display mode lives here too. Runs on the
// CNC thread; writes the parameters, settings, rotary and lead-screw tables
// in battery-backed memory but owns none of them.
#pragma once
#include <cstdint>

#include "config.h"
#include "executive/parameter_groups.h"
#include "screen/screen_pass.h"
#include "screen/tab_lists.h"

// The DGNOS group's index in the group strip.
inline constexpr int16_t parameter_dgnos_group = 6;
inline constexpr int16_t parameter_axis_group = 4;           // AXIS: KLEFT/KRIGHT change axis tab
inline constexpr int16_t parameter_compensation_group = 5;
// B-axis and TT columns of the per-axis parameters (slot = kind * axes + column).
inline constexpr int16_t b_parameter_column = is_mill ? 4 : 6;
inline constexpr int16_t tt_parameter_column = is_mill ? 9 : 10;

struct parameters_page_rec {
  screen_window_rec* page_window;   // the page's screen window, remembered at its first drawing
  tab_list_rec group_tabs;          // the seven group tabs
  int16_t current_group;            // group the cursor belongs to
  int16_t current_axis_tab;         // axis tab in it (groups with axis tabs)
  parameter_cursor_rec* cursor;     // cursor of the current group or axis tab
  const parameter_line_rec* lines;  // its line table
  int16_t redraw;                   // non-zero: draw the tab content in full
  int16_t pending_key;              // key from the filter for the next drawing
  int16_t saved_group;              // where the page was before the DGNOS toggle
  int16_t saved_axis_tab;
  int32_t saved_tab_state;
  int16_t column_memory;            // column kept across PAGE UP and PAGE DOWN
  int16_t lead_screw_row;           // lead-screw view: cursor row
  int16_t lead_screw_rows;          // number of rows
  int16_t lead_screw_top;           // first row shown
  window_rec colour_test_window;    // the whole screen while the colour test shows
};

// --- state ---
extern parameters_page_rec parameters_page;

// --- page draw/key pair (row 34 of the window table) ---
int16_t filter_parameters_page_key(int16_t key);  // 0 when the page used the key
void draw_parameters_page(screen_window_rec* rec);

// --- tab callbacks ---
void show_parameter_group_tab();
void show_parameter_axis_tab();
void handle_parameters_content(int16_t first);
void show_diagnostics_tab(int16_t no_keys, int16_t first);

// --- cursor ---
parameter_group_rec* current_parameter_tab();  // the group or axis tab the cursor belongs to
int16_t update_parameter_cursor();             // slot and value from line and column; the line's kind
void step_parameter_line(int16_t direction);   // -1 / 1, across axis tabs and groups, to and from DGNOS
int16_t is_b_axis_parameter_slot(int16_t slot);  // -1 for a B-axis parameter, else 0
void search_parameter_number();
int16_t find_parameter_in_group(parameter_group_rec* group_rec, int16_t number, int16_t group, int16_t axis_tab);
void draw_parameter_row(int16_t col, int16_t row, int16_t slot, int16_t highlight, int16_t axis, int16_t number);

// --- entry (parameter_entry.cpp) ---
// True with tool-changer types 3, 6, 7, 10, no second board and no rotary
// table on B (5TH AXIS ENABLE 0): the B axis then follows TT.
bool b_axis_follows_tt();
// KWRITE on a list or bit line: every refusal shows its message; -1 when refused.
int16_t write_parameter_entry();
// B-axis values that differ from TT take the TT value; -1 when any changed.
int16_t sync_b_axis_from_tt();
// RESET and power-up: the cursor to the first line; A and B disabled unless configured.
void reset_parameters_page();
// The 256 colours labelled, until RESET (debug display mode, KFUN4).
void draw_colour_test_screen();

// --- lead-screw view (lead_screw_view.cpp) ---
struct lead_screw_geometry_rec {
  int16_t axis;       // axis whose table and parameters are used
  int16_t rotary;     // -1: the word table of A or B, 0 a linear byte table
  int16_t metric;     // -1 in metric
  int32_t travel;     // axis units
  int32_t step;       // axis units between rows
  int32_t spacing;    // axis units between table entries
  int16_t shift;      // entries lie 2^shift motor counts apart
  int16_t rows;
};
lead_screw_geometry_rec lead_screw_geometry(int16_t line_axis);
int16_t format_lead_screw_axis_letter(int16_t axis, char* out);
void draw_lead_screw_view(int16_t line_axis);
// The view's keys on a lead-screw line; 0 when the key was used, else the key.
int16_t handle_lead_screw_key(int16_t line_axis, int16_t key);
int16_t write_lead_screw_correction(int16_t line_axis);  // -1 when refused
void fill_lead_screw_slope(int16_t line_axis);

// Puts this area's RAM words back to their values at program start.
void reset_parameters_page_words();
