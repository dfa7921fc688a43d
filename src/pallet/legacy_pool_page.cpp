// The older pool page's own pieces, called by the older full-screen schedule
// page only: its picture with the pallet numbers in large seven-segment
// digits, its help lines, and its shelf positions table with the keys it
// reads itself.
#include "executive/controller_registers.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/machine_queries.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_page_shared.h"
#include "pallet/schedule_pages.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"

namespace {

// Dot offsets from the picture's origin to a pallet's digits, indexed by location number. Rows 0
// to 5 also get a box; rows 6 and 7 fall left and right of the frame line inside the changer box,
// at the two spots the plain picture uses.
constexpr int16_t legacy_places_pool[9][2] = {{89, 151}, {38, 140}, {10, 105}, {10, 54}, {39, 16},
                                              {81, 13},  {131, 80}, {212, 80}, {71, 80}};
constexpr int16_t legacy_places_plain[2][2] = {{212, 80}, {131, 80}};
constexpr int16_t LEGACY_COLOUR_PALLET = 7, LEGACY_COLOUR_HIGHLIGHT = 39;

seven_segment_shape_rec legacy_digits;
int16_t legacy_digits_built;
int16_t legacy_picture_prompt;  // the prompt code the picture was drawn for

// The range test comes first, so axis_unavailable is not asked about -1 or 10; such a number
// counts as invisible.
bool axis_invisible(int16_t axis) { return axis < 0 || axis > 9 || axis_unavailable(axis) != 0; }
// True when the debug display is off and neither pool axis is visible; draw_legacy_pool_help
// offers the END lifter line in the other cases.
bool normal_running() {
  return debug_display_mode != DEBUG_DISPLAY_MODE_ON && axis_invisible(pool_slide_axis()) &&
         axis_invisible(pool_rotation_axis());
}
// The codes are compared with their sign, so the negated form that marks a cleared prompt does not
// light the station box.
bool lit(int16_t code) { return code == PROMPT_PAL_DOOR_HOLD || code == PROMPT_LOCK_PALLET_STATION; }

// Draws in the current colour, so the caller sets the colour first.
void legacy_box(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, y0, x1, y0);
  draw_line(x1, y0, x1, y1);
  draw_line(x1, y1, x0, y1);
  draw_line(x0, y1, x0, y0);
}

// Prompt code 0 prints an empty text in the same field, which lets callers pass unused slots of
// their line table straight through.
void help(int16_t row, int16_t prompt, int16_t width = 70) {
  print_text_field(prompt ? get_prompt_text(prompt) : "", width, 3, row, 0, 0);
}

}  // namespace

// Draws when the caller asks or when the station box must change colour. A change of highlight
// alone does not count, so a caller that moves the highlight has to pass redraw.
void draw_legacy_pool_picture(int16_t redraw, int16_t highlight) {
  if (pallet_changer_type() == 2) return;
  if (!legacy_digits_built) {
    build_seven_segment_shape(&legacy_digits, 2.0, 0);
    legacy_digits_built = 1;
  }
  // Going from one lit code to the other is no change; going from 0 to PROMPT_PAL_DOOR_HOLD is.
  // The test has to come before the new code is stored.
  const bool changed = lit(pallet_prompt_code) != lit(legacy_picture_prompt);
  if (!redraw && !changed) return;
  legacy_picture_prompt = pallet_prompt_code;
  const bool pool = pallet_pool_present() > 0;
  // While the positions mode is 1 the picture moves left: the changer's right edge is then at x
  // 276 (16 + 260) instead of 444 (184 + 260).
  const int16_t ox = access_pool_positions_mode(-2) == 1 ? int16_t(16) : int16_t(184), oy = 236;
  set_colour(SCHEDULE_COLOUR_HELP);
  legacy_box(int16_t(ox + 120), int16_t(oy + 66), int16_t(ox + 260), int16_t(oy + 126));  // the changer
  draw_line(int16_t(ox + 190), int16_t(oy + 60), int16_t(ox + 190), int16_t(oy + 132));  // the frame
  if (pool) {
    // Each box runs from 4 dots before the digit origin to 30 right and 34 below it. With ox 184,
    // location 0 has its digits at (273, 387) and its box from (269, 383) to (303, 421).
    for (int16_t k = 0; k < 6; ++k)
      legacy_box(int16_t(ox + legacy_places_pool[k][0] - 4), int16_t(oy + legacy_places_pool[k][1] - 4),
                 int16_t(ox + legacy_places_pool[k][0] + 30), int16_t(oy + legacy_places_pool[k][1] + 34));
  } else {
    legacy_box(int16_t(ox + 20), int16_t(oy + 70), int16_t(ox + 100), int16_t(oy + 122));  // the station
  }
  set_colour(lit(pallet_prompt_code) ? PICTURE_COLOUR_HIGHLIGHT : SCHEDULE_COLOUR_HELP);
  legacy_box(int16_t(ox + 100), int16_t(oy + 76), int16_t(ox + 114), int16_t(oy + 116));  // the station box
  char text[4];
  if (pool) {
    // The smaller of the two counts bounds the loop. legacy_places_pool has nine rows, so
    // pallet_location_limit must not go above nine without new rows.
    const int32_t n = location_count < pallet_location_limit ? location_count : pallet_location_limit;
    for (int16_t k = 0; k < n; ++k) {
      const int32_t pallet = get_pallet_at_location(k);
      // Highlight 0 means no pallet and an empty location also reads 0, so without the first test
      // the empty places would match it.
      set_colour(pallet != 0 && pallet == highlight ? LEGACY_COLOUR_HIGHLIGHT : LEGACY_COLOUR_PALLET);
      format_string(text, pallet ? "%1d" : " ", pallet);
      draw_seven_segment_text(&legacy_digits, text, int16_t(ox + legacy_places_pool[k][0]),
                              int16_t(oy + legacy_places_pool[k][1]));
    }
  } else {
    for (int16_t k = 0; k < 2; ++k) {
      // The current pallet goes to place 0, right of the frame line, and the other to place 1.
      // With current_pallet 2 the digits are 2 at offset 212 and 1 at 131; a value other than 1 is
      // treated as 2.
      const int16_t pallet = current_pallet == 1 ? int16_t(k + 1) : int16_t(2 - k);
      set_colour(pallet == highlight ? LEGACY_COLOUR_HIGHLIGHT : LEGACY_COLOUR_PALLET);
      format_string(text, "%1d", int32_t(pallet));
      draw_seven_segment_text(&legacy_digits, text, int16_t(ox + legacy_places_plain[k][0]),
                              int16_t(oy + legacy_places_plain[k][1]));
    }
  }
}

// The page passes its cursor column as mode and its cursor row as menu, so menu below 2 means the
// heading row. The lines are collected first and printed together at the end, with 0 for a blank
// one.
void draw_legacy_pool_help(int16_t mode, int16_t menu, int16_t row) {
  if (pallet_pool_present() <= 0) return;
  bool moving = false;
  for (int16_t a = 0; a < 10; ++a) {
    const int16_t state = axis_state_words[a].load();
    if (state >= 6 && state <= 8) moving = true;
  }
  // Case 6 replaces the column's help while the pool cannot take commands. The heading row goes by
  // mode instead and is not affected.
  const int16_t effective = !all_axes_zeroed() || moving || get_pool_activity() != 0 ? int16_t(6) : mode;
  int16_t lines[7] = {0, 0, 0, 0, 0, 0, 0};
  const bool lifter = get_pallet_at_location(location_count - 1) != 0;
  const bool station = get_pallet_at_location(0) != 0;
  const bool end_line = !normal_running();
  // F2 and F3 act on the pallet at location 0, so their lines stay blank when that location is
  // empty.
  auto station_lines = [&] {
    lines[1] = station ? PROMPT_F2_SCHEDULE_STATION : int16_t(0);
    lines[2] = station ? PROMPT_F3_PUT_AWAY_STATION : int16_t(0);
    lines[3] = PROMPT_F4_GET_PALLET;
  };
  if (menu < 2) {
    const int16_t m = mode;
    if (m == 1) lines[0] = access_pool_positions_mode(2) == 3 ? PROMPT_F1_OPEN_POSITIONS : int16_t(0);
    else if (m >= 2 && m <= 5) lines[0] = PROMPT_ORIGIN_COLUMN;
  } else {
    switch (effective) {
      case 1:
      case 2:
        lines[0] = lifter ? PROMPT_F1_PUT_AWAY_LIFTER : int16_t(0);
        station_lines();
        lines[4] = effective == 1 ? PROMPT_ALTER_SHELF : PROMPT_WRITE_PRIORITY;
        lines[5] = end_line ? PROMPT_END_LIFTER : int16_t(0);
        break;
      case 3:
        lines[0] = PROMPT_F1_STATUS_MENU;
        station_lines();
        break;
      case 4:
        station_lines();
        lines[4] = PROMPT_DELETE_USAGE;
        break;
      case 5:
        station_lines();
        lines[4] = PROMPT_WRITE_PROGRAM;
        lines[5] = PROMPT_DELETE_PROGRAM;
        break;
      case 6:
        // Motion or pool activity takes precedence over missing zeros: an unzeroed machine that is
        // moving shows the wait line.
        if (moving || get_pool_activity() != 0) {
          help(row, PROMPT_POOL_WAIT);
        } else {
          print_text_field(get_message_text(MESSAGE_NO_ZERO), 70, 3, row, 0, 0);
        }
        // This case returns before the common printing below, so it blanks the following rows
        // itself.
        for (int16_t k = 1; k <= 3; ++k) help(int16_t(row + k), 0);
        help(int16_t(row + 4), 0, 23);
        return;
      default: break;
    }
  }
  // Index of the final, narrower line. With row 12 and column 1 on a pallet row it is 5: rows 12
  // to 16 are 70 wide and row 17 is 23 wide.
  const int16_t last = menu < 2 || effective == 3 ? 4 : effective == 5 ? 6 : 5;
  for (int16_t k = 0; k < last; ++k) help(int16_t(row + k), lines[k]);
  help(int16_t(row + last), lines[last], 23);
}

// One pass of the open table: it closes the table if the axes do not allow it, takes one key, then
// draws the help lines and the table. The page calls it instead of its own key handling and
// drawing.
void run_legacy_positions_table() {
  if (access_pool_positions_mode(-2) != 1) return;
  const int16_t vertical = int16_t(par<PAR_POOL_VERTICAL_AXIS>());
  // A vertical axis parameter of 0 or less means there is none to check. With no visible axis left
  // the table closes without a message.
  if (axis_invisible(pool_slide_axis()) && axis_invisible(pool_rotation_axis()) &&
      (vertical <= 0 || axis_invisible(vertical))) {
    access_pool_positions_mode(-1);
    return;
  }
  const int16_t slide = pool_slide_axis(), rotation = pool_rotation_axis();
  // The range tests guard axis_disabled against a missing axis, so a missing axis does not block
  // the table but a disabled one does.
  if ((slide >= 0 && slide <= 9 && axis_disabled(slide)) || (rotation >= 0 && rotation <= 9 && axis_disabled(rotation))) {
    access_pool_positions_mode(-1);
    say_prompt(PROMPT_ENABLE_ALL_AXES);
    return;
  }
  // The keys it reads itself; the jog handle's steps act as UP and DOWN.
  int16_t key = current_key;
  if (key == KJOGZP) key = KUP;
  if (key == KJOGZM) key = KDOWN;
  prepare_shelf_table();
  switch (key) {
    case 0: break;
    case KLEFT:
    case KRIGHT:
    case KUP:
    case KDOWN:
    case KHOME:
    case KWRITE:
    case KZSET:
      // The handler gets the translated key, while current_key is zeroed so that the same press is
      // not taken again on the next pass.
      handle_shelf_table_key(key);
      current_key = 0;
      break;
    case KEND:
      toggle_pool_lifter();
      current_key = 0;
      break;
    case KFUN1:
      access_pool_positions_mode(-1);
      current_key = 0;
      return;
    // HOLD moves the lifter in jog mode only; END above does it without a mode test.
    case KHOLD:
      if (operating_mode == MODE_JOG) toggle_pool_lifter();
      else say_message(MESSAGE_NOT_AVAILABLE);
      current_key = 0;
      break;
    case KFUN2:
    case KFUN3:
    case KRECV:
      say_message(MESSAGE_NOT_AVAILABLE);
      current_key = 0;
      break;
    // Keys not listed stay in current_key, and the table is still drawn.
    default: break;
  }
  set_colour(SCHEDULE_COLOUR_HELP);
  help(12, PROMPT_F1_CLOSE_POSITIONS);
  help(13, PROMPT_WRITE_OFFSET);
  help(14, PROMPT_ZERO_SET_POSITION);
  help(15, PROMPT_END_LIFTER, 23);
  set_colour(SCHEDULE_COLOUR_TEXT);
  draw_shelf_table(40, 17);
}

// The shape and its flag are cleared together: with the flag left at 1, the digits would be drawn
// from an empty shape.
void reset_legacy_pool_page_words() {
  legacy_digits = {};  // built again on first use
  legacy_digits_built = 0;
  legacy_picture_prompt = 0;
}
