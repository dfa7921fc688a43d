// The pallet pool's shelf offsets table, opened in the help area of the pool
// schedule page: where each pool location lies on the slide, the rotation
// and the vertical pool axis. Values are typed (WRITE) or taken from the
// axis's machine position (PART ZERO SET); the pallet tables' check word is
// renewed with each change.
#include "executive/controller_registers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "pages/axis_positions.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_page_shared.h"
#include "pallet/schedule_pages.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"

// Lets the operator view and change where each pool location lies on the pool's axes.
// prepare_shelf_table must run first: it packs the axes in use into shelf_table_axes, sets the row
// count and brings the selected cell back into range. The draw and key functions then share that
// selection, and the slot number picks both the axis and the column of pool_shelf_offsets. Keys
// change the selection or the stored offset and ask for a redraw instead of drawing.
int16_t shelf_table_row, shelf_table_slot, shelf_table_rows;
int16_t shelf_table_axes[4];
int16_t shelf_table_axis_count, shelf_table_axis, shelf_table_first_use;

namespace {

constexpr const char* axis_letters = "XYZABCUVWT";

// Slots past the axis count give a blank, so the heading keeps its spacing with fewer than three
// axes; axis 4 gives B.
char axis_letter(int16_t k) {
  if (k >= shelf_table_axis_count) return ' ';
  const int16_t axis = shelf_table_axes[k];
  return axis >= 0 && axis <= 9 ? axis_letters[axis] : ' ';
}

// An inch offset is stored in units of 0.0001 and a metric one in units of 0.001: 12500 shows as
// 1.2500 or as 12.500. An axis outside 0 to 9 is shown as metric.
void format_offset(int32_t value, int16_t axis, char (&text)[48]) {
  char label[16];
  const bool inch = axis >= 0 && axis <= 9 && get_axis_unit_label(label, axis) == 0;
  if (value == 0) format_string(text, "  %s", inch ? "    0.    " : "     0.   ");
  else if (inch) format_string(text, "% 12.4f", double(value) / 10000.0);
  else format_string(text, "% 12.3f", double(value) / 1000.0);
}

}  // namespace

void prepare_shelf_table() {
  const int16_t axes[3] = {pool_slide_axis(), pool_rotation_axis(), int16_t(par<PAR_POOL_VERTICAL_AXIS>())};
  shelf_table_axis_count = 0;
  // A value of 0 means that the pool lacks this axis. With slide 0, rotation 4 and vertical 2 the
  // table gets 4 and 2 in its first two slots and -1 in the rest.
  for (int16_t a : axes)
    if (a != 0) shelf_table_axes[shelf_table_axis_count++] = a;
  for (int16_t k = shelf_table_axis_count; k < 4; ++k) shelf_table_axes[k] = -1;
  if (shelf_table_first_use) {
    shelf_table_axis = shelf_table_axes[0];
    shelf_table_row = 0;
    shelf_table_slot = 0;
    shelf_table_first_use = 0;
  }
  shelf_table_rows = int16_t(pallet_pool_present() + 1);
  if (shelf_table_rows > shelf_position_count) shelf_table_rows = shelf_position_count;
  if (shelf_table_row < 0 || shelf_table_row >= shelf_table_rows) shelf_table_row = 0;
  if (shelf_table_slot < 0 || shelf_table_slot >= shelf_table_axis_count) shelf_table_slot = 0;
  if (shelf_table_axis != axes[0] && shelf_table_axis != axes[1] && axes[2] != 0 && shelf_table_axis != axes[2])
    shelf_table_axis = axes[0];
}

void draw_shelf_table(int16_t x, int16_t y) {
  char text[48];
  print_text_field(get_prompt_text(PROMPT_SHELF_OFFSETS_TITLE), 26, x, y, 1, 0);
  char heading[64];
  format_string(heading, "%s     %c           %c           %c ", get_prompt_text(PROMPT_HEAD_SHELF), axis_letter(0),
                axis_letter(1), axis_letter(2));
  print_text_field(heading, 40, x, int16_t(y + 2), 0, 0);
  for (int16_t r = 0; r < shelf_position_count; ++r) {
    const int16_t row = int16_t(y + 3 + r);
    // Rows past those in use are blanked, so that nothing stays on the screen when the row count
    // falls.
    if (r >= shelf_table_rows) {
      print_text_field("", 40, int16_t(x + 2), row, 0, 0);
      continue;
    }
    format_string(text, "  %c", char('A' + r));
    print_text_field(text, 4, x, row, 0, 0);
    for (int16_t k = 0; k < 3 && k < shelf_table_axis_count; ++k) {
      format_offset(pool_shelf_offsets[r][k], shelf_table_axes[k], text);
      const int16_t inverse = r == shelf_table_row && k == shelf_table_slot ? 1 : 0;
      print_text_field(text, 12, int16_t(x + 5 + 12 * k), row, inverse, 1);
    }
  }
}

void handle_shelf_table_key(int16_t key) {
  // At least 1, because both counts are used as divisors below. Stepping left from slot 0 of 3
  // gives (0 + 2) % 3 = 2, the last slot.
  const int16_t axes = shelf_table_axis_count > 0 ? shelf_table_axis_count : int16_t(1);
  const int16_t rows = shelf_table_rows > 0 ? shelf_table_rows : int16_t(1);
  switch (key) {
    case KHOME: shelf_table_row = 0; break;
    case KLEFT:
    case KRIGHT:
      shelf_table_slot = int16_t((shelf_table_slot + (key == KLEFT ? axes - 1 : 1)) % axes);
      shelf_table_axis = shelf_table_axes[shelf_table_slot];
      break;
    case KUP:
    case KJOGZP: shelf_table_row = int16_t((shelf_table_row + rows - 1) % rows); break;
    case KDOWN:
    case KJOGZM: shelf_table_row = int16_t((shelf_table_row + 1) % rows); break;
    case KFUN1:
      schedule_menu_state = 0;
      schedule_menu_cursor = 0;
      schedule_redraw_request = 1;
      return;
    case KWRITE:
      say_message(MESSAGE_EMPTY);
      set_shelf_offset_from_input(shelf_table_row, shelf_table_slot, key);
      break;
    case KZSET: {
      const int16_t axis = shelf_table_axis;
      if (axis < 0 || axis > 9 || shelf_table_row < 0 || shelf_table_row >= shelf_position_count) break;
      pool_shelf_offsets[shelf_table_row][shelf_table_slot] = counts_to_units(axis_position_regs[axis][0].load(), axis);
      // Computed after the offset is stored, so that the check word matches the new contents.
      table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
      break;
    }
    case KEND: toggle_pool_lifter(); return;
    default: say_message(MESSAGE_NOT_AVAILABLE); return;
  }
  // draw_pool_table keeps the clearing of the picture area for a request of 1, so 10 repaints the
  // table without wiping it first.
  schedule_redraw_request = 10;
}

void draw_shelf_table_frame(int16_t on) {
  set_colour(SCHEDULE_COLOUR_HELP);
  draw_rect_table_frame(305, 70, 456, 158, on ? int16_t(1) : int16_t(0), 13);
}

void reset_shelf_table_words() {
  shelf_table_row = 0;
  shelf_table_slot = 0;
  shelf_table_rows = 1;
  for (int16_t& a : shelf_table_axes) a = -1;
  shelf_table_axis_count = 0;
  shelf_table_axis = 0;
  // Makes the next prepare_shelf_table select the first axis and the first cell.
  shelf_table_first_use = 1;
}
