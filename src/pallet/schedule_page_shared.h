// What the two variants of the PALLET SCHEDULE TABLE page share inside the
// pallet folder: the snapshot record and the edits and drawing helpers that
// both variants' keys and help lines use.
#pragma once
#include <cstdint>

#include "pallet/schedule_pages.h"

// What the page shows, compared byte for byte with the previous drawing.
struct schedule_snapshot_rec {
  int16_t changer_type;
  int32_t pallets_parameter;
  int32_t pool_pallets;
  int16_t row, column;  // the requested cursor
  char comments[6][33];
  int16_t order[6], status[6];
  char names[6][16];
  int16_t usage[6];
  int32_t program[6];
  int32_t pallet_count;
  uint16_t menu_flags;
  int16_t prompt_code, current_pallet, menu_state, menu_cursor, redraw_request, debug_mode;
  apc_panel_values apc;
  // The pool variant's further values.
  int32_t location[6];          // each pallet's location, -1 none
  int32_t lifter_pallet, station_pallet;
  int32_t at_location[9];
  int16_t positions_mode;       // access_pool_positions_mode (2)
  int16_t shelf_row, shelf_slot, shelf_rows, shelf_axis;
  int16_t shelf_axes[4];
  int16_t pool_axes[3];
  int16_t pool_activity, axes_moving;
  int32_t debug_values[9];
};
extern schedule_snapshot_rec schedule_snapshot, schedule_previous_snapshot;

// A heading column of the schedule pages: x, width and its two prompt lines.
struct heading_column {
  int16_t x, width, line1, line2;
};
// Draws count heading columns, the shown one inverse while the heading row is current.
void draw_schedule_headings(const heading_column* columns, int16_t count);
// The pallet rows both variants show: pallet_count held to 0..MAX_SCHEDULE_PALLETS.
int16_t schedule_pallets();
// 1 for the cell the cursor is shown on (row 0 the headings, j pallet j), which is drawn inverse; else 0.
int16_t schedule_cell_inverse(int16_t row, int16_t column);
// Sets the colour of pallet row j's text: the shown row stands out.
void set_schedule_row_colour(int16_t row);

void say_message(int16_t n);
void say_prompt(int16_t n);
void format_program_cell(int32_t program, char (&text)[48]);
void move_schedule_row(int16_t key, int16_t pallets);
void unschedule_pallet(int16_t pallet);
void clear_schedule_column(int16_t what);  // 0 orders and statuses (names restored), 1 usages, 2 programs
bool any_axis_not_zeroed();
void write_pallet_order(int16_t pallet);
void write_pallet_program(int16_t pallet);
void handle_status_menu_key(int16_t key, int16_t pool);
void draw_status_menu(int16_t x, int16_t y);
void draw_status_list(int16_t column, int16_t row, int16_t name_width);
void erase_status_menu(int16_t x, int16_t y);
bool take_schedule_snapshot(int16_t pool);
void fill_pool_snapshot(schedule_snapshot_rec* s);
