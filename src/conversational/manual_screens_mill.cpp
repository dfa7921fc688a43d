// The two content screens of the conversational page that write no G-code:
// the MANUAL help screen (how X and Y are given to the handwheels, how the
// spindle is commanded) and the soft-stop screen that narrows the X, Y and Z
// jog travel by typed values or the current position. No tab of the mill's
// tree opens the soft-stop screen. MILL; CNC thread inside the display task.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/soft_stops.h"
#include "conversational/templates.h"
#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "pages/manual_jog.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

// Status texts of the MANUAL screen.
constexpr int16_t ST_XY_AXES = 99, ST_HANDWHEELS_1 = 100, ST_HANDWHEELS_2 = 101, ST_HANDWHEELS_3 = 102,
                  ST_HANDWHEELS_4 = 103, ST_AND = 104, ST_OR = 105, ST_FOR_X = 106, ST_FOR_Y = 108,
                  ST_TO_LOCK = 109, ST_AND_AGAIN = 110, ST_LOCKED = 111, ST_SPINDLE = 112, ST_SPINDLE_1 = 113,
                  ST_SPINDLE_2 = 114, ST_SPINDLE_OR = 115, ST_SPINDLE_3 = 116, ST_SPINDLE_4 = 117,
                  ST_SPINDLE_5 = 118;
// Status texts of the soft-stop screen.
constexpr int16_t ST_SOFT_STOPS = 119, ST_X_MIN = 120, ST_TO_CHANGE = 126, ST_WRITE_1 = 127,
                  ST_EXIT_1 = 135, ST_PRESS = 138, ST_TO_EXIT = 139;

constexpr int16_t COLOUR_PLAIN = 7, COLOUR_KEYS = 23, COLOUR_SELECTED = 71;

void say(int16_t message) { show_message(get_message_text(message), -1); }

// Appends to what text already holds, so the buffer must be zero-terminated before the call. The
// first piece that does not fit ends the joining, and later, shorter pieces are dropped with it.
void join(char* text, size_t size, std::initializer_list<const char*> pieces) {
  for (const char* p : pieces)
    if (!append_text_if_fits(text, size, p)) return;
}

void text_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// The frames of the six limits: min and max columns, X Y Z rows.
constexpr int16_t frame_col[2] = {5, 19};
// Each frame takes a title row and the value row below it, so a step of three leaves one row free:
// X uses 17 and 18, Y starts at 20.
constexpr int16_t frame_row[3] = {17, 20, 23};

// Gives a pointer into the shared limit tables, so one call serves for reading, drawing and
// overwriting. Column 0 is the minimum and any other value the maximum; row must be a valid axis
// index.
int32_t* limit(int16_t column, int16_t row) {
  return column == 0 ? &travel_limit_min()[row] : &travel_limit_max()[row];
}

// The selected limit replaced by value when it stays on its side of its partner.
bool store_limit(int32_t value) {
  const int16_t a = soft_stop_row;
  // The comparison is strict, so a minimum equal to its maximum is refused: with a maximum of 0, a
  // minimum of -1 is stored, while 0 brings the message and leaves the old limit.
  if (soft_stop_column == 0 ? value < travel_limit_max()[a] : value > travel_limit_min()[a]) {
    *limit(soft_stop_column, a) = value;
    return true;
  }
  say(MESSAGE_INVALID_NUMBER);
  return false;
}

// True means the key was refused and the operator has been told; the callers then leave the limits
// alone.
bool refuse_while_busy() {
  if (!is_machine_busy()) return false;
  say(MESSAGE_WAIT_OR_RESET);
  return true;
}

// A key is taken by setting it to 0 through the reference, which changes conversational_key
// itself. A key left nonzero, as in the default branch, is still there after the call.
void handle_soft_stop_key() {
  int16_t& key = conversational_key;
  switch (key) {
    case KLEFT:
    case KRIGHT:
      // With two columns, left and right are the same move: 1 - 0 gives 1 and 1 - 1 gives 0.
      soft_stop_column = int16_t(1 - soft_stop_column);
      key = 0;
      break;
    case KUP:
      // Leaving the top row wraps to the bottom of the other column, so repeated presses visit all
      // six limits: X min, Z max, Y max, X max, Z min, Y min.
      if (--soft_stop_row < 0) {
        soft_stop_row = 2;
        soft_stop_column = int16_t(1 - soft_stop_column);
      }
      key = 0;
      break;
    case KDOWN:
      if (++soft_stop_row > 2) {
        soft_stop_row = 0;
        soft_stop_column = int16_t(1 - soft_stop_column);
      }
      key = 0;
      break;
    // WRITE is relative: the typed value is added to the selected limit, so -1000 with 250 typed
    // becomes -750.
    case KWRITE: {
      key = 0;
      if (refuse_while_busy()) break;
      int32_t value = 0;
      if (parse_manual_jog_value(&value) != 1) {
        say(MESSAGE_INVALID_NUMBER);
        break;
      }
      // The input line is cleared only once the sum is stored, so a refused number stays there to
      // be corrected.
      if (store_limit(*limit(soft_stop_column, soft_stop_row) + value)) {
        convert_travel_limits_for_view(MJ_VIEW_MACHINE);
        clear_input_line();
      }
      break;
    }
    // F1 is absolute: typing 250 asks for a limit of 250 whatever stood there before, subject to
    // the check in store_limit.
    case KFUN1: {
      if (input_line_length <= 0) break;  // the key stays with the tab list
      int32_t value = 0;
      if (parse_manual_jog_value(&value) != 1) {
        say(MESSAGE_INVALID_NUMBER);
        break;
      }
      store_limit(value);
      convert_travel_limits_for_view(MJ_VIEW_MACHINE);
      clear_input_line();
      key = 0;
      break;
    }
    case KALTER:
      if (refuse_while_busy()) break;
      // The column is added to MJ_GROUP_MIN, so the maximum's group code has to follow the
      // minimum's directly. The axis is passed counting from 1: row 0 goes in as 1.
      set_travel_limit_from_position(2, int16_t(soft_stop_column + MJ_GROUP_MIN), int16_t(soft_stop_row + 1));
      convert_travel_limits_for_view(MJ_VIEW_MACHINE);
      key = 0;
      break;
    case KDELETE:
      if (refuse_while_busy()) break;
      // Covers every jog axis, not just the selected limit. The maximum becomes 0 and the minimum
      // becomes minus the axis's travel parameter, converted from counts to the units the limits
      // are kept in.
      for (int16_t a = 0; a < manual_jog_axes; ++a) {
        travel_limit_max()[a] = 0;
        travel_limit_min()[a] = counts_to_units(-get_axis_parameter(KIND_MAX_TRAVEL, a), a);
      }
      convert_travel_limits_for_view(MJ_VIEW_MACHINE);
      key = 0;
      break;
    default:
      break;
  }
}

void draw_soft_stop_screen() {
  set_colour(COLOUR_PLAIN);
  if (current_page == PAGE_CONVERSATIONAL) return_to_conversational_jog();
  text_at(6, 15, get_status_text(ST_SOFT_STOPS));
  // Titles are picked by arithmetic, so these status texts must stay consecutive: row 1, column 1
  // gives 120 + 2 + 1 = 123. The six end at 125, just before ST_TO_CHANGE.
  for (int16_t row = 0; row < 3; ++row)
    for (int16_t column = 0; column < 2; ++column)
      draw_cell_frame(frame_col[column], frame_row[row], int16_t(frame_col[column] + 10), int16_t(frame_row[row] + 1),
                      get_status_text(int16_t(ST_X_MIN + 2 * row + column)), 0);
  set_colour(COLOUR_KEYS);
  text_at(34, 18, " WRITE ");
  text_at(34, 20, "    F1 ");
  text_at(34, 22, " ALTER ");
  text_at(34, 24, "DELETE ");
  set_colour(COLOUR_PLAIN);
  text_at(33, 16, get_status_text(ST_TO_CHANGE));
  // Each key label has two lines of explanation: k = 2 puts texts 131 and 132 on rows 22 and 23,
  // beside ALTER.
  for (int16_t k = 0; k < 4; ++k) {
    text_at(41, int16_t(18 + 2 * k), get_status_text(int16_t(ST_WRITE_1 + 2 * k)));
    text_at(43, int16_t(19 + 2 * k), get_status_text(int16_t(ST_WRITE_1 + 2 * k + 1)));
  }
  convert_travel_limits_for_view(MJ_VIEW_MACHINE);
  for (int16_t k = 0; k < 3; ++k) text_at(41, int16_t(30 + k), get_status_text(int16_t(ST_EXIT_1 + k)));
  text_at(41, 33, get_status_text(ST_PRESS));
  text_at(54, 33, get_status_text(ST_TO_EXIT));
  set_colour(COLOUR_KEYS);
  text_at(47, 33, " CANCEL ");
}

// Repaints all six values on each call, because a key may have moved the selection and the cell
// left behind has to lose its highlight.
void draw_soft_stop_values() {
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  for (int16_t row = 0; row < 3; ++row)
    for (int16_t column = 0; column < 2; ++column) {
      char value[24] = {};
      if (metric)
        format_fixed3(*limit(column, row), value);
      else
        format_fixed4(*limit(column, row), value);
      set_colour(column == soft_stop_column && row == soft_stop_row ? COLOUR_SELECTED : COLOUR_PLAIN);
      text_at(frame_col[column], int16_t(frame_row[row] + 1), value);
    }
  set_colour(COLOUR_PLAIN);
}

}  // namespace

void run_manual_mode_screen(int16_t first) {
  if (!first) return;  // every key stays with the machine keys of conversational jog
  const bool on_page = current_page == PAGE_CONVERSATIONAL;
  if (on_page) return_to_conversational_jog();
  show_hint_window();
  window_rec* w = &conversational_tabs[0]->window;
  set_background(uint8_t(on_page ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  set_window_colour(w, 0);
  draw_window_field_text(w, 15, 65, get_status_text(ST_XY_AXES), 80, 0);
  char text[1024] = {};
  join(text, sizeof text,
       {get_status_text(ST_HANDWHEELS_1), " ", get_status_text(ST_HANDWHEELS_2), " ", get_status_text(ST_HANDWHEELS_3),
        " ", get_status_text(ST_HANDWHEELS_4), " [SHIFT] ", get_status_text(ST_AND), " [+X] ", get_status_text(ST_OR),
        " [-X]", get_status_text(ST_FOR_X), " [+Y] ", get_status_text(ST_OR), " [-Y] ", get_status_text(ST_FOR_Y), " ",
        get_status_text(ST_TO_LOCK), " [SHIFT] ", get_status_text(ST_AND_AGAIN), get_status_text(ST_LOCKED)});
  draw_window_wrapped_text(w, 25, 80, 550, 100, text, 0);
  draw_window_field_text(w, 15, 190, get_status_text(ST_SPINDLE), 80, 0);
  // join appends, so without this the handwheel text would appear again in front of the spindle
  // text.
  text[0] = 0;
  join(text, sizeof text,
       {get_status_text(ST_SPINDLE_1), get_status_text(ST_SPINDLE_2), " [CW] ", get_status_text(ST_SPINDLE_OR),
        " [CCW] ", get_status_text(ST_SPINDLE_3), get_status_text(ST_SPINDLE_4), "+/-10% ",
        get_status_text(ST_SPINDLE_5), "."});
  draw_window_wrapped_text(w, 25, 205, 550, 100, text, 0);
}

// The frames are drawn once on entry; then the key is applied and the values come last, so a
// changed limit or selection shows in the same pass.
void run_soft_stops_screen(int16_t first) {
  if (first) draw_soft_stop_screen();
  handle_soft_stop_key();
  draw_soft_stop_values();
}
